// Frame-exact behaviour of the concrete actions: when sequences end, when and how often their
// callbacks run (including huge frames and callbacks that stop or remove their own node), and what
// the property actions leave on the node.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/nodes/Node.h"

using namespace eng;

namespace {

constexpr float kDt = 1.f / 60;

// Gives each test a fresh scene and node on the shared Director, and a log of what ran when. An
// event is written as name@step, where step counts the frames drawn through frames(); a frame
// drawn directly on the Director is not counted.
class ActionsTest : public ::testing::Test {
public:
    void SetUp() override {
        auto& d = Director::instance();
        // The Director and its action manager outlive a test, so actions left over from an earlier
        // one are cleared first.
        d.getActionManager()->removeAllActions();
        scene = Scene::create();
        if (d.getRunningScene())
            d.replaceScene(scene);
        else
            d.runWithScene(scene);
        d.drawFrame(0);  // the scene enters: nodes added to it from now on run their actions
        node = Node::create();
        scene->addChild(node);
    }
    void TearDown() override { Director::instance().getActionManager()->removeAllActions(); }

    // Runs frames of `dt`, numbering them from 1 within the test.
    void frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) {
            // Raised before the frame is drawn, so a callback that runs in the first frame reads
            // step 1.
            ++step;
            Director::instance().drawFrame(dt);
        }
    }
    // Runs frames until `target` has no running action (or `limit` frames); returns the last
    // frame's number, or -1 when it was still running.
    int runToEnd(Node* target, int limit = 2000) {
        // The check comes after a frame, so an action that ends at once still takes one. The
        // number returned counts from the start of the test, not from this call; a test that has
        // already run frames must subtract them.
        for (int i = 0; i < limit; ++i) {
            frames(1);
            if (target->getNumberOfRunningActions() == 0) return step;
        }
        return -1;
    }
    CallFunc* mark(const std::string& name) {
        // The step is read when the callback runs, not when it is built. The lambda points at the
        // fixture, so the action must not run after the test.
        return CallFunc::create([this, name] { events.push_back(name + "@" + std::to_string(step)); });
    }
    std::string log() const {
        std::string s;
        for (const auto& e : events) s += (s.empty() ? "" : " ") + e;
        return s;
    }

    RefPtr<Scene> scene;
    RefPtr<Node> node;
    int step = 0;
    std::vector<std::string> events;
};

// --- when things happen

struct TimingCase {
    const char* name;
    // Called inside the test body: the table is filled during static initialisation, before there
    // is a fixture, a scene or a node to build on.
    std::function<Action*(ActionsTest&)> make;
    const char* events;
    int endStep;  // -1: still running after the frames looked at
};

class ActionsTiming : public ActionsTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(ActionsTiming, EventsAndEndFallOnTheExpectedSteps) {
    const TimingCase& c = GetParam();
    node->runAction(c.make(*this));
    // 300 frames are 5 s, longer than the longest finite case in the table, which takes 240
    // frames.
    const int end = runToEnd(node, 300);
    EXPECT_EQ(log(), c.events);
    EXPECT_EQ(end, c.endStep);
}

// Shorthands for the table.
DelayTime* wait(float s) {
    return DelayTime::create(s);
}

