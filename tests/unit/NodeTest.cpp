// Node hierarchy, transforms, appearance cascade and lifetime in the running scene.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/nodes/Node.h"
#include "engine/render/Renderer.h"

using namespace eng;

namespace {

// Checks nodes in two ways. The hierarchy, transform and cascade tests build loose trees and query
// them directly, while the enter, update and timer tests drive the Director singleton, because a
// scene handed to runWithScene becomes current only when a frame is drawn. Those tests therefore
// install their own scene and draw a frame before they measure anything, and then count one
// callback per drawFrame. The helper here compares within 1e-4, since rotated and inverted
// coordinates are floats that need not come out exact.
void expectNear(const Vec2& a, const Vec2& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
}

TEST(Node, ZOrderIsStableAmongEqualZAndReorderGoesLast) {
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    parent->addChild(a, 1);
    parent->addChild(b, 0);
    parent->addChild(c, 1);
    // Reads the children afresh at each call and names them by pointer; anything that is neither a
    // nor b shows as c.
    auto order = [&] {
        std::string s;
        for (Node* n : parent->getChildren()) s += n == a ? 'a' : n == b ? 'b' : 'c';
        return s;
    };
    // b has the lowest z and comes first; a and c share z 1, so they stay in the order they were
    // added.
    EXPECT_EQ(order(), "bac");
    // The z passed is the one a already has, yet the call still moves a behind c, its equal.
    parent->reorderChild(a, 1);
    EXPECT_EQ(order(), "bca");
    // The child's own setter must re-sort the parent too: c at -1, b at 0, a at 1.
    c->setLocalZOrder(-1);
    EXPECT_EQ(order(), "cba");
}

TEST(Node, LookupByTagAndNameAndDescendants) {
    Node* root = Node::create();
    Node* mid = Node::create();
    Node* leaf = Node::create();
    root->addChild(mid, 0, "mid");
    // The third argument selects the overload: text becomes the name, an integer the tag. The leaf
    // therefore still needs setName before a lookup by name can find it.
    mid->addChild(leaf, 0, 7);
    leaf->setName("leaf");
    EXPECT_EQ(root->getChildByName("mid"), mid);
    // getChildByName looks at direct children only, and the leaf is a grandchild of root;
    // findDescendantByName goes down the tree.
    EXPECT_EQ(root->getChildByName("leaf"), nullptr);
    EXPECT_EQ(root->findDescendantByName("leaf"), leaf);
    EXPECT_EQ(mid->getChildByTag(7), leaf);
    EXPECT_EQ(root->getChildByName(""), nullptr);
}

TEST(Node, TransformRotatesClockwiseAroundAnchor) {
    Node* n = Node::create();
    n->setContentSize({10, 20});
    n->setAnchorPoint({0.5f, 0.5f});
    n->setPosition(100, 100);
    n->setRotation(90);  // clockwise: the node's +y axis points to +x in the parent
    // The anchor is (5, 10) in node space and sits at (100, 100). The point lies 10 above it, and
    // a clockwise quarter turn makes that offset (0, 10) into (10, 0), giving (110, 100).
    expectNear(n->convertToWorldSpace({5, 20}), {110, 100});
    expectNear(n->convertToNodeSpace({110, 100}), {5, 20});
    // The box is axis-aligned in the parent's space, so the 10 by 20 content measures 20 by 10
    // after the quarter turn, still centred on the anchor.
    Rect box = n->getBoundingBox();
    EXPECT_NEAR(box.size.width, 20, 1e-4f);
    EXPECT_NEAR(box.size.height, 10, 1e-4f);
    EXPECT_NEAR(box.getMidX(), 100, 1e-4f);
}

TEST(Node, ScaleAndNestedConversion) {
    Node* parent = Node::create();
    parent->setPosition(10, 0);
    parent->setScale(2.f, 3.f);
    Node* child = Node::create();
    child->setPosition(5, 5);
    parent->addChild(child);
    // The child's offset is scaled along with the point: (1, 1) + (5, 5) = (6, 6), times (2, 3) =
    // (12, 18), plus the parent's (10, 0) = (22, 18).
    expectNear(child->convertToWorldSpace({1, 1}), {10 + 2 * 6, 3 * 6});
    expectNear(child->convertToNodeSpace({22, 18}), {1, 1});
}

TEST(Node, OpacityAndColourCascade) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    child->setOpacity(128);
    // Integer division truncates: 16384 / 255 gives 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 128 * 128 / 255);
    // Clearing the flag on the child itself also detaches it from its parent's opacity, so its own
    // 128 shows again.
    child->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    // The two cascades have separate flags: colour still reaches the child although its opacity
    // cascade is off.
    parent->setColor({255, 0, 128});
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 128));
}

