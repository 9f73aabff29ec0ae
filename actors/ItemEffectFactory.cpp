// The item effect factory.
#include "actors/ItemEffectFactory.h"

#include "actors/GrabStarEffect.h"
#include "actors/InvulnerableEffect.h"
#include "actors/ItemEffect.h"
#include "actors/MissileEffect.h"
#include "actors/ShieldEffect.h"
#include "actors/SlowEffect.h"
#include "actors/TimeStopEffect.h"

// The cast does no range check, so a number without a case of its own ends at default and gives
// nullptr. The object comes with its class defaults: a MissileEffect starts with a count of 0, so
// setMainProperty has to follow before the effect is attached.
ItemEffect* ItemEffectFactory::createEffectByType(int type) {
    switch (static_cast<ItemEffect::Type>(type)) {
        case ItemEffect::Type::Invulnerable:
            return InvulnerableEffect::create();
        case ItemEffect::Type::Shield:
            return ShieldEffect::create();
        case ItemEffect::Type::TimeStop:
            return TimeStopEffect::create();
        case ItemEffect::Type::Slow:
            return SlowEffect::create();
        case ItemEffect::Type::GrabStar:
            return GrabStarEffect::create();
        case ItemEffect::Type::Missile:
            return MissileEffect::create();
        default:
            return nullptr;
    }
}

ItemEffect* ItemEffectFactory::createTypicalEffect(int type) {
    // Per type 1 to 6: seconds, charges, seconds, percent, seconds, missiles.
    static constexpr float kTypicalValues[] = {0.f, 6.f, 3.f, 2.5f, 30.f, 3.f, 3.f};
    ItemEffect* effect = createEffectByType(type);
    // The null check also guards the index: type 7 or -1 gives no effect, so the table is not read
    // outside its seven entries.
    if (effect) effect->setMainProperty(kTypicalValues[type]);
    return effect;
}
