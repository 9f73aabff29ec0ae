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
// Applied only to the map-space bursts of showEffect(); showScreenParticle() leaves its systems at
// their own scale.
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

// Builds the two child layers that the other methods draw into. mScrollLayer and mScreenLayer are
// plain pointers kept alive by being children of this node, so both must stay attached for as long
// as the layer is used. A false return happens before either exists.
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

// Keeps mOffsetY and the scroll layer in step: toScreenPosition() reads the stored value, so
// moving the scroll layer directly would put capsules in the wrong place. With y = 300 the scroll
// layer sits at -300, and a map point at height 500 appears at 200, which is also what
// toScreenPosition() returns.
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

// The erase pass reaches only signs held in the map. A second sign shown under an ID already
// present is not there, so emptying the screen layer takes it off and the final loop drops its
// callback and holder. The sign and number pools survive, their nodes now without a parent and
// ready for reuse.
void EffectLayer::reset() {
    setOffsetY(0.f);
    eraseAllCaution();
    mScrollLayer->removeAllChildren();
    mScreenLayer->removeAllChildren();
    for (CautionSign& caution : mCautionSigns) {
        caution.done = nullptr;
        caution.holder = nullptr;
    }
}

void EffectLayer::showEffect(GameRes::Particle particle, const Vec2& mapPosition) {
    const std::string name = GameRes::getParticleName(particle);
    eng::ParticleSystem* system = name.empty() ? nullptr : eng::ParticleSystem::create(name);
    if (!system) {
        ENG_LOGE("showEffect: fail to load particle. name=%s", name.c_str());
        return;
    }
    // A looping particle has no end to be removed at, so it stays in the scroll layer until
    // something else takes it out, such as reset().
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

// Works from a pool in which "no parent" means idle: the fade ends in RemoveSelf, which is what
// frees a number for the next call. A new one is built only when every number is still on screen,
// so three calls within one second leave a pool of three.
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
        // Both vectors grow together, so that index i names a number and its own fade; the loop at
        // the end relies on this to find the action to run.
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

// The callback runs at once, before this method returns, when there is no picture for the type;
// otherwise it runs when the animation ends. Callers must cope with both orders.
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
    // The start is converted to screen space once, 40 above the pickup, so later camera movement
    // does not drag the capsule along. Map height 500 with offset 300 gives 240.
    capsule->setPosition(toScreenPosition({mapPosition.x, mapPosition.y + 40.f}));
    mScreenLayer->addChild(capsule);

    eng::FiniteTimeAction* show = nullptr;
    // The capsules the player sets off (time stop 3, slow 4, missile 6: the item effects' own
    // activation rule) fly to the capsule button; the others just pop.
    const bool activatable = effectType == 3 || effectType == 4 || effectType == 6;
    if (activatable) {
        const eng::Director& director = eng::Director::instance();
        // With a visible origin of 0 and a width of 320 the target is (290, 30).
        const Vec2 button{director.getVisibleOrigin().x + director.getVisibleSize().width - 30.f, 30.f};
        show = AnimationHelper::getCurveAction(capsule->getPosition(), button, 0.3f);
    } else {
        // ScaleBy multiplies the current scale, so the pop grows from 0.4 to 0.8 in 0.2 s, then
        // fades in 0.1 s.
        show = eng::Sequence::create(eng::EaseOut::create(eng::ScaleBy::create(0.2f, 2.f), 5.f),
                                     eng::EaseIn::create(eng::FadeOut::create(0.1f), 2.f));
    }
    // The callback comes before RemoveSelf, so the capsule is still in the screen layer while it
    // runs.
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

// The reference points into the entry list, so it holds only until the next emplace(), take() or
// clear(); copy the RefPtr to keep the sign longer.
const eng::RefPtr<eng::Node>& CautionMap::at(int id) const {
    const Entry* entry = find(id);
    if (!entry) throw std::out_of_range("CautionMap::at: no sign of that ID");
    return entry->second;
}

const CautionMap::Entry* CautionMap::find(int id) const {
    for (const Entry& e : mEntries)
        if (e.first == id) return &e;
    return nullptr;
}

bool CautionMap::emplace(int id, eng::Node* sign) {
    if (find(id)) return false;
    // Inserting before the first larger ID keeps the list ascending: 7 added to 2, 5, 9 goes in
    // front of 9, and an ID above them all goes at the end.
    auto at = std::find_if(mEntries.begin(), mEntries.end(), [id](const Entry& e) { return e.first > id; });
    mEntries.emplace(at, id, sign);
    return true;
}

eng::RefPtr<eng::Node> CautionMap::take(int id) {
    for (auto it = mEntries.begin(); it != mEntries.end(); ++it) {
        if (it->first != id) continue;
        // Moved out before the entry is erased, so the caller receives the map's hold on the sign
        // and can still use it after detaching it.
        eng::RefPtr<eng::Node> sign = std::move(it->second);
        mEntries.erase(it);
        return sign;
    }
    return nullptr;
}

// Reuses the first sign without a parent, or makes one. The end of the blink runs the callback but
// does not remove the sign: it stays on screen and in the map until it is erased or the layer is
// reset.
void EffectLayer::showEnemyAlert(float x, bool atTop, int id, std::function<void()> callback,
                                 eng::Ref* holder) {
    // A sign off the screen (erased, or the layer emptied) is shown again, blink and all.
    size_t index = mCautionSigns.size();
    for (size_t i = 0; i < mCautionSigns.size(); ++i) {
        if (!mCautionSigns[i].sign->getParent()) {
            index = i;
            break;
        }
    }
    if (index == mCautionSigns.size()) {
        eng::Sprite* sign = eng::Sprite::createWithSpriteFrameName("ui_caution.png");
        if (!sign) return;
        // The action captures the slot's index, not a pointer to the entry, because push_back may
        // move the entries. Slots are never removed or reordered, so the index stays right for
        // every later reuse; here it equals the old size, which is where the new entry lands.
        eng::Action* blink = eng::Sequence::create(
            eng::Blink::create(1.f, 3), eng::CallFunc::create([this, index] { onCautionEnded(index); }));
        mCautionSigns.push_back(CautionSign{sign, blink, nullptr, nullptr});
    }
    CautionSign& caution = mCautionSigns[index];
    eng::Sprite* sign = caution.sign.get();
    caution.done = std::move(callback);
    caution.holder = holder;
    sign->setScale(kCautionScale);
    // Blinking toggles visibility, so a sign erased in mid-blink may have been left hidden.
    sign->setVisible(true);
    const float half = sign->getContentSize().height * kCautionScale * 0.5f;
    const float visibleHeight = eng::Director::instance().getVisibleSize().height;
    // For a picture 200 high, half is 30: on a visible height of 600 the sign goes to 530 at the
    // top or 80 at the bottom.
    sign->setPosition(x, atTop ? visibleHeight - half - 40.f : half + 50.f);
    sign->runAction(caution.blink.get());
    sign->setTag(id);
    mCautionMap.emplace(id, sign);  // an ID already present keeps its first sign
    mScreenLayer->addChild(sign);
}

void EffectLayer::onCautionEnded(size_t index) {
    // Taken out first: the callback may show another sign in this one's place; the holder stays
    // alive until the callback returns.
    CautionSign& caution = mCautionSigns[index];
    // Both members are moved to locals because the callback may call showEnemyAlert(), which can
    // grow mCautionSigns and leave the caution reference dangling. Nothing may touch caution after
    // done() is called.
    std::function<void()> done = std::move(caution.done);
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly.
    caution.done = nullptr;
    eng::RefPtr<eng::Ref> holder = std::move(caution.holder);
    if (done) done();
}

void EffectLayer::forgetCautionEnd(const eng::Node* sign) {
    for (CautionSign& caution : mCautionSigns) {
        if (caution.sign.get() != sign) continue;
        caution.done = nullptr;
        caution.holder = nullptr;
        return;
    }
}

// Erasing cancels the sign's callback rather than running it. The sign object stays in
// mCautionSigns, where having no parent makes it available to the next alert. An unknown ID does
// nothing.
void EffectLayer::eraseCautionById(int id) {
    eng::RefPtr<eng::Node> sign = mCautionMap.take(id);
    if (!sign) return;
    ENG_LOGD("id: %d,cautionSprite erased", id);
    // The stored sign itself, not just any child with that tag: other effects share the layer.
    if (sign->getParent() == mScreenLayer) {
        sign->removeFromParent();
        forgetCautionEnd(sign.get());
    }
}

// The map is cleared only after the loop, since taking entries out while walking it would
// invalidate the iterators.
void EffectLayer::eraseAllCaution() {
    ENG_LOGD("caution map size: %d", static_cast<int>(mCautionMap.size()));
    for (const auto& entry : mCautionMap) {
        ENG_LOGD("caution id: %d", entry.first);
        if (entry.second->getParent() == mScreenLayer) {
            entry.second->removeFromParent();
            forgetCautionEnd(entry.second.get());
        }
    }
    mCautionMap.clear();
}

// Leaves the map as it is, so resumeAllCaution() can find the same signs again; one erased in
// between is no longer listed and is not resumed.
void EffectLayer::pauseAllCaution() {
    ENG_LOGD("caution map size: %d", static_cast<int>(mCautionMap.size()));
    for (const auto& entry : mCautionMap) {
        if (entry.second->getParent() != mScreenLayer) continue;
        ENG_LOGD("caution id: %d", entry.first);
        entry.second->pause();
    }
}

void EffectLayer::resumeAllCaution() {
    ENG_LOGD("caution map size: %d", static_cast<int>(mCautionMap.size()));
    for (const auto& entry : mCautionMap) {
        if (entry.second->getParent() != mScreenLayer) continue;
        ENG_LOGD("caution id: %d", entry.first);
        entry.second->resume();
    }
}