const TimingCase kTimingCases[] = {
    {"DelayThenCallback", [](ActionsTest& t) { return Sequence::create(wait(1), t.mark("a")); }, "a@60", 60},
    {"CallbackFirstRunsOnFirstStep", [](ActionsTest& t) { return Sequence::create(t.mark("a"), wait(1)); },
     "a@1", 60},
    {"OpacityBlinkOfEightCycles",
     [](ActionsTest& t) {
         // One cycle takes 0.5 s, so eight take 4 s or 240 frames. The fade of no duration and the
         // callback after it fall on that same last frame.
         auto* cycle = Sequence::create(FadeTo::create(0.25f, 50), FadeTo::create(0.25f, 150));
         return Sequence::create(Repeat::create(cycle, 8), FadeTo::create(0, 255), t.mark("end"));
     },
     "end@240", 240},
    {"CountdownOfFourSteps",
     [](ActionsTest& t) {
         // Each word takes 0.1 + 0.5 + 0.3 = 0.9 s, which is 54 frames, so the callbacks come at
         // multiples of 54.
         std::vector<FiniteTimeAction*> parts;
         for (const char* n : {"3", "2", "1", "go"}) {
             parts.push_back(FadeIn::create(0.1f));
             parts.push_back(wait(0.5f));
             parts.push_back(FadeOut::create(0.3f));
             parts.push_back(t.mark(n));
         }
         return Sequence::create(parts);
     },
     "3@54 2@108 1@162 go@216", 216},
    {"RepeatOfInstantsOnlyRunsAllOnFirstStep",
     [](ActionsTest& t) { return Repeat::create(Sequence::create(t.mark("a"), t.mark("b")), 3); },
     "a@1 b@1 a@1 b@1 a@1 b@1", 1},
    {"ZeroDurationIntervalsDoNotTakeAFrame",
     [](ActionsTest& t) {
         // None of the five parts has a duration, so both callbacks and the end share the first
         // step.
         return Sequence::create(FadeTo::create(0, 10), t.mark("a"), MoveBy::create(0, {5, 0}), wait(0),
                                 t.mark("b"));
     },
     "a@1 b@1", 1},
    {"SequenceInRepeatInSequence",
     [](ActionsTest& t) {
         // The two runs of 0.5 s end on frames 30 and 60. The callback after the repeat shares
         // frame 60 with the last b.
         auto* inner = Repeat::create(Sequence::create(wait(0.5f), t.mark("b")), 2);
         return Sequence::create(t.mark("a"), inner, t.mark("c"));
     },
     "a@1 b@30 b@60 c@60", 60},
    {"RepeatOfQuarterSeconds",
     [](ActionsTest& t) { return Repeat::create(Sequence::create(wait(0.25f), t.mark("a")), 4); },
     "a@15 a@30 a@45 a@60", 60},
    {"SpawnEndsWithItsLongestPart",
     [](ActionsTest& t) {
         // The first part ends after 0.5 s, but the spawn lasts as long as its 1 s part.
         return Spawn::create(Sequence::create(wait(0.5f), t.mark("a")),
                              Sequence::create(wait(1), t.mark("b")));
     },
     "a@30 b@60", 60},
    {"SpawnInsideSequence",
     [](ActionsTest& t) {
         // The plain delay of 0.5 s outlasts the inner sequence, so b waits for frame 30 although
         // a came on 15.
         return Sequence::create(Spawn::create(wait(0.5f), Sequence::create(wait(0.25f), t.mark("a"))),
                                 t.mark("b"));
     },
     "a@15 b@30", 30},
    {"SpeedDoublesTheRate",
     [](ActionsTest& t) { return Speed::create(Sequence::create(wait(1), t.mark("a")), 2); }, "a@30", 30},
    {"EasedSequenceFiresOnEasedTime",
     [](ActionsTest& t) {
         // sin(t * pi / 2) reaches 0.5 at t = 1/3.
         return EaseSineOut::create(Sequence::create(wait(0.5f), t.mark("a"), wait(0.5f), t.mark("b")));
     },
     "a@20 b@60", 60},
    {"TargetedActionKeepsTime",
     [](ActionsTest& t) {
         // The inner sequence acts on another node while this node runs it, and its 0.5 s still
         // holds back the callback that follows.
         Node* other = Node::create();
         t.scene->addChild(other);
         return Sequence::create(TargetedAction::create(other, Sequence::create(wait(0.5f), t.mark("a"))),
                                 t.mark("b"));
     },
     "a@30 b@30", 30},
    {"RepeatForeverNeverEnds",
     [](ActionsTest& t) { return RepeatForever::create(Sequence::create(wait(1), t.mark("a"))); },
     "a@60 a@120 a@180 a@240 a@300", -1},
    {"TrailingZeroDurationPartEndsWithTheDelay",
     [](ActionsTest& t) { return Sequence::create(wait(0.05f), TargetedAction::create(t.node, wait(0))); },
     "", 3},
    {"EmptySequenceEndsOnFirstStep",
     [](ActionsTest&) { return Sequence::create(std::vector<FiniteTimeAction*>{}); }, "", 1},
    {"RepeatZeroTimesDoesNothing", [](ActionsTest& t) { return Repeat::create(t.mark("a"), 0); }, "", 1},
    {"LongSequenceStaysExact",
     [](ActionsTest& t) {
         // Twenty delays of 0.1 s make 2 s, and two runs 4 s. 0.1 has no exact float value, so an
         // error that grew with each part could move a callback off frame 120 or 240.
         std::vector<FiniteTimeAction*> parts;
         for (int i = 0; i < 20; ++i) parts.push_back(wait(0.1f));
         parts.push_back(t.mark("a"));
         return Sequence::create(Repeat::create(Sequence::create(parts), 2), t.mark("b"));
     },
     "a@120 a@240 b@240", 240},
};

// googletest builds the test names from these, so a name in the table must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rules, ActionsTiming, ::testing::ValuesIn(kTimingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActionsTest, EndsFallOnTheSameStepsAtOtherFrameRates) {
    // Float frame times sum a little over or under the exact value depending on the rate.
    for (int fps : {30, 50, 60, 120, 144}) {
        const float dt = 1.f / static_cast<float>(fps);
        // The rates share one fixture, so the log and the frame count start over for each.
        events.clear();
        step = 0;
        node->runAction(Sequence::create(
            {Repeat::create(Sequence::create(FadeTo::create(0.25f, 50), FadeTo::create(0.25f, 150)), 2),
             mark("a"), wait(0.5f), mark("b"), wait(2), mark("c")}));
        // The sequence lasts 1 + 0.5 + 2 = 3.5 s, so 4 s of frames is enough to finish it and
        // still bounds the loop.
        for (int i = 0; i < 4 * fps && node->getNumberOfRunningActions() > 0; ++i) frames(1, dt);
        // At 30 fps this expects a@30 b@45 c@105. The rates listed are all even, so the integer
        // halves are exact.
        EXPECT_EQ(log(), "a@" + std::to_string(fps) + " b@" + std::to_string(fps * 3 / 2) + " c@" +
                             std::to_string(fps * 7 / 2))
            << fps << " fps";
    }
}

TEST_F(ActionsTest, CountdownChainedFromCallbacksKeepsItsRhythm) {
    // Each step runs the next from its callback: it gets its first step on the next frame.
    int remaining = 4;
    // The callbacks hold next and remaining by reference, so both must live until the last step
    // has run; the 400 frames below cover the 216 that are needed.
    std::function<void()> next = [&] {
        node->runAction(
            Sequence::create(FadeIn::create(0.1f), wait(0.5f), FadeOut::create(0.3f), CallFunc::create([&] {
                                 // The first callback comes on frame 54 and starts the next
                                 // sequence, whose first step is frame 55; 54 frames later it ends
                                 // on 108. The node has a new action by the time runToEnd looks,
                                 // so the search does not stop early.
                                 events.push_back(std::to_string(step));
                                 if (--remaining > 0) next();
                             })));
    };
    next();
    runToEnd(node, 400);
    EXPECT_EQ(log(), "54 108 162 216");
}

TEST_F(ActionsTest, RepeatForeverOfAnInstantRunsOncePerStep) {
    // The repeated action has no duration, so the loop must be held to one run per step; otherwise
    // a single frame would not finish.
    node->runAction(RepeatForever::create(mark("a")));
    frames(3);
    EXPECT_EQ(log(), "a@1 a@2 a@3");
}

