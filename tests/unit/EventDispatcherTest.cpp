// Touch, key and text delivery: who is asked, in what order, and what happens when listeners and
// nodes change while an event is being delivered.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Node.h"

using eng::Director;
using eng::EventDispatcher;
using eng::EventListenerTouchOneByOne;
using eng::Node;
using eng::Scene;
using eng::Touch;
using eng::Vec2;

namespace {

// Each case gets a new Director with its own dispatcher and a running scene, so listeners and open
// touches cannot carry over from one case to the next.
class EventDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        mScene = Scene::create();
        // The scene is only scheduled here and becomes the running one during the next drawFrame.
        // Until then its listeners would not be asked.
        director().runWithScene(mScene);
        director().drawFrame(0.f);  // the scene enters
        ASSERT_TRUE(mScene->isRunning());
    }
    void TearDown() override { Director::destroyInstance(); }

    static Director& director() { return Director::instance(); }
    // Fetched anew on each call, because TearDown destroys the Director and a stored reference
    // would dangle in the next case.
    static EventDispatcher& events() { return *Director::instance().getEventDispatcher(); }

    // The parent's reference keeps the node alive after this returns, so the raw pointer is good
    // for as long as the node stays attached.
    Node* child(Node* parent, int z, const std::string& name) {
        Node* n = Node::create();
        n->setName(name);
        parent->addChild(n, z);
        return n;
    }

    // A listener that writes "name.phase" lines to mLog and claims when told to.
    EventListenerTouchOneByOne* listen(Node* node, const std::string& name, bool claim = true,
                                       bool swallow = false) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // The name and the claim are captured by value, since the callback runs long after
        // listen() has returned. The returned claim decides whether this listener gets the rest of
        // the touch.
        l->onTouchBegan = [this, name, claim](Touch*, eng::Event*) {
            mLog.push_back(name + ".began");
            return claim;
        };
        l->onTouchMoved = [this, name](Touch*, eng::Event*) { mLog.push_back(name + ".moved"); };
        l->onTouchEnded = [this, name](Touch*, eng::Event*) { mLog.push_back(name + ".ended"); };
        l->onTouchCancelled = [this, name](Touch*, eng::Event*) { mLog.push_back(name + ".cancelled"); };
        // Without a node the listener comes back unregistered, and the caller has to add it.
        if (node) events().addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }

    // There is no move in a tap, so a claiming listener logs exactly two lines and a refusing one
    // just its began.
    void tap(int id = 1) {
        events().handleTouchBegan(id, {10.f, 10.f});
        events().handleTouchEnded(id, {10.f, 10.f});
    }

    Scene* mScene = nullptr;
    std::vector<std::string> mLog;
};

using Log = std::vector<std::string>;

TEST_F(EventDispatcherTest, AskingOrderFollowsDrawOrderReversedWithFixedPrioritiesAround) {
    // Drawn: a, a1, scene, b, b2, q, p, r  (children with z < 0 before their parent).
    Node* a = child(mScene, -1, "a");
    Node* a1 = child(a, 0, "a1");
    Node* b = child(mScene, 0, "b");
    Node* b2 = child(mScene, 0, "b2");  // same z, arrived later: drawn later, asked earlier
    Node* p = child(mScene, 1, "p");
    // With z below 0, q is drawn before its parent p and is therefore asked after it, while r at z
    // 1 is asked before p.
    Node* q = child(p, -1, "q");
    Node* r = child(p, 1, "r");
    // Registration order deliberately unrelated to the drawing order.
    for (Node* n : std::vector<Node*>{b, q, a1, mScene, r, a, p, b2})
        listen(n, n == mScene ? "scene" : n->getName(), false);
    auto* late = EventListenerTouchOneByOne::create();
    // The comma expression logs the name and then yields false. Refusing the claim keeps the log
    // down to the began calls.
    late->onTouchBegan = [this](Touch*, eng::Event*) { return mLog.push_back("fixed+5"), false; };
    events().addEventListenerWithFixedPriority(late, 5);
    auto* early = EventListenerTouchOneByOne::create();
    early->onTouchBegan = [this](Touch*, eng::Event*) { return mLog.push_back("fixed-3"), false; };
    events().addEventListenerWithFixedPriority(early, -3);

    // No listener claims the touch, so it travels through the whole list: negative priorities
    // first, then the scene graph from the topmost node down, then positive priorities.
    events().handleTouchBegan(1, {0.f, 0.f});
    EXPECT_EQ(mLog, (Log{"fixed-3", "r.began", "p.began", "q.began", "b2.began", "b.began", "scene.began",
                         "a1.began", "a.began", "fixed+5"}));

    // Reordering takes effect at the next touch: b goes on top of everything at z 5.
    mScene->reorderChild(b, 5);
    mLog.clear();
    // The first touch was never ended, so this one uses another id. Reusing 1 would close the old
    // touch first.
    events().handleTouchBegan(2, {0.f, 0.f});
    ASSERT_GE(mLog.size(), 2u);
    // Index 0 belongs to fixed-3, which stays ahead of any node however high its z is.
    EXPECT_EQ(mLog[1], "b.began");
}