TEST(Node, ChildKeepsLivingWhenHeldElsewhereAfterRemoval) {
    RefPtr<Node> parent = Node::create();
    RefPtr<Node> held = Node::create();
    parent->addChild(held);
    // Drops the references that create() left with the pool, so that the counts below cover real
    // owners only: held and the parent.
    AutoreleasePool::instance().clear();
    EXPECT_EQ(held->getReferenceCount(), 2u);
    parent->removeChild(held);
    EXPECT_EQ(held->getParent(), nullptr);
    EXPECT_EQ(held->getReferenceCount(), 1u);
    parent.reset();  // the removed child must not be touched by its old parent's death
    EXPECT_EQ(held->getReferenceCount(), 1u);
}

TEST(Node, EnterExitFollowTheRunningScene) {
    auto& director = Director::instance();
    Scene* scene = Scene::create();
    Node* child = Node::create();
    scene->addChild(child);
    director.runWithScene(scene);
    EXPECT_FALSE(child->isRunning());  // takes effect in the next frame
    director.drawFrame(1.f / 60);
    EXPECT_TRUE(child->isRunning());
    Node* late = Node::create();
    // Unlike a scene change, adding a child under a running node makes it enter at once, with no
    // frame in between.
    child->addChild(late);
    EXPECT_TRUE(late->isRunning());
    // Removal takes away the parent's reference; this one keeps the node valid for the check that
    // follows.
    RefPtr<Node> keep(late);
    late->removeFromParent();
    EXPECT_FALSE(late->isRunning());
}

TEST(Node, UpdatesOnlyWhileRunningAndNotPaused) {
    auto& director = Director::instance();
    Scene* scene = Scene::create();
    director.runWithScene(scene);
    // A frame of zero length makes the scene current before any counter exists.
    director.drawFrame(0);
    struct Counter : Node {
        int frames = 0;
        void update(float) override { ++frames; }
    };
    RefPtr<Counter> n = createNode<Counter>();
    n->scheduleUpdate();
    director.drawFrame(1.f / 60);
    EXPECT_EQ(n->frames, 0);  // not in the scene
    // Entering the scene starts the update that was requested outside it. The frame missed before
    // is not made up, so the count goes to 1, not 2.
    scene->addChild(n);
    director.drawFrame(1.f / 60);
    EXPECT_EQ(n->frames, 1);
    n->pause();
    director.drawFrame(1.f / 60);
    EXPECT_EQ(n->frames, 1);
    n->resume();
    director.drawFrame(1.f / 60);
    EXPECT_EQ(n->frames, 2);
}

// The scheduler hears of a node's pauses only once it has scheduled something: what it schedules
// while paused (or while out of the scene) must still wait for the resume.
TEST(Node, WhatAPausedNodeSchedulesWaitsForItsResume) {
    auto& director = Director::instance();
    Scene* scene = Scene::create();
    director.runWithScene(scene);
    director.drawFrame(0);
    struct Counter : Node {
        int frames = 0;
        void update(float) override { ++frames; }
    };
    // Runs four combinations: a per-frame update or a keyed timer, each requested while paused or
    // while out of the scene.
    for (bool timer : {false, true}) {
        for (bool offScene : {false, true}) {
            SCOPED_TRACE(testing::Message() << "timer=" << timer << " offScene=" << offScene);
            RefPtr<Counter> n = createNode<Counter>();
            scene->addChild(n);
            director.drawFrame(1.f / 60);
            if (offScene)
                n->removeFromParentAndCleanup(false);
            else
                n->pause();
            // The callback captures a bare pointer; capturing the RefPtr would make the scheduled
            // callback an owner of its own node and keep it alive.
            if (timer)
                n->schedule([c = n.get()](float) { ++c->frames; }, "tick");
            else
                n->scheduleUpdate();
            director.drawFrame(1.f / 60);
            director.drawFrame(1.f / 60);
            EXPECT_EQ(n->frames, 0);
            if (offScene)
                scene->addChild(n);
            else
                n->resume();
            director.drawFrame(1.f / 60);
            EXPECT_EQ(n->frames, 1);
            n->pause();  // now known to the scheduler
            director.drawFrame(1.f / 60);
            EXPECT_EQ(n->frames, 1);
            n->resume();
            director.drawFrame(1.f / 60);
            EXPECT_EQ(n->frames, 2);
            // One scene serves all four combinations, so the finished counter is taken out before
            // the next one goes in.
            n->removeFromParent();
        }
    }
}

TEST(Node, ScheduleOnceFiresExactlyOnceAtItsDelay) {
    auto& director = Director::instance();
    Scene* scene = Scene::create();
    director.runWithScene(scene);
    director.drawFrame(0);
    int calls = 0;
    int firedAt = -1;
    scene->scheduleOnce(
        [&](float) {
            ++calls;
            firedAt = static_cast<int>(director.getTotalFrames());
        },
        0.5f, "once");
    // Taken before the first of the frames, which thus sees this very value during its callbacks.
    // Half a second is 30 steps of 1/60, and the 30th sees start + 29.
    uint64_t start = director.getTotalFrames();
    // Runs for twice the delay, so a timer that repeated would be caught by the call count.
    for (int i = 0; i < 60; ++i) director.drawFrame(1.f / 60);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(firedAt - static_cast<int>(start),
              29);  // the 30th frame after scheduling (0-based frame counter)
    EXPECT_FALSE(scene->isScheduled("once"));
}

