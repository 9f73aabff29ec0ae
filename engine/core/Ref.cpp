/*
 * Ends object lifetimes: release() deletes an object when its last reference goes, and
 * autorelease() queues one reference in a single process-wide pool for clear() to drop later.
 */
#include "engine/core/Ref.h"

#include "engine/core/Log.h"

namespace eng {

Ref::~Ref() = default;

void Ref::release() {
    assert(mReferenceCount > 0 && "release of a dead object");
    if (--mReferenceCount == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance().addObject(this);
    return this;
}

AutoreleasePool& AutoreleasePool::instance() {
    static AutoreleasePool pool;
    return pool;
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(mObjects.begin(), mObjects.end(), object) != mObjects.end();
}

void AutoreleasePool::clear() {
    std::vector<Ref*> draining;
    // The list is emptied before any release, since a destructor run from the loop may autorelease
    // more objects and grow mObjects during the walk.
    draining.swap(mObjects);
    for (Ref* o : draining) o->release();
    // Hand the capacity back, so a frame that autoreleases a little allocates nothing here.
    if (mObjects.empty()) {
        draining.clear();
        mObjects.swap(draining);
    }
}

}  // namespace eng
