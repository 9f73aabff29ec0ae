// The pool of stars and potions: a star let go comes back exactly as a new one plays, one still
// held or with something attached is never handed out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/ItemEffect.h"
#include "actors/ItemPool.h"
#include "actors/Star.h"
#include "app/AppDelegate.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/Node.h"
#include "engine/scenefile/Timeline.h"
#include "tests/support/DesignScene.h"
#include "tests/support/LogCapture.h"

using Action = GameModel::Action;

namespace {

constexpr float kFrame = 1.f / 60.f;

class ItemPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::FileUtils::instance().setAssetsRoot(ZW_SOURCE_ASSETS);
        setupSearchPath();
        scene = zwtest::runDesignScene();
        ItemPool::instance().clear();
    }
    void TearDown() override { ItemPool::instance().clear(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) eng::Director::instance().drawFrame(kFrame);
    }

    // A star through a whole life on the map: moved, faded a little, pulled, taken, consumed.
    Star* liveAndLetGo() {
        eng::RefPtr<Star> star = ItemPool::instance().takeStar();
        scene->addChild(star.get(), 99);
        star->setPosition(120, 300);
        star->setSpeed({0.f, -30.f});
        star->setOpacity(100);
        star->runAction(eng::MoveBy::create(5.f, {0.f, 40.f}));
        frames(20);
        star->setMoveToPlayer(true);
        star->setVelocity(400);
        star->setAction(Action::Consume);
        // The end of its consume animation takes it off the map.
        for (int i = 0; i < 60 && star->getParent(); ++i) frames(1);
        EXPECT_EQ(star->getParent(), nullptr);
        frames(1);  // the autorelease pool lets go of it too
        return star.get();
    }

    eng::RefPtr<eng::Scene> scene;
    zwtest::LogCapture log{false};
};