TEST_F(ActionsTest, HugeFrameRunsEveryCallbackOfTheSpanOnceInOrder) {
    node->runAction(Sequence::create({mark("a"), wait(0.25f), mark("b"), wait(0.25f), mark("c"),
                                      Repeat::create(Sequence::create(wait(0.1f), mark("d")), 3), mark("e"),
                                      wait(5), mark("f")}));
    frames(1);
    // About 1.02 s have passed after this frame. b falls at 0.25 s, c at 0.5, the three d at 0.6,
    // 0.7 and 0.8, and e at 0.8; f is not due until 5.8 s.
    frames(1, 1.0f);
    EXPECT_EQ(log(), "a@1 b@2 c@2 d@2 d@2 d@2 e@2");
    frames(1, 10.f);
    EXPECT_EQ(log(), "a@1 b@2 c@2 d@2 d@2 d@2 e@2 f@3");
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, HugeFrameRunsCallbacksOfParallelPartsInTimeOrder) {
    auto* slow = Sequence::create(wait(0.9f), mark("a"));
    auto* fast = Repeat::create(Sequence::create(wait(0.1f), mark("b"), wait(0.4f), mark("c")), 2);
    auto* nested = Sequence::create(wait(0.3f), Spawn::create(Sequence::create(wait(0.4f), mark("d")),
                                                              Sequence::create(wait(0.1f), mark("e"))));
    // The whole spawn fits in one frame, so the step numbers are equal and the order of the
    // letters is what is tested. The last c falls on the spawn's end and must still come before
    // the callback after it.
    node->runAction(Sequence::create(Spawn::create(slow, fast, nested), mark("end")));
    frames(1, 2.f);
    // b 0.1, e 0.4, c 0.5, b 0.6, d 0.7, a 0.9, c 1.0 (ends at the same time as the spawn).
    EXPECT_EQ(log(), "b@1 e@1 c@1 b@1 d@1 a@1 c@1 end@1");
}

TEST_F(ActionsTest, HugeFrameCatchesUpRepeatForever) {
    node->runAction(RepeatForever::create(Sequence::create(wait(0.25f), mark("a"))));
    // Four runs of 0.25 s fit in 1.1 s. The 0.1 s left over counts towards the fifth run instead
    // of being dropped.
    frames(1, 1.1f);
    EXPECT_EQ(log(), "a@1 a@1 a@1 a@1");
    frames(9);  // 1.1 + 0.15 = 1.25
    EXPECT_EQ(log(), "a@1 a@1 a@1 a@1 a@10");
}

// --- callbacks that stop, restart or remove what runs them

TEST_F(ActionsTest, CallbackStoppingItsOwnSequenceEndsIt) {
    // The stop comes while the sequence is in the middle of a step, so b, due in that same step,
    // must not run. The 70 frames also go past the time at which c would have come.
    node->runAction(Sequence::create(mark("a"), CallFunc::create([&] { node->stopAllActions(); }), mark("b"),
                                     wait(1), mark("c")));
    frames(70);
    EXPECT_EQ(log(), "a@1");
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, CallbackStoppingTheOuterActionFromDeepInside) {
    auto* inner =
        Repeat::create(Sequence::create(wait(0.5f), mark("x"),
                                        CallFunc::create([&] { node->stopActionByTag(5); }), mark("y")),
                       3);
    // The callback sits four levels down: in a sequence, in a repeat, in a sequence, in this ease.
    // Stopping by the outer tag must halt each level, or y, more runs of x or the last callback
    // would appear. A rate of 1 leaves the time unbent, which puts x on frame 30.
    Action* outer = EaseIn::create(Sequence::create(inner, mark("after")), 1);
    outer->setTag(5);
    node->runAction(outer);
    frames(120);
    EXPECT_EQ(log(), "x@30");
}

TEST_F(ActionsTest, CallbackRestartingItsOwnSequenceStartsOverOnTheNextFrame) {
    bool restarted = false;
    Action* seq = nullptr;
    seq = Sequence::create(mark("a"), CallFunc::create([&] {
                               // The flag lets the second run pass through; without it the
                               // sequence would restart itself on each frame.
                               if (restarted) return;
                               restarted = true;
                               node->stopAction(seq);
                               // The same object is stopped and run again inside its own callback.
                               // The rest of the first run is dropped, so b is missing on frame 1;
                               // the second run begins on frame 2, and its 0.5 s end on frame 31.
                               node->runAction(seq);
                           }),
                           mark("b"), wait(0.5f), mark("c"));
    node->runAction(seq);
    frames(40);
    EXPECT_EQ(log(), "a@1 a@2 b@2 c@31");
}

// A node that reports its destruction.
class ProbeNode : public Node {
public:
    bool* destroyed = nullptr;
    ~ProbeNode() override {
        if (destroyed) *destroyed = true;
    }
};

TEST_F(ActionsTest, RemoveSelfMidSequenceStopsTheRestAndFreesTheNode) {
    bool destroyed = false;
    auto* probe = createNode<ProbeNode>();
    probe->destroyed = &destroyed;
    scene->addChild(probe);
    probe->runAction(Sequence::create(wait(0.5f), mark("a"), RemoveSelf::create(), mark("b")));
    // A second action on the same node shows that removal also ends actions outside the sequence
    // that asked for it.
    probe->runAction(Sequence::create(wait(1), mark("other")));
    frames(30);
    EXPECT_EQ(log(), "a@30");
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(scene->getChildrenCount(), 1u);  // only the fixture's node
    // This reaches frame 70, past frame 60 where the second action would have logged.
    frames(40);
    EXPECT_EQ(log(), "a@30");
}

