// Effect layer: map-space bursts and badges, screen-space numbers, alerts and caution signs.
#include "world/EffectLayer.h"

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "ui/AnimationHelper.h"
#include "ui/ViewHelper.h"
#include "world/EnergyEffectNode.h"

using eng::Vec2;

namespace {
constexpr float kEffectParticleScale = 0.25f;
constexpr float kDoubleStarScale = 0.3f;
constexpr float kEnergyEffectScale = 0.8f;
constexpr float kCapsuleScale = 0.4f;
constexpr float kCautionScale = 0.3f;
const eng::Color3B kAlertColour{49, 216, 212};
}  // namespace

EffectLayer::EffectLayer() = default;
EffectLayer::~EffectLayer() = default;

EffectLayer* EffectLayer::create() {
    return eng::createNode<EffectLayer>();
}

bool EffectLayer::init() {
    const eng::Size size = eng::Director::instance().getVisibleSize();
    if (!initWithColor(eng::Color4B{0, 0, 0, 0}, size.width, size.height)) return false;
    // Fully transparent itself; its effects keep their own opacity and colour.
    setCascadeOpacityEnabled(false);
    setCascadeColorEnabled(false);
    auto* scroll = eng::Layer::create();
    auto* screen = eng::Layer::create();
    addChild(scroll);
    addChild(screen);  // after the scroll layer, so screen content draws above it
    mScrollLayer = scroll;
    mScreenLayer = screen;
    return true;
}

void EffectLayer::setOffsetY(float y) {
    mOffsetY = y;
    mScrollLayer->setPositionY(-y);
}

Vec2 EffectLayer::toScreenPosition(const Vec2& p) const {
    return {p.x, p.y - mOffsetY};
}

void EffectLayer::addNodeToScrollLayer(eng::Node* node) {
    if (node) mScrollLayer->addChild(node);
}

void EffectLayer::addNodeToScreenLayer(eng::Node* node) {
    if (node) mScreenLayer->addChild(node);
}

void EffectLayer::reset() {
    setOffsetY(0.f);
    eraseAllCaution();
    mScrollLayer->removeAllChildren();
    mScreenLayer->removeAllChildren();
}

void EffectLayer::showEffect(GameRes::Particle particle, const Vec2& mapPosition) {
    const std::string name = GameRes::getParticleName(particle);
    eng::ParticleSystem* system = name.empty() ? nullptr : eng::ParticleSystem::create(name);
    if (!system) {
        ENG_LOGE("showEffect: fail to load particle. name=%s", name.c_str());
        return;
    }
    system->setAutoRemoveOnFinish(!GameRes::isLoopParticle(particle));
    system->setPosition(mapPosition);
    system->setScale(kEffectParticleScale);
    mScrollLayer->addChild(system);
}

void EffectLayer::showDoubleStarEffect(const Vec2& mapPosition) {
    eng::Sprite* badge = eng::Sprite::createWithSpriteFrameName("ui_doublestar.png");
    if (!badge) return;
    badge->setScale(kDoubleStarScale);
    badge->setPosition(mapPosition);
    mScrollLayer->addChild(badge);
    badge->runAction(eng::Sequence::create(eng::FadeOut::create(1.f), eng::RemoveSelf::create()));
}

void EffectLayer::showDeduceEnergyEffect(int amount) {
    EnergyEffectNode* number = nullptr;
    for (auto& idle : mEnergyNumbers)
        if (!idle->getParent()) {
            number = idle.get();
            number->stopAllActions();  // in case it was taken off without a cleanup
            number->setOpacity(255);   // the only thing its last fade changed
            break;
        }
    if (!number) {
        number = EnergyEffectNode::create();
        if (!number) return;
        mEnergyNumbers.emplace_back(number);
        // Each number of the pool keeps its fade, restarted at each line drawn.
        mEnergyFades.emplace_back(
            eng::Sequence::create(eng::FadeOut::create(1.f), eng::RemoveSelf::create()));
    }
    number->setEnergy(amount);
    number->setPosition(kEnergyEffectX, kEnergyEffectY);
    number->setScale(kEnergyEffectScale);
    mScreenLayer->addChild(number);
    for (size_t i = 0; i < mEnergyNumbers.size(); ++i)
        if (mEnergyNumbers[i].get() == number) number->runAction(mEnergyFades[i].get());
}

