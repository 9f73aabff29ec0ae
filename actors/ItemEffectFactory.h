// Maps an item effect type to a new effect object.
#pragma once

class ItemEffect;

class ItemEffectFactory {
public:
    // A new (auto-released) effect of the type; nullptr for 0 and any value outside 1 to 6.
    static ItemEffect* createEffectByType(int type);
    // The same with a typical capsule value (seconds, charges, percent or missiles by type), for
    // trying an effect without a suit that gives it; nullptr as above.
    static ItemEffect* createTypicalEffect(int type);
};