TEST_F(ActionsTest, CallbackRemovingItsNodeFromTheSceneDoesNotFireTwice) {
    bool destroyed = false;
    auto* probe = createNode<ProbeNode>();
    probe->destroyed = &destroyed;
    scene->addChild(probe);
    probe->runAction(Repeat::create(Sequence::create(wait(0.1f), CallFunc::create([&, probe] {
                                                         events.push_back("x@" + std::to_string(step));
                                                         // This is the callback's last statement because it
                                                         // can drop the last reference to the node. The 30
                                                         // frames that follow cover the five runs the repeat
                                                         // would otherwise have made.
                                                         probe->removeFromParent();
                                                     })),
                                    5));
    frames(30);
    EXPECT_EQ(log(), "x@6");
    EXPECT_TRUE(destroyed);
}

TEST_F(ActionsTest, PausedNodeFreezesMidSequenceAndCallbackStillComesOnce) {
    node->runAction(Sequence::create(Blink::create(1, 3), mark("a")));
    frames(30);
    node->pause();
    frames(100);
    EXPECT_EQ(log(), "");
    node->resume();
    // Half of the 60 frames were used before the pause, and the 100 paused ones do not count. The
    // callback is due on 30 + 100 + 30 = 160, so 159 must still be silent.
    frames(29);
    EXPECT_EQ(log(), "");
    frames(1);
    EXPECT_EQ(log(), "a@160");
    frames(60);
    EXPECT_EQ(log(), "a@160");
}

TEST_F(ActionsTest, ClonesRunIndependently) {
    auto* proto = Sequence::create(wait(0.5f), mark("a"));
    RefPtr<Node> other = Node::create();
    scene->addChild(other);
    node->runAction(proto);
    // The clone is taken from an action that is already attached to a node, and must start on its
    // own node with its own time.
    other->runAction(proto->clone());
    frames(30);
    EXPECT_EQ(log(), "a@30 a@30");
}

