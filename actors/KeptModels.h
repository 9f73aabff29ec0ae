// Handing a kept model out again (actors/ItemPool, EnemyFactory's monsters).
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/Ref.h"

// A kept model that only `kept` holds, in no scene and that `fits`, made as loaded by its
// restoreAsLoaded(); nullptr when there is none. The search goes round from `next`, where the last
// one ended: the oldest are the likeliest to have been let go. One that cannot be restored (something
// was attached to it that a restore cannot undo) is let go.
template <class T, class Fits>
T* takeRestoredSpare(std::vector<eng::RefPtr<T>>& kept, size_t& next, Fits fits) {
    for (size_t tried = 0; tried < kept.size(); ++tried) {
        if (next >= kept.size()) next = 0;
        T* model = kept[next].get();
        if (model->getReferenceCount() != 1 || model->getParent() || !fits(model)) {
            ++next;
            continue;
        }
        if (model->restoreAsLoaded()) {
            ++next;
            return model;
        }
        kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(next));
    }
    return nullptr;
}
