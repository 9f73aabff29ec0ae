// An item effect: a power the dog holds (invulnerability, shield, time stop, slow motion, star
// magnet, homing missiles). The dog holds at most one, as a child node, given by a capsule or by its
// suit at the start of a run. Some effects act as soon as they are attached, the others wait for the
// capsule button (activate); each decides itself when it is used up (shouldDetach). Effects that
// count down or count uses show a small panel (ItemEffectUILayer), which the game world displays.
//
// Lifecycle: created by ItemEffectFactory, given its value (setMainProperty), attached by
// Player::attachItemEffect (which sets the player, then calls attach), updated by the dog every
// frame, possibly activated, and detached by the dog. Detaching undoes what the effect did.
#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "engine/nodes/Node.h"

class Player;
class ItemEffectUILayer;

class ItemEffect : public eng::Node {
public:
    enum class Type : int {
        None = 0,
        Invulnerable = 1,  // "invulnerable"
        Shield = 2,        // "shield"
        TimeStop = 3,      // "timeStop"
        Slow = 4,          // "slow"
        GrabStar = 5,      // "grabStar"
        Missile = 6,       // "missile"
    };
    enum class Event : int {
        Hit = 0,  // the dog was touched by an enemy while shielded
    };

    // The type named by a configuration text (case-sensitive); None for any other text.
    static Type getTypeByName(const std::string& name);
    // Time stop, slow and missile wait for the capsule button.
    static bool isActiveable(Type type);
    static bool isActiveable(int type) { return isActiveable(static_cast<Type>(type)); }
    // Invulnerable, time stop, slow and missile have a capsule model.
    static bool isCapsuleItemEffect(Type type);
    static bool isCapsuleItemEffect(int type) { return isCapsuleItemEffect(static_cast<Type>(type)); }

    // Runs setupNode.
    bool init() override;

    virtual void setupNode() {}
    // "EffectType=<number>".
    virtual std::string toString() const;
    // The effect's panel (or nullptr), made when it is attached.
    virtual eng::Node* onCreateUI() { return nullptr; }
    virtual void onAttach() {}
    virtual void onDetach() {}
    virtual void onUpdate(float /*dt*/) {}
    virtual bool shouldDetach() { return false; }
    virtual void onEvent(Event /*event*/) {}
    // The capsule button.
    virtual void activate() {}
    // The capsule (or suit) value; its meaning depends on the effect.
    virtual void setMainProperty(float /*value*/) {}
    virtual eng::Node* getUINode() const { return mUINode.get(); }
    virtual void setUINode(eng::Node* node) { mUINode = node; }

    // While attached to a dog: onUpdate, then the dog detaches the effect once it is used up. The
    // effect may be released by the end of this call.
    void update(float dt) override;
    // The panel (if any) goes to the game world; then onAttach.
    void attach();
    // onDetach; the panel is removed; the dog is forgotten.
    void detach();

    Type getType() const { return mType; }
    Player* getPlayer() const { return mPlayer; }
    void setPlayer(Player* player) { mPlayer = player; }

protected:
    explicit ItemEffect(Type type) : mType(type) {}
    ~ItemEffect() override = default;

    eng::RefPtr<eng::Node> mUINode;
    Type mType;
    Player* mPlayer = nullptr;  // not retained: the dog owns the effect as its child
};