TEST_F(ActionsTest, NullPartsAreLeftOut) {
    // A sequence can do without a missing part, so the null is skipped and two parts remain. A
    // repeat or an ease with nothing inside has nothing to run, so create returns null.
    Sequence* s = Sequence::create(mark("a"), nullptr, mark("b"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getPartCount(), 2u);
    EXPECT_EQ(Repeat::create(nullptr, 3), nullptr);
    EXPECT_EQ(EaseIn::create(nullptr, 2), nullptr);
    node->runAction(s);
    frames(1);
    EXPECT_EQ(log(), "a@1 b@1");
}

// --- what the property actions do to the node

TEST_F(ActionsTest, FadeToInterpolatesFromTheOpacityAtStart) {
    node->setOpacity(100);
    node->runAction(FadeTo::create(1, 200));
    // Half way from 100 to 200 is 150. The tolerance of 1 allows for rounding to a whole opacity.
    frames(30);
    EXPECT_NEAR(node->getOpacity(), 150, 1);
    frames(30);
    EXPECT_EQ(node->getOpacity(), 200);
    node->runAction(FadeOut::create(0.5f));
    frames(30);
    EXPECT_EQ(node->getOpacity(), 0);
    // The reverse of a fade out fades in, so the second half leaves the node at 255; without the
    // reverse it would end at 0.
    node->runAction(Sequence::create(FadeIn::create(0.5f), FadeOut::create(0.5f)->reverse()));
    frames(15);
    EXPECT_NEAR(node->getOpacity(), 128, 1);
    frames(45);
    EXPECT_EQ(node->getOpacity(), 255);
}

TEST_F(ActionsTest, RepeatedFadeReadsTheNodeAgainEachRun) {
    // A blink between two opacities: each FadeTo starts from where the last one left the node.
    node->runAction(
        Repeat::create(Sequence::create(FadeTo::create(0.25f, 50), FadeTo::create(0.25f, 150)), 2));
    frames(15);
    EXPECT_EQ(node->getOpacity(), 50);
    // These are 8 of the second fade's 15 frames: 50 + 100 * 8 / 15 is about 103.3, which holds if
    // that fade starts from the 50 the first one left.
    frames(8);
    EXPECT_NEAR(node->getOpacity(), 50 + 100 * 8 / 15.f, 1);
    frames(7);
    EXPECT_EQ(node->getOpacity(), 150);
    frames(15);
    EXPECT_EQ(node->getOpacity(), 50);
}

TEST_F(ActionsTest, MovesLandExactlyAndMoveByAddsUp) {
    node->setPosition(10, 20);
    node->runAction(MoveBy::create(1, {100, 0}));
    // Two moves run on the node at once and both must count: after 30 frames x is 10 + 50 and y is
    // 20 + 50.
    node->runAction(MoveBy::create(0.5f, {0, 50}));
    frames(30);
    EXPECT_NEAR(node->getPositionX(), 60, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 70, 1e-3);
    frames(30);
    EXPECT_NEAR(node->getPositionX(), 110, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 70, 1e-3);

    // Neither coordinate has an exact float value, so the exact comparison below would catch an
    // end reached by adding up small steps.
    node->runAction(MoveTo::create(1, {0.3f, -7.1f}));
    frames(60);
    EXPECT_EQ(node->getPosition(), Vec2(0.3f, -7.1f));
}

TEST_F(ActionsTest, MoveByKeepsMovesMadeByOthers) {
    node->runAction(MoveBy::create(1, {100, 0}));
    frames(30);
    // The move has to add its share of each frame to the current position. If it set a position
    // worked out from its start, y would jump back to 0.
    node->setPositionY(40);  // the game moves the node meanwhile
    frames(30);
    EXPECT_NEAR(node->getPositionX(), 100, 1e-3);
    EXPECT_EQ(node->getPositionY(), 40);
}

TEST_F(ActionsTest, ScalesAndTheirReverse) {
    node->setScale(2);
    // ScaleBy multiplies the scale the node has: 2 * 3 = 6 and 2 * 0.5 = 1. Half way through the
    // ScaleTo, the values are (6 + 4) / 2 = 5 and (1 + 4) / 2 = 2.5.
    node->runAction(Sequence::create(ScaleBy::create(0.5f, 3, 0.5f), ScaleTo::create(0.5f, 4)));
    frames(30);
    EXPECT_FLOAT_EQ(node->getScaleX(), 6);
    EXPECT_FLOAT_EQ(node->getScaleY(), 1);
    frames(15);
    EXPECT_FLOAT_EQ(node->getScaleX(), 5);
    EXPECT_FLOAT_EQ(node->getScaleY(), 2.5f);
    frames(15);
    EXPECT_EQ(node->getScaleX(), 4);
    EXPECT_EQ(node->getScaleY(), 4);

    auto* by = ScaleBy::create(0.5f, 2);
    node->runAction(Sequence::create(by, by->reverse()));
    frames(60);
    EXPECT_FLOAT_EQ(node->getScaleX(), 4);
    // A factor of 0 cannot be undone by another factor, so there is no reverse.
    EXPECT_EQ(ScaleBy::create(1, 0)->reverse(), nullptr);
}

TEST_F(ActionsTest, RotateToGoesStraightWithoutWrapping) {
    struct {
        // half is the plain mean of the two angles: 350 to 10 passes through 180 and does not take
        // the short way over 360.
        float from, to, half;
    } cases[] = {{350, 10, 180}, {0, 720, 360}, {90, -90, 0}, {10, 10, 10}};
    for (const auto& c : cases) {
        node->setRotation(c.from);
        node->runAction(RotateTo::create(1, c.to));
        frames(30);
        EXPECT_NEAR(node->getRotation(), c.half, 1e-3) << c.from << " -> " << c.to;
        frames(30);
        EXPECT_EQ(node->getRotation(), c.to);
    }
    node->setRotation(0);
    node->runAction(RotateBy::create(0.7f, 360));  // the dying spin
    const int start = step;
    // The cases above have already used frames, so they are subtracted; 0.7 s at 60 frames a
    // second is 42.
    EXPECT_EQ(runToEnd(node) - start, 42);
    EXPECT_EQ(node->getRotation(), 360);
}

TEST_F(ActionsTest, RotateByEndsOnItsStepAndReverses) {
    node->runAction(Sequence::create(RotateBy::create(0.5f, 90), RotateBy::create(0.5f, 90)->reverse()));
    EXPECT_EQ(runToEnd(node), 60);
    EXPECT_EQ(node->getRotation(), 0);
}

TEST_F(ActionsTest, BezierFollowsTheCurveAndLandsOnItsEnd) {
    const Vec2 from{10, 10}, to{200, 300};
    node->setPosition(from);
    // The game's capsule flight: leaves horizontally, arrives vertically.
    node->runAction(BezierTo::create(1, BezierPath{{to.x, from.y}, to, to}));
    frames(30);
    const Vec2 mid = bezierPoint(from, {to.x, from.y}, to, to, 0.5f);
    EXPECT_NEAR(node->getPositionX(), mid.x, 0.05);
    EXPECT_NEAR(node->getPositionY(), mid.y, 0.05);
    // At the middle of a cubic curve the four points weigh 1, 3, 3 and 1 eighths. For x that is
    // (10 + 600 + 600 + 200) / 8 = 176.25.
    EXPECT_NEAR(mid.x, (from.x + 3 * to.x + 3 * to.x + to.x) / 8, 1e-3);
    frames(30);
    EXPECT_EQ(node->getPosition(), to);

    // The points of BezierBy are offsets from where the node starts, so the curve ends 50 to the
    // right at the same height.
    auto* by = BezierBy::create(0.5f, BezierPath{{0, 50}, {50, 50}, {50, 0}});
    node->runAction(Sequence::create(by, by->reverse()));
    frames(30);
    EXPECT_NEAR(node->getPositionX(), to.x + 50, 1e-3);
    EXPECT_NEAR(node->getPositionY(), to.y, 1e-3);
    frames(15);  // half way back: the top of the arch
    EXPECT_NEAR(node->getPositionX(), to.x + 25, 1e-2);
    // By the same weights, the middle of the arch is (0 + 150 + 50) / 8 = 25 across and (150 +
    // 150) / 8 = 37.5 up.
    EXPECT_NEAR(node->getPositionY(), to.y + 37.5f, 1e-2);
    frames(15);
    EXPECT_NEAR(node->getPositionX(), to.x, 1e-3);
    EXPECT_NEAR(node->getPositionY(), to.y, 1e-3);
}

TEST_F(ActionsTest, BlinkHidesThenShowsEachBlinkAndRestoresVisibility) {
    node->runAction(Blink::create(1, 3));  // a blink every 20 frames: 10 hidden, 10 shown
    std::string seen;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        seen += node->isVisible() ? '#' : '.';
    }
    // Frame 10 lands exactly on the first switch and already shows the node, so the first hidden
    // stretch has 9 frames and the later ones 10. Frame 60 ends the action and adds the last mark.
    EXPECT_EQ(seen, std::string(9, '.') + std::string(10, '#') + std::string(10, '.') + std::string(10, '#') +
                        std::string(10, '.') + std::string(10, '#') + "#");
    EXPECT_TRUE(node->isVisible());

    node->setVisible(false);
    node->runAction(Blink::create(1, 2));
    // Two blinks in 1 s take 30 frames each, 15 hidden and 15 shown, so frame 20 falls in a shown
    // half although the node was hidden to begin with.
    frames(20);
    EXPECT_TRUE(node->isVisible());
    node->stopAllActions();
    EXPECT_FALSE(node->isVisible());  // stopped early: back as it was
}