TEST_F(EventDispatcherTest, SwallowingClaimHidesTheTouchFromNodesBelow) {
    struct Case {
        bool topClaims, topSwallows;
        Log expected;
    };
    const Case cases[] = {
        {true, true, {"top.began", "top.ended"}},
        {true, false, {"top.began", "below.began", "top.ended", "below.ended"}},
        // Swallowing only matters once the touch is claimed.
        {false, true, {"top.began", "below.began", "below.ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "claims=" << c.topClaims << " swallows=" << c.topSwallows);
        // Listeners and nodes are both cleared so that each round starts from an empty scene and
        // the log holds this round's pair alone.
        events().removeAllEventListeners();
        mScene->removeAllChildren();
        mLog.clear();
        Node* below = child(mScene, 0, "below");
        Node* top = child(mScene, 1, "top");
        listen(below, "below");
        // At z 1 this node is asked before "below", which makes it the one able to hide the touch.
        listen(top, "top", c.topClaims, c.topSwallows);
        tap();
        EXPECT_EQ(mLog, c.expected);
    }
}

TEST_F(EventDispatcherTest, ClaimerGetsMovesAndEndWithLocationsOthersGetNothing) {
    Node* n = child(mScene, 1, "n");
    Node* other = child(mScene, 0, "other");
    std::vector<std::array<float, 6>> seen;  // start, previous, current
    auto* l = listen(n, "n");
    // This replaces the logging callback from listen(), which is why the log below has no
    // "n.moved" line.
    l->onTouchMoved = [&](Touch* t, eng::Event* e) {
        EXPECT_EQ(e->getCurrentTarget(), n);
        seen.push_back({t->getStartLocation().x, t->getStartLocation().y, t->getPreviousLocation().x,
                        t->getPreviousLocation().y, t->getLocation().x, t->getLocation().y});
    };
    // Refusing at began is final for this touch: "other" hears neither the moves nor the end.
    listen(other, "other", false);

    events().handleTouchBegan(7, {1.f, 2.f});
    events().handleTouchMoved(7, {3.f, 4.f});
    events().handleTouchMoved(7, {5.f, 6.f});
    ASSERT_NE(events().getActiveTouch(7), nullptr);
    EXPECT_EQ(events().getActiveTouch(7)->getId(), 7);
    events().handleTouchEnded(7, {8.f, 9.f});

    EXPECT_EQ(mLog, (Log{"n.began", "other.began", "n.ended"}));
    ASSERT_EQ(seen.size(), 2u);
    // On the first move the previous location is still the start (1, 2). On the second it has
    // advanced to (3, 4), while the start stays as it was.
    EXPECT_EQ(seen[0], (std::array<float, 6>{1, 2, 1, 2, 3, 4}));
    EXPECT_EQ(seen[1], (std::array<float, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(events().getActiveTouchCount(), 0u);
    // Moves and ends of a finished or unknown touch go nowhere.
    mLog.clear();
    // The touch with id 7 was dropped when it ended, so a late move finds no touch and creates
    // none.
    events().handleTouchMoved(7, {0.f, 0.f});
    events().handleTouchEnded(7, {0.f, 0.f});
    EXPECT_TRUE(mLog.empty());
}

TEST_F(EventDispatcherTest, TwoFingersAreTrackedSeparately) {
    Node* n = child(mScene, 0, "n");
    std::vector<int> movedIds;
    auto* l = listen(n, "n");
    l->onTouchMoved = [&](Touch* t, eng::Event*) { movedIds.push_back(t->getId()); };
    events().handleTouchBegan(1, {0.f, 0.f});
    events().handleTouchBegan(2, {50.f, 50.f});
    EXPECT_EQ(events().getActiveTouchCount(), 2u);
    events().handleTouchMoved(2, {60.f, 60.f});
    // Ending finger 1 must leave finger 2 with its claimer and its own start, as the move after it
    // shows.
    events().handleTouchEnded(1, {0.f, 0.f});
    events().handleTouchMoved(2, {70.f, 70.f});
    EXPECT_EQ(movedIds, (std::vector<int>{2, 2}));
    EXPECT_EQ(events().getActiveTouch(2)->getStartLocation().x, 50.f);
    EXPECT_EQ(events().getActiveTouchCount(), 1u);
}

TEST_F(EventDispatcherTest, PausedDetachedOrOffSceneListenersHearNothing) {
    struct Case {
        const char* what;
        std::function<void(Node*, eng::EventListener*)> makeInactive;
    };
    Scene* elsewhere = Scene::create();  // never run
    const Case cases[] = {
        {"paused", [](Node* n, eng::EventListener*) { n->pause(); }},
        {"detached but alive", [](Node* n, eng::EventListener*) { n->removeFromParent(); }},
        {"moved to a scene that is not running",
         [&](Node* n, eng::EventListener*) {
             n->removeFromParent();
             elsewhere->addChild(n);
         }},
        {"disabled", [](Node*, eng::EventListener* l) { l->setEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mLog.clear();
        // The RefPtr keeps the node alive after it leaves its parent. Otherwise it would die and
        // lose its listeners, and the case would test that instead of detachment.
        eng::RefPtr<Node> n = child(mScene, 0, "n");
        auto* touch = listen(n, "n");
        auto* key = eng::EventListenerKeyboard::create();
        key->onKeyPressed = [this](eng::KeyCode, eng::Event*) { mLog.push_back("key"); };
        events().addEventListenerWithSceneGraphPriority(key, n);
        c.makeInactive(n, touch);
        // Disabling acts on a single listener, unlike the other cases, which silence the whole
        // node. The key listener therefore has to be switched off separately.
        if (std::string(c.what) == "disabled") key->setEnabled(false);
        tap();
        events().handleKey(eng::KeyCode::Back, true);
        // gtest evaluates the streamed part only when the check fails, and then the log has at
        // least one line for front() to return.
        EXPECT_TRUE(mLog.empty()) << mLog.front();
        // The paused and the disabled node are still in the scene at this point and have to leave
        // it before the next round.
        n->removeFromParent();
    }

    // A node that was never in any tree, and a paused node that resumes.
    mLog.clear();
    eng::RefPtr<Node> loose = Node::create();
    listen(loose, "loose");
    Node* p = child(mScene, 0, "p");
    listen(p, "p");
    Node* kid = child(p, 1, "kid");
    listen(kid, "kid");
    p->pause();  // pausing a node leaves its children active
    tap();
    // "loose" is missing because its node is in no running scene, and "p" because it is paused.
    // The kid hears the touch although its parent does not.
    EXPECT_EQ(mLog, (Log{"kid.began", "kid.ended"}));
    mLog.clear();
    p->resume();
    tap();
    EXPECT_EQ(mLog, (Log{"kid.began", "p.began", "kid.ended", "p.ended"}));
}

TEST_F(EventDispatcherTest, OnlyTheRunningSceneOfTheStackIsAsked) {
    Node* home = child(mScene, 0, "home");
    listen(home, "home");
    Scene* pushed = Scene::create();
    // A listener may be registered before its scene runs. It stays silent until the scene becomes
    // the running one.
    listen(child(pushed, 0, "pushed"), "pushed");
    director().pushScene(pushed);
    director().drawFrame(0.f);
    ASSERT_EQ(director().getRunningScene(), pushed);
    // The home scene is still alive beneath the pushed one and keeps its listener, but it is not
    // asked.
    tap();
    EXPECT_EQ(mLog, (Log{"pushed.began", "pushed.ended"}));

    mLog.clear();
    director().popScene();
    director().drawFrame(0.f);
    tap();
    // Home hears touches again without having registered anew.
    EXPECT_EQ(mLog, (Log{"home.began", "home.ended"}));
}

TEST_F(EventDispatcherTest, ChangesDuringDeliveryTakeEffectSafely) {
    Node* top = child(mScene, 2, "top");
    Node* mid = child(mScene, 1, "mid");
    Node* low = child(mScene, 0, "low");
    auto* topL = listen(top, "top", false);
    auto* midL = listen(mid, "mid");
    listen(low, "low");
    // top removes mid's listener and adds one to itself: neither hears this touch.
    eng::EventListenerTouchOneByOne* added = nullptr;
    topL->onTouchBegan = [&](Touch*, eng::Event*) {
        mLog.push_back("top.began");
        events().removeEventListener(midL);
        // The guard adds the listener on the first touch alone. Without it each tap would put
        // another one on the node.
        if (!added) added = listen(top, "added", false);
        return false;
    };
    tap();
    // A removed listener is skipped even if its turn was still to come, and one added during a
    // delivery waits for the next touch.
    EXPECT_EQ(mLog, (Log{"top.began", "low.began", "low.ended"}));
    mLog.clear();
    tap();
    // Two listeners on the same node are asked in the order they were registered, so "added"
    // follows "top".
    EXPECT_EQ(mLog, (Log{"top.began", "added.began", "low.began", "low.ended"}));
}

TEST_F(EventDispatcherTest, ListenerRemovedByItsOwnCallbackGetsNoMoreOfTheTouch) {
    Node* n = child(mScene, 0, "n");
    auto* l = listen(n, "n");
    auto* other = listen(child(mScene, -1, "other"), "other");
    // A claimer that removes itself on its first move, and one that removes the other claimer.
    l->onTouchMoved = [&, l](Touch*, eng::Event*) {
        mLog.push_back("n.moved");
        // The listener goes away while its own callback is still running, so the dispatcher has to
        // keep it alive until the callback returns.
        events().removeEventListener(l);
        // "other" sits at z -1 and comes after n, so its turn for this same move is still ahead.
        // It must be passed over, and the log indeed has no "other.moved".
        events().removeEventListener(other);
    };
    events().handleTouchBegan(1, {0.f, 0.f});
    events().handleTouchMoved(1, {1.f, 1.f});
    events().handleTouchMoved(1, {2.f, 2.f});
    events().handleTouchEnded(1, {2.f, 2.f});
    EXPECT_EQ(mLog, (Log{"n.began", "other.began", "n.moved"}));
    EXPECT_FALSE(events().hasListeners());
}

TEST_F(EventDispatcherTest, NodeFreedInsideItsOwnCallbackAndDeadNodesLoseTheirListeners) {
    Node* doomed = child(mScene, 1, "doomed");
    auto* l = listen(doomed, "doomed");
    listen(child(mScene, 0, "below"), "below");
    l->onTouchBegan = [&](Touch*, eng::Event*) {
        mLog.push_back("doomed.began");
        doomed->removeFromParent();  // the parent held the only reference
        // The claim is returned after the node has died, so it counts for nothing: doomed gets no
        // move and no end, while "below" receives the touch as usual.
        return true;
    };
    events().handleTouchBegan(1, {0.f, 0.f});
    events().handleTouchMoved(1, {1.f, 1.f});
    events().handleTouchEnded(1, {1.f, 1.f});
    EXPECT_EQ(mLog, (Log{"doomed.began", "below.began", "below.moved", "below.ended"}));

    // Dying removes the listeners of that node only.
    {
        eng::RefPtr<Node> gone = Node::create();
        listen(gone, "gone");
    }
    // Node::create leaves a reference in the pool, so the end of the block alone does not free the
    // node. Clearing the pool does, and the node's listener goes with it.
    eng::AutoreleasePool::instance().clear();
    mLog.clear();
    tap();
    EXPECT_EQ(mLog, (Log{"below.began", "below.ended"}));
}

TEST_F(EventDispatcherTest, CancelReachesClaimersAndEndsTheTouch) {
    listen(child(mScene, 0, "n"), "n");
    // "skip" is asked first but refuses, so cancelling never reaches it.
    listen(child(mScene, 1, "skip"), "skip", false);
    events().handleTouchBegan(1, {0.f, 0.f});
    events().handleTouchCancelled(1, {0.f, 0.f});
    events().handleTouchBegan(2, {0.f, 0.f});
    events().handleTouchBegan(3, {0.f, 0.f});
    // Touches 2 and 3 are both open and claimed by n, hence two "n.cancelled" lines from one call.
    events().cancelAllTouches();
    EXPECT_EQ(mLog, (Log{"skip.began", "n.began", "n.cancelled", "skip.began", "n.began", "skip.began",
                         "n.began", "n.cancelled", "n.cancelled"}));
    EXPECT_EQ(events().getActiveTouchCount(), 0u);
    // A began for an id that never ended closes the old touch first.
    mLog.clear();
    events().handleTouchBegan(4, {0.f, 0.f});
    events().handleTouchBegan(4, {5.f, 5.f});
    // The claimer of the old touch is told of the cancel before anyone is asked about the new one,
    // so begans and endings stay paired.
    EXPECT_EQ(mLog, (Log{"skip.began", "n.began", "n.cancelled", "skip.began", "n.began"}));
    // The start is that of the second began, so the id now belongs to a new touch and not to a
    // continued one.
    EXPECT_EQ(events().getActiveTouch(4)->getStartLocation().x, 5.f);
}

TEST_F(EventDispatcherTest, KeysAndTextGoToActiveListenersUntilPropagationStops) {
    Node* top = child(mScene, 1, "top");
    Node* low = child(mScene, 0, "low");
    std::vector<std::string> heard;
    auto keyListener = [&](Node* n, const std::string& name, bool stop) {
        auto* k = eng::EventListenerKeyboard::create();
        k->onKeyPressed = [&heard, name, stop](eng::KeyCode code, eng::Event* e) {
            heard.push_back(name + (code == eng::KeyCode::Back ? ".back" : ".other"));
            // Propagation is stopped on the press alone. The release is an event of its own and
            // still reaches both nodes.
            if (stop) e->stopPropagation();
        };
        k->onKeyReleased = [&heard, name](eng::KeyCode, eng::Event*) { heard.push_back(name + ".up"); };
        events().addEventListenerWithSceneGraphPriority(k, n);
        return k;
    };
    keyListener(low, "low", false);
    auto* topKey = keyListener(top, "top", true);
    events().handleKey(eng::KeyCode::Back, true);
    events().handleKey(eng::KeyCode::Back, false);
    EXPECT_EQ(heard, (std::vector<std::string>{"top.back", "top.up", "low.up"}));

    heard.clear();
    events().removeEventListener(topKey);
    // With the stopping listener gone, the press gets through to "low".
    events().handleKey(eng::KeyCode::A, true);
    EXPECT_EQ(heard, (std::vector<std::string>{"low.other"}));

    std::string typed;
    auto* text = eng::EventListenerTextInput::create();
    text->onText = [&](const std::string& s) { typed += s; };
    events().addEventListenerWithSceneGraphPriority(text, low);
    // The text holds a two-byte UTF-8 character and has to arrive byte for byte in the callback.
    events().handleTextInput("h\xc3\xa9");
    // Pausing the node silences text input too, so the "x" that follows is not appended.
    low->pause();
    events().handleTextInput("x");
    EXPECT_EQ(typed, "h\xc3\xa9");
}

TEST_F(EventDispatcherTest, RegistrationErrorsAreRefused) {
    Node* n = child(mScene, 0, "n");
    auto* l = listen(n, "n");
    events().addEventListenerWithSceneGraphPriority(l, n);  // twice: ignored
    // The listener already belongs to a node. The call is refused and leaves that registration as
    // it was.
    events().addEventListenerWithFixedPriority(l, 1);
    events().addEventListenerWithSceneGraphPriority(EventListenerTouchOneByOne::create(), nullptr);
    events().addEventListenerWithFixedPriority(nullptr, 1);
    tap();
    // A single pair of lines shows that none of the four calls registered anything more.
    EXPECT_EQ(mLog, (Log{"n.began", "n.ended"}));
    // The listener sits on n and not on the scene itself, so it is the second argument, which
    // includes the children, that removes it.
    events().removeEventListenersForTarget(mScene, true);
    EXPECT_FALSE(events().hasListeners());
}

}  // namespace
