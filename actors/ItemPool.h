// Stars and energy potions are most of what a stretch places, and building one from its scene file
// takes a dozen allocations and most of a stretch's time; capsules are built the same way. The pool
// keeps every one it made; one that
// nobody else holds any more (taken, left below the camera, or the run ended) is handed out again,
// made as new (GameModel::restoreAsLoaded). Nothing random is drawn in making or restoring one, so a
// seeded run plays the same with or without the pool.
#pragma once

#include <vector>

#include "actors/Capsule.h"
#include "actors/EnergyPotion.h"
#include "actors/Star.h"
#include "engine/core/Ref.h"

class ItemPool {
public:
    // At most this many of each kind are kept; beyond it new ones are made and let go as before.
    static constexpr size_t kMaxKept = 256;

    static ItemPool& instance();

    // A star or potion as Star::create() / EnergyPotion::create() gives it (not in any scene).
    Star* takeStar();
    EnergyPotion* takePotion();
    // A capsule as Capsule::create() and setItemEffectType(effectType) give it (its value is the
    // caller's to set). Capsules of a type without a model are not kept.
    Capsule* takeCapsule(int effectType);

    // How many are kept (made by the pool and not let go).
    size_t keptStars() const { return mStars.size(); }
    size_t keptPotions() const { return mPotions.size(); }
    size_t keptCapsules() const { return mCapsules.size(); }
    // Lets go of every kept one (what others still hold stays alive with them).
    void clear();
    // Makes and keeps spares up to these many stars and potions and one capsule of each type
    // given (types without a model are skipped), so that the first stretches of a session do not
    // build them. Draws nothing random. Returns how many were made.
    int keepSpares(size_t stars, size_t potions, const std::vector<int>& capsuleTypes);

private:
    // A spare of the kept ones that `fits` accepts, restored; else a new one from `make` (kept
    // when it has a look and there is room).
    // Keeps a new one from `make` (false when it has no look or there is no room).
    template <class T, class Make>
    bool keepNew(std::vector<eng::RefPtr<T>>& kept, Make make);
    template <class T, class Fits, class Make>
    T* take(std::vector<eng::RefPtr<T>>& kept, size_t& next, Fits fits, Make make);

    std::vector<eng::RefPtr<Star>> mStars;
    std::vector<eng::RefPtr<EnergyPotion>> mPotions;
    std::vector<eng::RefPtr<Capsule>> mCapsules;
    size_t mNextStar = 0, mNextPotion = 0, mNextCapsule = 0;  // where the search for a spare goes on
};