TEST_F(ActionsTest, VisibilityInstants) {
    node->runAction(Sequence::create(Hide::create(), mark("a")));
    frames(1);
    EXPECT_FALSE(node->isVisible());
    // The reversed Hide shows the node and the two toggles cancel out, which leaves it visible
    // after the first frame. The reversed Show hides it when the 0.5 s end, on frame 30.
    node->runAction(Sequence::create(Hide::create()->reverse(), ToggleVisibility::create(),
                                     ToggleVisibility::create(), wait(0.5f), Show::create()->reverse()));
    frames(1);
    EXPECT_TRUE(node->isVisible());
    frames(29);
    EXPECT_FALSE(node->isVisible());
}

TEST_F(ActionsTest, SequenceAndSpawnReverse) {
    node->setPosition(0, 0);
    auto* seq = Sequence::create(MoveBy::create(0.5f, {10, 0}), mark("m"), MoveBy::create(0.5f, {0, 10}));
    node->runAction(Sequence::create(seq, seq->reverse()));
    // The reverse plays the parts backwards: the y move is undone in frames 61 to 90, the callback
    // runs a second time on 90, and the x move is undone last. That is why x is still 10 here.
    frames(90);
    EXPECT_NEAR(node->getPositionX(), 10, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 0, 1e-3);
    frames(30);
    EXPECT_NEAR(node->getPositionX(), 0, 1e-3);
    EXPECT_EQ(log(), "m@30 m@90");
    // FadeTo has no reverse, and one such part leaves the whole sequence without one.
    EXPECT_EQ(Sequence::create(FadeTo::create(1, 0), wait(1))->reverse(), nullptr);

    // Reversed, the shorter part of a spawn waits until the end comes near.
    auto* spawn = Spawn::create(MoveBy::create(0.5f, {20, 0}), wait(1));
    node->runAction(spawn->reverse());
    frames(30);
    EXPECT_NEAR(node->getPositionX(), 0, 1e-3);
    frames(30);
    EXPECT_NEAR(node->getPositionX(), -20, 1e-3);
}

TEST_F(ActionsTest, EasedMoveBendsTheMiddleButNotTheEnds) {
    struct {
        std::function<ActionInterval*(ActionInterval*)> ease;
        // The x of a move from 0 to 100 after half its time, so 100 times the curve's value at
        // 0.5. EaseIn with rate 2 gives 0.5 squared, or 25; EaseOut takes the square root, about
        // 70.71; the quadratic out curve gives 1 - 0.25, or 75.
        float atHalf;
    } cases[] = {
        {[](ActionInterval* a) { return EaseIn::create(a, 2); }, 25},
        {[](ActionInterval* a) { return EaseOut::create(a, 2); }, 70.7107f},
        {[](ActionInterval* a) { return EaseInOut::create(a, 3); }, 50},
        {[](ActionInterval* a) { return EaseQuadOut::create(a); }, 75},
        {[](ActionInterval* a) { return EaseBackOut::create(a); }, 100 * easeValue(EaseType::BackOut, 0.5f)},
        {[](ActionInterval* a) { return ActionEase::create(a, EaseType::CubicIn); }, 12.5f},
    };
    for (const auto& c : cases) {
        node->setPosition(0, 0);
        node->runAction(c.ease(MoveTo::create(1, {100, 0})));
        frames(30);
        EXPECT_NEAR(node->getPositionX(), c.atHalf, 0.01f);
        // An ease bends the progress but not the duration, so the action must still be running on
        // frame 59 and end on 60.
        frames(29);
        EXPECT_NE(node->getNumberOfRunningActions(), 0u);
        frames(1);
        EXPECT_EQ(node->getPositionX(), 100);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionsTest, EaseReverseUndoesTheMove) {
    auto* go = EaseBounceOut::create(MoveBy::create(0.5f, {0, 100}));
    // The reverse has to swap the curve as well as the move: going back with BounceIn retraces the
    // path that BounceOut took.
    ActionEase* back = go->reverse();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getEaseType(), EaseType::BounceIn);
    node->runAction(Sequence::create(go, back));
    frames(60);
    EXPECT_NEAR(node->getPositionY(), 0, 1e-3);
}

TEST_F(ActionsTest, SpeedScalesTime) {
    auto* speed = Speed::create(Sequence::create(wait(1), mark("a")), 0.5f);
    node->runAction(speed);
    frames(60);
    // At half speed, 60 frames use up 0.5 s of the delay. The next 100 frames at speed 0 use
    // nothing, and the other 0.5 s at speed 1 takes 30 more: 60 + 100 + 30 = 190.
    speed->setSpeed(0);
    frames(100);
    EXPECT_EQ(log(), "");
    speed->setSpeed(1);
    EXPECT_EQ(runToEnd(node), 190);
    EXPECT_EQ(log(), "a@190");
}

// --- clones and reverses, over every kind of action

struct NodeState {
    Vec2 position;
    float scaleX, scaleY, rotation;
    int opacity;
    bool visible;
};

// Takes the properties that the two recipe tests compare. An action that changes something else
// needs it added here and in expectSameState, or a difference would go unseen.
NodeState stateOf(const Node* n) {
    return {n->getPosition(), n->getScaleX(),  n->getScaleY(),
            n->getRotation(), n->getOpacity(), n->isVisible()};
}

void expectSameState(const NodeState& a, const NodeState& b, const std::string& what) {
    EXPECT_NEAR(a.position.x, b.position.x, 1e-2f) << what;
    EXPECT_NEAR(a.position.y, b.position.y, 1e-2f) << what;
    EXPECT_NEAR(a.scaleX, b.scaleX, 1e-4f) << what;
    EXPECT_NEAR(a.scaleY, b.scaleY, 1e-4f) << what;
    EXPECT_NEAR(a.rotation, b.rotation, 1e-2f) << what;
    // Opacity may differ by 1 through rounding, while visibility has no tolerance.
    EXPECT_NEAR(a.opacity, b.opacity, 1) << what;
    EXPECT_EQ(a.visible, b.visible) << what;
}

