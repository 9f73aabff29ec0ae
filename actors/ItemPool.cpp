/*
 * Hands out stars, potions and capsules, reusing earlier ones where it can. Each kind has its own
 * list and search position, and the take methods share one path: a restored spare first, otherwise
 * a new item that joins the list if there is room. Nothing is handed back by a call: an item
 * becomes a spare once the list holds its only reference and it has no parent. keepSpares() fills
 * the same lists ahead of time.
 */
#include "actors/ItemPool.h"

#include "actors/KeptModels.h"

ItemPool& ItemPool::instance() {
    // Kept for the whole process (its models must not outlive the director at exit).
    static ItemPool* pool = new ItemPool();
    return *pool;
}

template <class T, class Fits, class Make>
T* ItemPool::take(std::vector<eng::RefPtr<T>>& kept, size_t& next, Fits fits, Make make) {
    if (T* spare = takeRestoredSpare(kept, next, fits)) return spare;
    T* item = make();
    // A null, an item without a root node or one beyond the limit goes to the caller unkept. The
    // caller must therefore be ready for null.
    if (!item || !item->getRootNode() || kept.size() >= kMaxKept) return item;
    // Room for the full limit is taken at the first item, so the list does not reallocate as it
    // grows to 256.
    if (kept.capacity() == 0) kept.reserve(kMaxKept);
    item->setKeepLookOnCleanup(true);
    kept.emplace_back(item);
    return item;
}

template <class T, class Make>
bool ItemPool::keepNew(std::vector<eng::RefPtr<T>>& kept, Make make) {
    if (kept.size() >= kMaxKept) return false;
    T* item = make();
    if (!item || !item->getRootNode()) return false;
    if (kept.capacity() == 0) kept.reserve(kMaxKept);
    item->setKeepLookOnCleanup(true);
    kept.emplace_back(item);
    return true;
}

int ItemPool::keepSpares(size_t stars, size_t potions, const std::vector<int>& capsuleTypes) {
    int made = 0;
    while (mStars.size() < stars && keepNew(mStars, [] { return Star::create(); })) ++made;
    while (mPotions.size() < potions && keepNew(mPotions, [] { return EnergyPotion::create(); })) ++made;
    for (int type : capsuleTypes) {
        if (Capsule::getModelName(type).empty()) continue;
        bool have = false;
        // A capsule counts even while it is in use, and a type listed twice finds the one made for
        // its first entry, so at most one is made per type here.
        for (const auto& capsule : mCapsules) have = have || capsule->getItemEffectType() == type;
        if (!have && keepNew(mCapsules, [type] {
                Capsule* capsule = Capsule::create();
                if (capsule) capsule->setItemEffectType(type);
                return capsule;
            }))
            ++made;
    }
    return made;
}

namespace {
template <class T>
bool any(const T*) {
    return true;
}
}  // namespace

Star* ItemPool::takeStar() {
    return take(mStars, mNextStar, any<Star>, [] { return Star::create(); });
}

EnergyPotion* ItemPool::takePotion() {
    return take(mPotions, mNextPotion, any<EnergyPotion>, [] { return EnergyPotion::create(); });
}

Capsule* ItemPool::takeCapsule(int effectType) {
    // Its model follows its type: a capsule is only handed out again for the same type.
    return take(
        mCapsules, mNextCapsule,
        [effectType](const Capsule* c) { return c->getItemEffectType() == effectType; },
        [effectType] {
            Capsule* capsule = Capsule::create();
            // The type has to be set before take() looks at the root node, because the capsule's
            // model follows its type.
            if (capsule) capsule->setItemEffectType(effectType);
            return capsule;
        });
}

void ItemPool::clear() {
    mStars.clear();
    mPotions.clear();
    mCapsules.clear();
    // The search positions belong to the lists just emptied, so the next search starts at the
    // front.
    mNextStar = mNextPotion = mNextCapsule = 0;
}