TEST(Node, DestroyedNodeLeavesNoScheduledCallback) {
    auto& director = Director::instance();
    Scene* scene = Scene::create();
    director.runWithScene(scene);
    director.drawFrame(0);
    int calls = 0;
    {
        Node* n = Node::create();
        scene->addChild(n);
        n->schedule([&](float) { ++calls; }, "tick");
        // This frame fires the tick once and drains the autorelease pool. The scene is then the
        // node's owner, and the removal below destroys it.
        director.drawFrame(1.f / 60);
        n->removeFromParentAndCleanup(false);  // no cleanup: the destructor must unschedule
    }
    director.drawFrame(1.f / 60);
    director.drawFrame(1.f / 60);
    EXPECT_EQ(calls, 1);
}

TEST(Director, FixedWidthPolicyRoundsHeightUp) {
    struct Case {
        Size frame;
        float height;
    } cases[] = {{{640, 960}, 480},  {{720, 1280}, 569}, {{1080, 2400}, 712},
                 {{768, 1024}, 427}, {{320, 481}, 481},  {{321, 481}, 480}};
    // The expected height is 320 * frame height / frame width, rounded up: 1080x2400 gives 711.1
    // and so 712, where rounding to nearest would give 711. The requested design height of 480
    // does not enter the result.
    for (const auto& c : cases) {
        auto& d = Director::instance();
        d.setFrameSize(c.frame);
        d.setDesignResolutionSize(320, 480, ResolutionPolicy::FixedWidth);
        EXPECT_EQ(d.getDesignResolutionSize().width, 320);
        EXPECT_EQ(d.getDesignResolutionSize().height, c.height) << c.frame.width << "x" << c.frame.height;
    }
}

TEST(Director, PushedSceneRunsAndPopUncoversTheOneBelow) {
    auto& d = Director::instance();
    Scene* root = Scene::create();
    RefPtr<Scene> top = Scene::create();  // held: the frame below drains the autorelease pool
    d.runWithScene(root);
    d.drawFrame(0);
    d.pushScene(top);
    d.drawFrame(0);
    EXPECT_EQ(d.getRunningScene(), top);
    EXPECT_FALSE(root->isRunning());
    EXPECT_TRUE(top->isRunning());
    d.popScene();
    d.drawFrame(0);
    // root is a bare pointer and frames have drained the pool, so the director's stack must have
    // kept the scene alive while it was covered.
    EXPECT_EQ(d.getRunningScene(), root);
    EXPECT_TRUE(root->isRunning());
    EXPECT_EQ(d.getSceneStackSize(), 1u);
}

}  // namespace

// A node that does not cascade keeps its opacity and colour to itself, when drawn as when asked.
TEST(NodeCascadeTest, ANonCascadingParentLeavesItsChildrenAlone) {
    struct Recorder : eng::Renderer {
        std::vector<std::pair<uint8_t, eng::Color3B>> seen;
    };
    // Records the opacity and colour that visit passes to draw, which already include the cascade.
    // out must be set before the first visit, as draw writes through it unchecked.
    struct Probe : eng::Node {
        std::vector<std::pair<uint8_t, eng::Color3B>>* out = nullptr;
        void draw(eng::Renderer&, const eng::AffineTransform&, uint8_t opacity, const eng::Color3B& color) override {
            out->push_back({opacity, color});
        }
    };
    eng::RefPtr<eng::Node> parent(eng::Node::create());
    // Zero opacity and black are the values that would wipe out the child's own if they leaked
    // through.
    parent->setOpacity(0);
    parent->setColor(eng::Color3B::BLACK);
    parent->setCascadeOpacityEnabled(false);
    parent->setCascadeColorEnabled(false);
    auto* probe = eng::createNode<Probe>();
    Recorder r;
    probe->out = &r.seen;
    probe->setOpacity(200);
    parent->addChild(probe);
    // Full opacity and white are passed in as neutral starting values, so whatever changes the
    // probe's 200 can only come from the parent.
    parent->visit(r, eng::AffineTransform::identity(), 255, eng::Color3B::WHITE);
    ASSERT_EQ(r.seen.size(), 1u);
    EXPECT_EQ(r.seen[0].first, 200);
    EXPECT_EQ(r.seen[0].second, eng::Color3B::WHITE);
    EXPECT_EQ(probe->getDisplayedOpacity(), 200);

    parent->setCascadeOpacityEnabled(true);
    r.seen.clear();
    parent->visit(r, eng::AffineTransform::identity(), 255, eng::Color3B::WHITE);
    // 200 * 0 / 255 is 0. The entry exists at all because visit still draws a child whose
    // displayed opacity is zero.
    EXPECT_EQ(r.seen[0].first, 0);
    EXPECT_EQ(probe->getDisplayedOpacity(), 0);
}