// make builds a new action on each call, so one recipe can serve several nodes and tests. The
// reverse test picks recipes by this name: one that is renamed here and not there is silently
// skipped.
struct Recipe {
    const char* name;
    std::function<Action*()> make;
};

const Recipe kRecipes[] = {
    {"FadeTo", [] { return FadeTo::create(0.5f, 30); }},
    {"FadeIn", [] { return FadeIn::create(0.5f); }},
    {"MoveBy",
     [] {
         return MoveBy::create(0.5f, {30, -20});
     }},
    {"MoveTo",
     [] {
         return MoveTo::create(0.5f, {30, -20});
     }},
    {"ScaleTo", [] { return ScaleTo::create(0.5f, 2, 3); }},
    {"ScaleBy", [] { return ScaleBy::create(0.5f, 2, 0.5f); }},
    {"RotateBy", [] { return RotateBy::create(0.5f, -45); }},
    {"RotateTo", [] { return RotateTo::create(0.5f, 200); }},
    {"BezierBy",
     [] {
         return BezierBy::create(0.5f, BezierPath{{0, 40}, {40, 40}, {40, 0}});
     }},
    {"BezierTo",
     [] {
         return BezierTo::create(0.5f, BezierPath{{0, 40}, {40, 40}, {40, 0}});
     }},
    {"Blink", [] { return Blink::create(0.5f, 4); }},
    {"Sequence",
     [] {
         return Sequence::create(MoveBy::create(0.2f, {10, 0}), Hide::create(), RotateBy::create(0.3f, 30));
     }},
    {"Spawn",
     [] {
         return Spawn::create(MoveBy::create(0.2f, {10, 0}), ScaleBy::create(0.5f, 2));
     }},
    {"Repeat",
     [] {
         return Repeat::create(Sequence::create(MoveBy::create(0.1f, {5, 5}), ToggleVisibility::create()), 3);
     }},
    {"RepeatForever", [] { return RepeatForever::create(RotateBy::create(0.2f, 90)); }},
    {"EaseElasticOut",
     [] {
         return EaseElasticOut::create(MoveBy::create(0.5f, {0, 40}));
     }},
    {"EaseInOut", [] { return EaseInOut::create(ScaleBy::create(0.5f, 3), 3); }},
    {"Speed",
     [] {
         return Speed::create(MoveBy::create(0.5f, {40, 0}), 1.5f);
     }},
};

TEST_F(ActionsTest, ClonesBehaveLikeTheOriginal) {
    for (const Recipe& r : kRecipes) {
        RefPtr<Node> a = Node::create(), b = Node::create();
        scene->addChild(a);
        scene->addChild(b);
        Action* original = r.make();
        a->runAction(original);
        // The clone is made when the original is already attached but has not stepped, and both
        // nodes then get the same frames.
        b->runAction(original->clone());
        // Apart from RepeatForever, the recipes end within 30 frames, so 40 also compare what is
        // left on the nodes afterwards.
        for (int i = 0; i < 40; ++i) {
            frames(1);
            expectSameState(stateOf(a), stateOf(b), std::string(r.name) + " frame " + std::to_string(i + 1));
        }
        a->removeFromParent();
        b->removeFromParent();
    }
}

TEST_F(ActionsTest, ActionThenItsReverseComesBackToTheStart) {
    // Left out are actions that go to a fixed target, whose starting value the reverse could not
    // know, and RepeatForever, which runToEnd could not finish.
    const char* invertible[] = {"MoveBy", "ScaleBy", "RotateBy",       "BezierBy",  "Blink", "Sequence",
                                "Spawn",  "Repeat",  "EaseElasticOut", "EaseInOut", "Speed"};
    for (const Recipe& r : kRecipes) {
        if (std::find_if(std::begin(invertible), std::end(invertible),
                         [&](const char* n) { return std::string(n) == r.name; }) == std::end(invertible))
            continue;
        RefPtr<Node> n = Node::create();
        scene->addChild(n);
        // A position other than the origin, so that a reverse that went to zero instead of back to
        // the start would show.
        n->setPosition(5, 6);
        const NodeState before = stateOf(n);
        Action* a = r.make();
        RefPtr<Action> back = a->reverse();  // kept: it waits frames before it runs
        ASSERT_NE(back, nullptr) << r.name;
        n->runAction(a);
        runToEnd(n);
        n->runAction(back);
        runToEnd(n);
        expectSameState(stateOf(n), before, r.name);
        n->removeFromParent();
    }
    EXPECT_EQ(FadeTo::create(1, 0)->reverse(), nullptr);
    EXPECT_EQ(MoveTo::create(1, {1, 1})->reverse(), nullptr);
}

// --- the curves themselves

TEST(EaseValue, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Counts through the enum by number and relies on BounceInOut being its last value; a curve
    // added after it would not be tested.
    for (int i = 0; i <= static_cast<int>(EaseType::BounceInOut); ++i) {
        auto type = static_cast<EaseType>(i);
        EXPECT_EQ(easeValue(type, 0), 0.f) << easeTypeName(type);
        EXPECT_EQ(easeValue(type, 1), 1.f) << easeTypeName(type);
        // Times outside 0 to 1 are held to the ends, which covers a frame that runs past the end
        // of an action.
        EXPECT_EQ(easeValue(type, -0.5f), 0.f) << easeTypeName(type);
        EXPECT_EQ(easeValue(type, 2), 1.f) << easeTypeName(type);
        // Just inside the ends the value must be close to 0 or 1, so a curve that reaches its end
        // by a jump would fail.
        EXPECT_NEAR(easeValue(type, 1e-4f), 0, 0.05) << easeTypeName(type);
        EXPECT_NEAR(easeValue(type, 1 - 1e-4f), 1, 0.05) << easeTypeName(type);
        EaseType parsed = EaseType::Linear;
        EXPECT_TRUE(easeTypeFromName(easeTypeName(type), &parsed));
        EXPECT_EQ(parsed, type);
    }
    EaseType untouched = EaseType::QuadIn;
    // An unknown name must leave the output as it was, so the caller's default survives.
    EXPECT_FALSE(easeTypeFromName("wobble", &untouched));
    EXPECT_EQ(untouched, EaseType::QuadIn);
}

