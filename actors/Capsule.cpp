// Capsules: pick-up (sound, analytics, collection flight) and the effect they give.
#include "actors/Capsule.h"

#include "actors/ItemEffect.h"
#include "actors/ItemEffectFactory.h"
#include "app/GameSound.h"
#include "engine/core/Log.h"
#include "services/Analytics.h"
#include "world/EffectLayer.h"
#include "world/GameWorld.h"
#include "world/Player.h"

Capsule* Capsule::create() {
    return eng::createNode<Capsule>();
}

bool Capsule::init() {
    if (!Item::init()) {
        ENG_LOGE("Capsule: init failed");
        return false;
    }
    return true;
}

std::string Capsule::getModelName(int effectType) {
    switch (static_cast<ItemEffect::Type>(effectType)) {
        case ItemEffect::Type::Invulnerable:
            return "item_invur.csb";
        case ItemEffect::Type::TimeStop:
            return "item_timestop.csb";
        case ItemEffect::Type::Slow:
            return "item_slow.csb";
        case ItemEffect::Type::Missile:
            return "item_missile1.csb";
        default:
            return "";
    }
}

void Capsule::setItemEffectType(int type) {
    mItemEffectType = type;
    const std::string model = getModelName(type);
    if (!model.empty()) setup(model);
}

bool Capsule::use() {
    if (!Item::use()) return false;
    GameSound::playSound(GameSound::Sound::CollectItem);
    GameWorld* world = GameWorld::instance();
    // An empty label: the in-game category reports the dog's name in its place.
    Analytics::instance()->logEvent(Analytics::Category::InGame, Analytics::Action::CollectCapsule, "",
                                    world->getPlayerDistance());
    // The capsule may be gone when the flight ends: the callback carries what it needs.
    const int type = mItemEffectType;
    const float value = mItemEffectValue;
    auto apply = [type, value] { applyItemEffect(type, value); };
    if (EffectLayer* effects = world->getEffectLayer()) {
        effects->showCollectCapsuleEffect(type, getPosition(), apply);
    } else {
        apply();
    }
    return true;
}

void Capsule::applyItemEffect(int effectType, float value) {
    Player* dog = GameWorld::instance()->getPlayer();
    if (!dog) {
        ENG_LOGE("Capsule:applyItemEffect:error: player is null");
        return;
    }
    ItemEffect* effect = ItemEffectFactory::createEffectByType(effectType);
    if (!effect) {
        ENG_LOGE("Capsule:applyItemEffect:error: effect is null");
        return;
    }
    effect->setMainProperty(value);
    dog->attachItemEffect(effect);
    // An effect that acts at once starts now; the others start with the capsule button.
    if (!ItemEffect::isActiveable(effectType)) GameSound::vibrate(GameSound::Vibration::Capsule);
}
