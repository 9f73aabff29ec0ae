// Reference counting and the autorelease pool.
#include <gtest/gtest.h>

#include "engine/core/Ref.h"

namespace {

// Probe adds one to a counter owned by the test when it is destroyed, so a test can read off the
// moment of release. Probe::create() leaves its first reference to the autorelease pool. Clearing
// the pool drops that reference, and only objects held by a RefPtr or RefVector survive it.
struct Probe : eng::Ref {
    explicit Probe(int* deaths) : mDeaths(deaths) {}
    ~Probe() override { ++*mDeaths; }
    static Probe* create(int* deaths) {
        auto* p = new Probe(deaths);
        p->autorelease();
        return p;
    }
    int* mDeaths;
};

TEST(Ref, AutoreleasedObjectDiesAtDrainUnlessRetained) {
    int deaths = 0;
    Probe* kept = Probe::create(&deaths);
    Probe* dropped = Probe::create(&deaths);
    (void)dropped;
    eng::RefPtr<Probe> holder(kept);
    eng::AutoreleasePool::instance().clear();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    holder.reset();
    EXPECT_EQ(deaths, 2);
}

TEST(Ref, RefVectorRetainsAndReleases) {
    int deaths = 0;
    eng::RefVector<Probe*> list;
    list.pushBack(Probe::create(&deaths));
    list.pushBack(Probe::create(&deaths));
    eng::AutoreleasePool::instance().clear();
    EXPECT_EQ(deaths, 0);
    {
        eng::RefVector<Probe*> copy = list;
        list.erase(size_t{0});
        EXPECT_EQ(deaths, 0);  // the copy still holds it
    }
    EXPECT_EQ(deaths, 1);
    list.clear();
    EXPECT_EQ(deaths, 2);
}

TEST(Ref, RefPtrSelfAssignmentKeepsObject) {
    int deaths = 0;
    eng::RefPtr<Probe> p(Probe::create(&deaths));
    eng::AutoreleasePool::instance().clear();
    // The raw pointer is the object already held, so releasing it before retaining it would
    // destroy it here.
    p = p.get();
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(p->getReferenceCount(), 1u);
}

}  // namespace