TEST(EaseValue, KnownPoints) {
    struct {
        EaseType type;
        // For In, Out and InOut the rate is an exponent: In gives 0.5 squared = 0.25, Out gives
        // the square root of 0.25 = 0.5, and InOut at 0.25 gives half of 0.5 squared = 0.125. For
        // ElasticOut it is the period.
        float t, rate, expected;
    } cases[] = {
        {EaseType::Linear, 0.3f, 0, 0.3f},
        {EaseType::In, 0.5f, 2, 0.25f},
        {EaseType::In, 0.5f, 3, 0.125f},
        {EaseType::Out, 0.25f, 2, 0.5f},
        {EaseType::InOut, 0.25f, 2, 0.125f},
        {EaseType::InOut, 0.75f, 2, 0.875f},
        {EaseType::In, 0.4f, 0, 0.4f},  // no rate: linear
        {EaseType::SineIn, 0.5f, 0, 1 - 0.70710678f},
        {EaseType::SineOut, 0.5f, 0, 0.70710678f},
        {EaseType::SineInOut, 0.25f, 0, 0.14644661f},
        {EaseType::QuadIn, 0.5f, 0, 0.25f},
        {EaseType::QuadOut, 0.5f, 0, 0.75f},
        {EaseType::QuadInOut, 0.25f, 0, 0.125f},
        {EaseType::CubicIn, 0.5f, 0, 0.125f},
        {EaseType::CubicOut, 0.5f, 0, 0.875f},
        {EaseType::CubicInOut, 0.25f, 0, 0.0625f},
        {EaseType::BackIn, 0.5f, 0, -0.0876975f},
        {EaseType::BackOut, 0.5f, 0, 1.0876975f},
        {EaseType::BounceOut, 1 / 2.75f, 0, 1},
        {EaseType::BounceOut, 0.5f, 0, 0.765625f},
        {EaseType::ElasticOut, 0.075f, 0.3f, 1},  // the first crossing of 1: a quarter period in
        {EaseType::InOut, 0.5f, 2, 0.5f},
        {EaseType::ExpoOut, 0.5f, 0, 1 - 1 / 32.f},
        {EaseType::CircOut, 0.5f, 0, 0.8660254f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(easeValue(c.type, c.t, c.rate), c.expected, 1e-5)
            << easeTypeName(c.type) << " at " << c.t;
    // Overshooting curves do leave [0, 1].
    float maxBack = 0, maxElastic = 0;
    for (float t = 0; t <= 1; t += 0.01f) {
        maxBack = std::max(maxBack, easeValue(EaseType::BackOut, t));
        maxElastic = std::max(maxElastic, easeValue(EaseType::ElasticOut, t, 0.3f));
    }
    EXPECT_GT(maxBack, 1.05f);
    EXPECT_GT(maxElastic, 1.2f);
}

TEST(EaseValue, ReverseCurvesAreMirrorImages) {
    for (int i = static_cast<int>(EaseType::SineIn); i <= static_cast<int>(EaseType::BounceInOut); ++i) {
        auto type = static_cast<EaseType>(i);
        EaseType rev = reverseEaseType(type);
        EXPECT_EQ(reverseEaseType(rev), type);
        // The reverse curve at t must equal 1 minus the curve at 1 - t. For QuadOut at 0.1 that is
        // 1 - 0.81 = 0.19.
        for (float t : {0.1f, 0.35f, 0.5f, 0.8f})
            EXPECT_NEAR(easeValue(rev, t, 0.3f), 1 - easeValue(type, 1 - t, 0.3f), 1e-5)
                << easeTypeName(type) << " at " << t;
    }
    // Checked apart because the mirror rule does not hold for the power curves: at 0.25 with rate
    // 2, Out gives 0.5, while mirroring In gives 1 - 0.75 squared = 0.4375.
    EXPECT_EQ(reverseEaseType(EaseType::In), EaseType::Out);
}

// Nodes skip the action list while they have no action; one whose actions were stopped runs,
// pauses and resumes new ones as before, and any node still stops an action it is handed.
TEST_F(ActionsTest, NodesBetweenActionsRunPauseAndStopThemAsBefore) {
    node->runAction(MoveBy::create(1.f, {10.f, 0.f}));
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    node->pause();
    // The node has no action when it is paused, so the pause must be remembered and applied to the
    // action added now.
    node->runAction(MoveBy::create(1.f, {60.f, 0.f}));
    frames(10);
    EXPECT_EQ(node->getPositionX(), 0.f) << "a paused node's new action waits";
    node->resume();
    frames(10);
    EXPECT_GT(node->getPositionX(), 0.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);

    Node* other = Node::create();
    scene->addChild(other);
    Node* idle = Node::create();
    scene->addChild(idle);
    Action* move = other->runAction(MoveBy::create(1.f, {10.f, 0.f}));
    // The idle node runs nothing itself, but a shortcut for such nodes must not swallow the call:
    // the action it is handed belongs to another node and must still stop.
    idle->stopAction(move);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u) << "stopped through a node that runs none";
    EXPECT_EQ(idle->getActionByTag(Action::kInvalidTag), nullptr);

    // Ended on its own: nothing left to count or stop.
    runToEnd(node);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    node->stopAllActions();
    node->runAction(MoveBy::create(0.5f, {0.f, 30.f}));
    // runToEnd returns -1 for an action that is still running, so a positive number means this one
    // ended.
    EXPECT_GT(runToEnd(node), 0);
    EXPECT_FLOAT_EQ(node->getPositionY(), 30.f);
}

}  // namespace
