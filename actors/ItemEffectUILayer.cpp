// The item effect panel: timer or counter over "ItemEffectLayer.csb".
#include "actors/ItemEffectUILayer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/nodes/Label.h"
#include "engine/scenefile/SceneLoader.h"
#include "engine/ui/Text.h"
#include "util/StringHelper.h"

namespace {

// A null node fails both casts and nothing happens, so callers may pass a text node that the scene
// file did not have.
void setNodeText(eng::Node* node, const std::string& text) {
    if (auto* t = dynamic_cast<eng::ui::Text*>(node)) {
        t->setString(text);
    } else if (auto* label = dynamic_cast<eng::Label*>(node)) {
        label->setString(text);
    }
}

std::string getNodeText(const eng::Node* node) {
    if (auto* t = dynamic_cast<const eng::ui::Text*>(node)) return t->getString();
    if (auto* label = dynamic_cast<const eng::Label*>(node)) return label->getString();
    return "";
}

}  // namespace

namespace {

// Every panel made, for reuse: an item effect takes one at each capsule.
constexpr size_t kMaxSpares = 8;
// Each entry holds one reference of its own. A count of 1 therefore means that the list is the
// sole owner, which is what create() looks for.
std::vector<eng::RefPtr<ItemEffectUILayer>>& spares() {
    static std::vector<eng::RefPtr<ItemEffectUILayer>> kept;
    return kept;
}

}  // namespace

ItemEffectUILayer* ItemEffectUILayer::create() {
    std::vector<eng::RefPtr<ItemEffectUILayer>>& kept = spares();
    for (const eng::RefPtr<ItemEffectUILayer>& layer : kept) {
        // An effect that holds the panel in a RefPtr brings the count to 2, and a panel still in a
        // scene has a parent. Either one rules it out, so a panel in use is not handed to a second
        // effect.
        if (layer->getReferenceCount() != 1 || layer->getParent()) continue;
        // As init() left it: the panels hidden until configured, the layer shown at the origin.
        layer->stopAllActions();
        layer->setPosition(0.f, 0.f);
        layer->setVisible(true);
        layer->setTag(eng::Node::kInvalidTag);
        if (layer->mTimerPanel) layer->mTimerPanel->setVisible(false);
        // The slots keep their old pictures and visibility here. That does not show, because their
        // panel is hidden and configAsCounter() sets every slot again before use.
        if (layer->mCounterPanel) layer->mCounterPanel->setVisible(false);
        layer->mType = Type::Timer;
        layer->mCounterMax = layer->mCounterValue = 0;
        layer->mFormat.clear();
        return layer.get();
    }
    ItemEffectUILayer* layer = eng::createNode<ItemEffectUILayer>();
    // With eight panels kept, a ninth is still returned but not remembered, so it goes away with
    // its last holder.
    if (layer && kept.size() < kMaxSpares) kept.emplace_back(layer);
    return layer;
}

void ItemEffectUILayer::clearSpares() {
    spares().clear();
}

bool ItemEffectUILayer::init() {
    if (!eng::Layer::init()) return false;
    eng::Node* root = eng::SceneLoader::createNode(kSceneFile);
    if (!root) {
        ENG_LOGE("ItemEffectLayer: cannot load %s", kSceneFile);
        return false;
    }
    mRoot = root;
    addChild(root);
    setContentSize(root->getContentSize());

    mTimerPanel = root->findDescendantByName("TimerPanel");
    if (mTimerPanel) {
        // Either child may be missing and its pointer then stays null; the timer's icon and text
        // are each optional.
        mTimerIcon = mTimerPanel->findDescendantByName("icon");
        mTimerText = mTimerPanel->findDescendantByName("text");
        mTimerPanel->setVisible(false);
    }
    mCounterPanel = root->findDescendantByName("CounterPanel");
    if (mCounterPanel) {
        int index = 0;
        // Child order becomes the slot index, which configAsCounter() and setValue() compare with
        // the count. Reordering the children in the scene file changes which slot disappears
        // first.
        for (eng::Node* slot : mCounterPanel->getChildren()) {
            ENG_LOGD("ItemEffectLayer: itemName: %s, index: %d", slot->getName().c_str(), index);
            mSlots.push_back(slot);
            ++index;
        }
        mCounterPanel->setVisible(false);
    }
    return true;
}

void ItemEffectUILayer::configAsTimer(const std::string& iconName, const std::string& format, float value) {
    mType = Type::Timer;
    // Stored because setValue() formats every later value with it; create() clears it when the
    // panel is reused.
    mFormat = format;
    if (mTimerIcon) eng::setNodePicture(mTimerIcon, iconName);
    setNodeText(mTimerText, kelvane::StringHelper::getFormattedString(value, mFormat));
    if (mTimerPanel) mTimerPanel->setVisible(true);
    if (mCounterPanel) mCounterPanel->setVisible(false);
}

void ItemEffectUILayer::configAsCounter(const std::string& iconName, int count) {
    // Clamped to 0 to 5: a count of 7 gives 5 and -2 gives 0. The clamped number is also what
    // getCounterMax() reports, not the count passed in.
    const int n = std::max(0, std::min(count, kMaxCounterSlots));
    mType = Type::Counter;
    mCounterMax = n;
    mCounterValue = n;
    if (mTimerPanel) mTimerPanel->setVisible(false);
    if (mCounterPanel) mCounterPanel->setVisible(true);
    // The loop runs over the slots found, not up to n, so a scene with fewer than five slots is
    // not indexed past its end. Slots from n on are hidden explicitly, since a reused panel may
    // still show them from a larger count.
    for (size_t i = 0; i < mSlots.size(); ++i) {
        const bool used = static_cast<int>(i) < n;
        if (used) eng::setNodePicture(mSlots[i], iconName);
        mSlots[i]->setVisible(used);
    }
}

void ItemEffectUILayer::setValue(float value) {
    if (mType == Type::Timer) {
        setNodeText(mTimerText, kelvane::StringHelper::getFormattedString(value, mFormat));
        return;
    }
    // Only the upper end is limited; zero or a negative value simply hides every slot. With 3,
    // slots 0, 1 and 2 pass the test below and slot 3 does not, as 3 > 3 is false.
    value = std::min(value, static_cast<float>(kMaxCounterSlots));
    mCounterValue = static_cast<int>(value);
    ENG_LOGD("Debug: EffectUI: currentValue=%f", static_cast<double>(value));
    for (size_t i = 0; i < mSlots.size(); ++i) mSlots[i]->setVisible(value > static_cast<float>(i));
}

void ItemEffectUILayer::setMessage(const std::string& text) {
    // Ignored in counter mode. The message lasts until the next setValue(), which writes the
    // formatted number over it.
    if (mType == Type::Timer) setNodeText(mTimerText, text);
}

std::string ItemEffectUILayer::getTimerString() const {
    return getNodeText(mTimerText);
}
