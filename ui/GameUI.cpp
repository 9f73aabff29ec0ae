#include "ui/GameUI.h"

#include <string>

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/ui/Text.h"
#include "progression/GameManager.h"
#include "progression/UserGameData.h"
#include "ui/ViewHelper.h"

void GameUI::updateStarValue(eng::Node* node) {
    if (!node) return;
    auto* text = dynamic_cast<eng::ui::Text*>(node->getChildByName("value"));
    if (!text) return;
    const UserGameData* data = GameManager::instance()->getUserData();
    const int stars = data ? data->getTotalCoin() : 0;
    text->setString(std::to_string(stars));
}

void GameUI::showSaveNotice(eng::Node* parent) {
    if (!parent) return;
    const std::string notice = GameManager::instance()->takeSaveNotice();
    if (notice.empty()) return;
    const eng::Size visible = eng::Director::instance().getVisibleSize();
    // A fade alert on a dark band, left up long enough to be read: it is about the player's progress.
    constexpr float kSize = 15.f;
    constexpr float kPadding = 10.f;
    eng::Label* label = eng::Label::createWithTTF(notice, ViewHelper::kFadeAlertFont, 2.f * kSize,
                                                  eng::Size(2.f * (visible.width - 2.f * kPadding), 0.f),
                                                  eng::TextHAlignment::Center);
    if (!label) return;
    const float textHeight = label->getContentSize().height * 0.5f;
    // The band and the text side by side in one holder, so the band's colour does not tint the text
    // and the holder's fade takes both.
    eng::Node* holder = eng::Node::create();
    holder->setName("saveNotice");
    holder->setContentSize(eng::Size(visible.width, textHeight + 2.f * kPadding));
    holder->setPosition(eng::Vec2(0.f, visible.height * 0.5f - holder->getContentSize().height * 0.5f));
    holder->addChild(
        eng::LayerColor::create(eng::Color4B(0, 0, 0, 190), visible.width, holder->getContentSize().height));
    label->setName("saveNoticeText");
    label->setPosition(eng::Vec2(visible.width * 0.5f, holder->getContentSize().height * 0.5f));
    label->setTextColor(eng::Color4B(eng::Color3B{255, 236, 120}, 255));
    label->setScale(0.5f);
    holder->addChild(label);
    parent->addChild(holder, 1000);
    holder->runAction(eng::Sequence::create(eng::DelayTime::create(4.f), eng::FadeOut::create(0.5f),
                                            eng::RemoveSelf::create()));
}
