// The item effect base: type rules and names, attaching, detaching and the per-frame step.
#include "actors/ItemEffect.h"

#include "engine/core/Log.h"
#include "world/GameWorld.h"
#include "world/Player.h"

ItemEffect::Type ItemEffect::getTypeByName(const std::string& name) {
    if (name == "invulnerable") return Type::Invulnerable;
    if (name == "shield") return Type::Shield;
    if (name == "timeStop") return Type::TimeStop;
    if (name == "slow") return Type::Slow;
    if (name == "grabStar") return Type::GrabStar;
    if (name == "missile") return Type::Missile;
    return Type::None;
}

bool ItemEffect::isActiveable(Type type) {
    return type == Type::TimeStop || type == Type::Slow || type == Type::Missile;
}

bool ItemEffect::isCapsuleItemEffect(Type type) {
    return type == Type::Invulnerable || type == Type::TimeStop || type == Type::Slow ||
           type == Type::Missile;
}

bool ItemEffect::init() {
    if (!eng::Node::init()) return false;
    // Called from init because a virtual call in the constructor would not reach a derived class's
    // override.
    setupNode();
    return true;
}

std::string ItemEffect::toString() const {
    return "EffectType=" + std::to_string(static_cast<int>(mType));
}

void ItemEffect::update(float dt) {
    if (!mPlayer) return;
    // onUpdate may lead to detach, which clears mPlayer; hence the pointer is tested again before
    // shouldDetach.
    onUpdate(dt);
    // Detaching may drop the dog's last reference to this effect: nothing after this line.
    if (mPlayer && shouldDetach()) mPlayer->detachItemEffect(this);
}

void ItemEffect::attach() {
    // The panel is made before onAttach, since an effect such as InvulnerableEffect writes its
    // starting time into it there.
    if (eng::Node* ui = onCreateUI()) {
        setUINode(ui);
        GameWorld::instance()->addItemEffectUI(ui);
    }
    onAttach();
}

void ItemEffect::detach() {
    // Runs while mPlayer is still set: InvulnerableEffect needs it to take its status and glow off
    // the dog.
    onDetach();
    if (mUINode) {
        mUINode->removeFromParent();
        mUINode = nullptr;
    }
    // Cleared last; from here on update returns at once until a player is set again.
    mPlayer = nullptr;
}
