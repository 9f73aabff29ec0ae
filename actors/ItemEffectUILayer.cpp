// The item effect panel: timer or counter over "ItemEffectLayer.csb".
#include "actors/ItemEffectUILayer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/nodes/Label.h"
#include "engine/scenefile/SceneLoader.h"
#include "engine/ui/Text.h"
#include "util/StringHelper.h"

namespace {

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

ItemEffectUILayer* ItemEffectUILayer::create() {
    return eng::createNode<ItemEffectUILayer>();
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
        mTimerIcon = mTimerPanel->findDescendantByName("icon");
        mTimerText = mTimerPanel->findDescendantByName("text");
        mTimerPanel->setVisible(false);
    }
    mCounterPanel = root->findDescendantByName("CounterPanel");
    if (mCounterPanel) {
        int index = 0;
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
    mFormat = format;
    if (mTimerIcon) eng::setNodePicture(mTimerIcon, iconName);
    setNodeText(mTimerText, kelvane::StringHelper::getFormattedString(value, mFormat));
    if (mTimerPanel) mTimerPanel->setVisible(true);
    if (mCounterPanel) mCounterPanel->setVisible(false);
}

void ItemEffectUILayer::configAsCounter(const std::string& iconName, int count) {
    const int n = std::max(0, std::min(count, kMaxCounterSlots));
    mType = Type::Counter;
    mCounterMax = n;
    mCounterValue = n;
    if (mTimerPanel) mTimerPanel->setVisible(false);
    if (mCounterPanel) mCounterPanel->setVisible(true);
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
    value = std::min(value, static_cast<float>(kMaxCounterSlots));
    mCounterValue = static_cast<int>(value);
    ENG_LOGD("Debug: EffectUI: currentValue=%f", static_cast<double>(value));
    for (size_t i = 0; i < mSlots.size(); ++i) mSlots[i]->setVisible(value > static_cast<float>(i));
}

void ItemEffectUILayer::setMessage(const std::string& text) {
    if (mType == Type::Timer) setNodeText(mTimerText, text);
}

std::string ItemEffectUILayer::getTimerString() const {
    return getNodeText(mTimerText);
}