void EffectLayer::showCollectCapsuleEffect(int effectType, const Vec2& mapPosition,
                                           std::function<void()> callback) {
    const std::string picture = GameRes::getCapsuleButtonImageName(effectType);
    eng::Sprite* capsule = picture.empty() ? nullptr : eng::Sprite::createWithSpriteFrameName(picture);
    if (!capsule) {
        ENG_LOGI("collectCapsule: image is empty, value=%d", effectType);
        if (callback) callback();
        return;
    }
    capsule->setScale(kCapsuleScale);
    capsule->setPosition(toScreenPosition({mapPosition.x, mapPosition.y + 40.f}));
    mScreenLayer->addChild(capsule);

    eng::FiniteTimeAction* show = nullptr;
    // The capsules the player sets off (time stop 3, slow 4, missile 6: the item effects' own
    // activation rule) fly to the capsule button; the others just pop.
    const bool activatable = effectType == 3 || effectType == 4 || effectType == 6;
    if (activatable) {
        const eng::Director& director = eng::Director::instance();
        const Vec2 button{director.getVisibleOrigin().x + director.getVisibleSize().width - 30.f, 30.f};
        show = AnimationHelper::getCurveAction(capsule->getPosition(), button, 0.3f);
    } else {
        show = eng::Sequence::create(eng::EaseOut::create(eng::ScaleBy::create(0.2f, 2.f), 5.f),
                                     eng::EaseIn::create(eng::FadeOut::create(0.1f), 2.f));
    }
    capsule->runAction(eng::Sequence::create(show, eng::CallFunc::create([callback] {
                                                 if (callback) callback();
                                             }),
                                             eng::RemoveSelf::create()));
}

void EffectLayer::showScreenParticle(const std::string& file, const Vec2& screenPosition) {
    eng::ParticleSystem* system = eng::ParticleSystem::create(file);
    if (!system) {
        ENG_LOGE("showEffect: fail to load particle. name=%s", file.c_str());
        return;
    }
    system->setAutoRemoveOnFinish(true);
    system->setPosition(screenPosition);
    mScreenLayer->addChild(system);
}

void EffectLayer::showSlowEffect() {
    const eng::Director& director = eng::Director::instance();
    showScreenParticle("particle_slowapply.plist",
                       {director.getVisibleOrigin().x + director.getVisibleSize().width * 0.5f, 50.f});
}

void EffectLayer::showNotEnoughEnergyAlert() {
    const float top = eng::Director::instance().getWinSize().height;
    // On a dark backing: it shows over whatever the run has behind it.
    ViewHelper::showFadeAlertOnBacking(mScreenLayer, "Not enough energy!\nCollect some more!", top - 200.f,
                                       12.f, kAlertColour);
}

void EffectLayer::showEnemyAlert(float x, bool atTop, int id, std::function<void()> callback) {
    eng::Sprite* sign = eng::Sprite::createWithSpriteFrameName("ui_caution.png");
    if (!sign) return;
    sign->setScale(kCautionScale);
    const float half = sign->getContentSize().height * kCautionScale * 0.5f;
    const float visibleHeight = eng::Director::instance().getVisibleSize().height;
    sign->setPosition(x, atTop ? visibleHeight - half - 40.f : half + 50.f);
    sign->runAction(eng::Sequence::create(eng::Blink::create(1.f, 3), eng::CallFunc::create([callback] {
                                              if (callback) callback();
                                          })));
    sign->setTag(id);
    mCautionMap.emplace(id, sign);  // an ID already present keeps its first sign
    mScreenLayer->addChild(sign);
}

void EffectLayer::eraseCautionById(int id) {
    auto it = mCautionMap.find(id);
    if (it == mCautionMap.end()) return;
    ENG_LOGD("id: %d,cautionSprite iter->first: %d", id, it->first);
    // The stored sign itself, not just any child with that tag: other effects share the layer.
    if (it->second->getParent() == mScreenLayer) it->second->removeFromParent();
    mCautionMap.erase(it);
}

void EffectLayer::eraseAllCaution() {
    ENG_LOGD("caution map size: %d", static_cast<int>(mCautionMap.size()));
    for (auto& entry : mCautionMap) {
        ENG_LOGD("caution id: %d", entry.first);
        if (entry.second->getParent() == mScreenLayer) entry.second->removeFromParent();
    }
    mCautionMap.clear();
}

void EffectLayer::pauseAllCaution() {
    ENG_LOGD("caution map size: %d", static_cast<int>(mCautionMap.size()));
    for (auto& entry : mCautionMap) {
        if (entry.second->getParent() != mScreenLayer) continue;
        ENG_LOGD("caution id: %d", entry.first);
        entry.second->pause();
    }
}

void EffectLayer::resumeAllCaution() {
    ENG_LOGD("caution map size: %d", static_cast<int>(mCautionMap.size()));
    for (auto& entry : mCautionMap) {
        if (entry.second->getParent() != mScreenLayer) continue;
        ENG_LOGD("caution id: %d", entry.first);
        entry.second->resume();
    }
}
