// The item effect factory.
#include "actors/ItemEffectFactory.h"

#include "actors/GrabStarEffect.h"
#include "actors/InvulnerableEffect.h"
#include "actors/ItemEffect.h"
#include "actors/MissileEffect.h"
#include "actors/ShieldEffect.h"
#include "actors/SlowEffect.h"
#include "actors/TimeStopEffect.h"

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