TEST_F(ItemPoolTest, AStarLetGoComesBackPlayingExactlyAsANewOne) {
    Star* old = liveAndLetGo();
    eng::RefPtr<Star> again = ItemPool::instance().takeStar();
    ASSERT_EQ(again.get(), old) << "the spare is handed out again";
    EXPECT_EQ(ItemPool::instance().keptStars(), 1u);
    EXPECT_FALSE(again->isUsed());
    EXPECT_FALSE(again->getMoveToPlayer());
    EXPECT_EQ(again->getVelocity(), Star::kDefaultVelocity);
    EXPECT_EQ(again->getSpeed(), eng::Vec2::ZERO);
    EXPECT_EQ(again->getPosition(), eng::Vec2::ZERO);
    EXPECT_EQ(again->getOpacity(), 255);
    EXPECT_EQ(again->getRootNode()->getOpacity(), 255);
    EXPECT_EQ(again->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(again->getTimeLine()->getCurrentAnimationName(), "idle");

    // Side by side with a new star: the same box, picture and frame in every step, and consumed
    // the same way (the end callback of setup still lets it go).
    eng::RefPtr<Star> fresh = Star::create();
    for (Star* s : {fresh.get(), again.get()}) {
        scene->addChild(s, 99);
        s->setPosition(80, 200);
    }
    for (int i = 0; i < 150; ++i) {
        // Taken (the item's part of it: the star's own counts the world's stars).
        if (i == 90)
            for (Star* s : {fresh.get(), again.get()}) s->Item::use();
        frames(1);
        ASSERT_EQ(again->getBoundingBox(), fresh->getBoundingBox()) << "step " << i;
        ASSERT_EQ(again->getParent() == nullptr, fresh->getParent() == nullptr) << "step " << i;
        ASSERT_EQ(again->getMainSprite() == nullptr, fresh->getMainSprite() == nullptr) << "step " << i;
        if (!fresh->getMainSprite()) continue;  // taken off the map: no look on either
        ASSERT_EQ(again->getMainSprite()->getPosition(), fresh->getMainSprite()->getPosition())
            << "step " << i;
        ASSERT_EQ(again->getTimeLine()->getCurrentFrame(), fresh->getTimeLine()->getCurrentFrame())
            << "step " << i;
    }
    EXPECT_EQ(fresh->getParent(), nullptr) << "the consumed stars took themselves off the map";
}

TEST_F(ItemPoolTest, StarsStillHeldOrChangedAreNotHandedOut) {
    ItemPool& pool = ItemPool::instance();
    // Held elsewhere (an effect's list): another star is made.
    eng::RefPtr<Star> held = pool.takeStar();
    frames(1);
    eng::RefPtr<Star> other = pool.takeStar();
    EXPECT_NE(other.get(), held.get());
    EXPECT_EQ(pool.keptStars(), 2u);

    // Something attached that a restore does not undo: the star is let go, a new one made.
    other->addSpriteEffectByName("item_star_2.png", true, 1.f);
    ASSERT_NE(other->getVisualEffectNode(), nullptr);
    other = nullptr;
    held = nullptr;
    frames(1);
    EXPECT_EQ(pool.keptStars(), 2u);
    eng::RefPtr<Star> first = pool.takeStar();
    eng::RefPtr<Star> second = pool.takeStar();
    // The one only taken comes back; the changed one is let go and a new one made in its place.
    EXPECT_EQ(pool.keptStars(), 2u);
    for (Star* s : {first.get(), second.get()}) {
        EXPECT_EQ(s->getVisualEffectNode(), nullptr);
        EXPECT_EQ(s->getMainSprite()->getChildrenCount(), 0u);
    }

    // A star in a scene is never handed out, even if only the pool and the scene hold it.
    first = nullptr;
    second = nullptr;
    frames(1);
    eng::RefPtr<Star> inScene = pool.takeStar();
    scene->addChild(inScene.get());
    Star* placed = inScene.get();
    inScene = nullptr;
    eng::RefPtr<Star> next = pool.takeStar();
    EXPECT_NE(next.get(), placed);
}

// A capsule's model follows its effect type: one let go comes back only for the same type, used
// or not, as a new one of that type.
TEST_F(ItemPoolTest, CapsulesComeBackOnlyForTheirOwnType) {
    ItemPool& pool = ItemPool::instance();
    const int slow = static_cast<int>(ItemEffect::Type::Slow);
    const int timeStop = static_cast<int>(ItemEffect::Type::TimeStop);
    eng::RefPtr<Capsule> capsule = pool.takeCapsule(slow);
    ASSERT_NE(capsule->getRootNode(), nullptr);
    const eng::RefPtr<eng::Node> look = capsule->getRootNode();
    scene->addChild(capsule.get(), 99);
    capsule->setPosition(100, 200);
    capsule->setItemEffectValue(30.f);
    capsule->Item::use();  // taken: its consume animation takes it off the map
    for (int i = 0; i < 90 && capsule->getParent(); ++i) frames(1);
    ASSERT_EQ(capsule->getParent(), nullptr);
    capsule = nullptr;
    frames(1);

    eng::RefPtr<Capsule> other = pool.takeCapsule(timeStop);
    EXPECT_NE(other->getRootNode(), look.get()) << "another type, another model";
    EXPECT_EQ(other->getItemEffectType(), timeStop);
    eng::RefPtr<Capsule> again = pool.takeCapsule(slow);
    EXPECT_EQ(again->getRootNode(), look.get());
    EXPECT_EQ(again->getItemEffectType(), slow);
    EXPECT_FALSE(again->isUsed());
    EXPECT_EQ(again->getPosition(), eng::Vec2::ZERO);
    EXPECT_EQ(again->getTimeLine()->getCurrentAnimationName(), "idle");
    EXPECT_EQ(pool.keptCapsules(), 2u);
}

// Spares made at loading are what the first stretches take: nothing new is made for them.
TEST_F(ItemPoolTest, SparesMadeAtLoadingAreTakenFirst) {
    ItemPool& pool = ItemPool::instance();
    const int slow = static_cast<int>(ItemEffect::Type::Slow);
    const int shield = static_cast<int>(ItemEffect::Type::Shield);  // no model: not kept
    EXPECT_EQ(pool.keepSpares(3, 2, {slow, shield}), 3 + 2 + 1);
    EXPECT_EQ(pool.keepSpares(3, 2, {slow, shield}), 0) << "there are enough already";
    frames(1);  // loading ends: only the pool holds them
    std::vector<eng::RefPtr<Item>> taken;
    for (int i = 0; i < 3; ++i) taken.emplace_back(pool.takeStar());
    for (int i = 0; i < 2; ++i) taken.emplace_back(pool.takePotion());
    taken.emplace_back(pool.takeCapsule(slow));
    EXPECT_EQ(pool.keptStars(), 3u);
    EXPECT_EQ(pool.keptPotions(), 2u);
    EXPECT_EQ(pool.keptCapsules(), 1u);
    for (const auto& item : taken) {
        EXPECT_FALSE(item->isUsed());
        EXPECT_EQ(item->getTimeLine()->getCurrentAnimationName(), "idle");
    }
}

}  // namespace
