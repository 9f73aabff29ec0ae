// The map chooser: the map buttons and the current choice.
#include "scenes/DebugMapView.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "mapgen/MapLevelDataCache.h"
#include "progression/GameManager.h"
#include "ui/ViewHelper.h"

namespace {
// Button x per column, 60 apart. The list is indexed with i % kColumns, so it needs one value for
// each column: raising kColumns alone would leave the new entries at 0.
const float kColumnX[DebugMapView::kColumns] = {30.f, 90.f, 150.f, 210.f, 270.f};
}

DebugMapView* DebugMapView::create() {
    return eng::createNode<DebugMapView>();
}

bool DebugMapView::init() {
    if (!initWithSceneFile(kSceneFile)) return false;
    setupUI(view().root());
    return true;
}

void DebugMapView::setupUI(eng::Node* root) {
    if (!root) return;
    bindButton("backBtn", [this] { close(); });
    // A negative id stands for no debug map, which updateCurrentMap shows as its own message.
    bindButton("resetBtn", [this] { setDebugMap(-1); });
    mCurrentMapText = findWidget<eng::ui::Text>("currentMapText");
    if (auto* scrollView = findWidget<eng::ui::ScrollView>("mapScrollView")) setupDebugMapList(scrollView);
    updateCurrentMap();
}

void DebugMapView::setupDebugMapList(eng::ui::ScrollView* scrollView) {
    std::vector<int> ids = MapLevelDataCache::instance()->getAvailableMaps();
    // Buttons are laid out in vector order, so sorting here is what puts them in id order.
    std::sort(ids.begin(), ids.end());
    const int count = static_cast<int>(ids.size());
    const eng::Size viewSize = scrollView->getContentSize();
    // Integer division plus two leaves at least one spare row at the bottom: 12 maps fill 3 rows
    // but get 12 / 5 + 2 = 4, so 80 high. The view's own height is the minimum, which keeps a
    // short list at the top.
    const float height = std::max(viewSize.height, static_cast<float>((count / kColumns + 2)) * kRowHeight);
    scrollView->setInnerContainerSize(eng::Size(viewSize.width, height));
    for (int i = 0; i < count; ++i) {
        const int id = ids[static_cast<size_t>(i)];
        char title[16];
        // Zero-padded to five digits: map 42 is titled "00042" and its button is named "map00042".
        std::snprintf(title, sizeof title, "%05d", id);
        eng::ui::Button* button = ViewHelper::createButton(title, kFontSize, eng::Color3B::WHITE);
        if (!button) continue;
        button->setTag(id);
        button->setName(std::string("map") + title);
        // y grows upwards, so rows are counted down from the container's height. Button 7 is in
        // column 2 (x 150) and row 1, at height - 10 - 20.
        button->setPosition(kColumnX[i % kColumns],
                            height - kFirstRowOffset - kRowHeight * float(i / kColumns));
        ENG_LOGD("mapID=%d", id);
        bindButton(button, [this, id] { setDebugMap(id); });
        scrollView->addChild(button);
    }
    scrollView->scrollToTop(0.f, false);
}

void DebugMapView::setDebugMap(int mapID) {
    GameManager::instance()->setDebugMap(mapID);
    ENG_LOGD("change to map %d", mapID);
    updateCurrentMap();
}

void DebugMapView::updateCurrentMap() {
    if (!mCurrentMapText) return;
    const int id = GameManager::instance()->getDebugMap();
    if (id < 0) {
        mCurrentMapText->setString("No debug map");
        return;
    }
    char text[32];
    std::snprintf(text, sizeof text, "using map %d", id);
    mCurrentMapText->setString(text);
}
