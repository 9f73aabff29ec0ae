#include "actors/ItemPool.h"

ItemPool& ItemPool::instance() {
    // Kept for the whole process (its models must not outlive the director at exit).
    static ItemPool* pool = new ItemPool();
    return *pool;
}

template <class T>
T* ItemPool::take(std::vector<eng::RefPtr<T>>& kept, size_t& next) {
    // A spare is one only the pool holds and out of every scene. The search goes round from where
    // the last one ended: the oldest are the likeliest to have been let go.
    for (size_t tried = 0; tried < kept.size(); ++tried) {
        if (next >= kept.size()) next = 0;
        T* item = kept[next].get();
        if (item->getReferenceCount() != 1 || item->getParent()) {
            ++next;
            continue;
        }
        if (item->restoreAsLoaded()) {
            ++next;
            return item;
        }
        // Something was attached to it that a restore cannot undo: let it go.
        kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(next));
    }
    T* item = T::create();
    if (!item || kept.size() >= kMaxKept) return item;
    if (kept.capacity() == 0) kept.reserve(kMaxKept);
    item->setKeepLookOnCleanup(true);
    kept.emplace_back(item);
    return item;
}

Star* ItemPool::takeStar() {
    return take(mStars, mNextStar);
}

EnergyPotion* ItemPool::takePotion() {
    return take(mPotions, mNextPotion);
}

void ItemPool::clear() {
    mStars.clear();
    mPotions.clear();
    mNextStar = mNextPotion = 0;
}
