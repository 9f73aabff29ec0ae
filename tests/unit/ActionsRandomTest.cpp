// Random trees of compounds and callbacks: however the time is cut into frames (fine steps, 1/60 s
// frames, huge stalls), every callback runs exactly as often as the tree says, in the same order.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/nodes/Node.h"

using namespace eng;

namespace {

// Grows a random action tree from a seed and works out how many callbacks one run of it makes. The
// same seed and depth give the same tree with the same callback ids, so trees that record into
// different vectors can be compared element by element.
class TreeBuilder {
public:
    TreeBuilder(unsigned seed, std::vector<int>* out) : mRandom(seed), mOut(out) {}

    // Builds a random action; `count` receives how many callbacks one run of it makes.
    FiniteTimeAction* build(int depth, long* count) {
        std::string ignored;
        return build(depth, count, &ignored);
    }
    // The same, writing what it built (for failure messages).
    FiniteTimeAction* build(int depth, long* count, std::string* text) {
        // At depth 0 the draw is limited to the two leaves, a delay and a callback, which ends the
        // recursion.
        const int kind = pick(depth > 0 ? 6 : 2);
        switch (kind) {
            case 0: {
                *count = 0;
                // The text gives hundredths of a second: a draw of 3 makes a delay of 0.15 s,
                // written D15.
                const int twentieths = pick(5);  // 0 to 0.2 s
                *text += "D" + std::to_string(twentieths * 5);
                return DelayTime::create(0.05f * static_cast<float>(twentieths));
            }
            case 1: {
                *count = 1;
                const int id = mNextId++;
                *text += "C" + std::to_string(id);
                // The lambda copies the pointer and the id instead of capturing this, because the
                // test uses temporary builders that are gone before the callbacks run.
                std::vector<int>* out = mOut;
                return CallFunc::create([out, id] { out->push_back(id); });
            }
            case 2:
            case 3: {
                std::vector<FiniteTimeAction*> parts;
                *count = 0;
                *text += kind == 2 ? "Seq(" : "Spawn(";
                for (int i = 0, n = 1 + pick(4); i < n; ++i) {
                    long c = 0;
                    if (i) *text += " ";
                    parts.push_back(build(depth - 1, &c, text));
                    *count += c;
                }
                *text += ")";
                if (kind == 2) return Sequence::create(parts);
                return Spawn::create(parts);
            }
            case 4: {
                // With 0 times the count is 0, though building the inner tree has still used up
                // ids.
                const unsigned times = static_cast<unsigned>(pick(4));  // 0 to 3
                long c = 0;
                *text += "Rep" + std::to_string(times) + "(";
                FiniteTimeAction* inner = build(depth - 1, &c, text);
                *text += ")";
                *count = c * times;
                return Repeat::create(inner, times);
            }
            default: {
                long c = 0;
                *text += "Ease(";
                // The added delay gives the eased sequence a duration above zero even when the
                // random part has none.
                ActionInterval* inner =
                    Sequence::create(build(depth - 1, &c, text), DelayTime::create(0.05f));
                *text += " D5)";
                *count = c;
                return ActionEase::create(inner, EaseType::Linear);
            }
        }
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(mRandom); }
    std::mt19937 mRandom;
    std::vector<int>* mOut;
    int mNextId = 0;
};

class ActionsRandom : public ::testing::Test {
protected:
    void SetUp() override {
        auto& d = Director::instance();
        d.getActionManager()->removeAllActions();
        scene = Scene::create();
        if (d.getRunningScene())
            d.replaceScene(scene);
        else
            d.runWithScene(scene);
        d.drawFrame(0);
    }
    void TearDown() override { Director::instance().getActionManager()->removeAllActions(); }

    // Runs `action` on a fresh node with frames from `nextDt` until it ends; returns the frames.
    int run(Action* action, const std::function<float()>& nextDt) {
        RefPtr<Node> node = Node::create();
        scene->addChild(node);
        node->runAction(action);
        int n = 0;
        // The frame limit keeps a tree that does not end from hanging the test.
        while (node->getNumberOfRunningActions() > 0 && n < 100000) {
            Director::instance().drawFrame(nextDt());
            ++n;
        }
        node->removeFromParent();
        return n;
    }

    RefPtr<Scene> scene;
};

TEST_F(ActionsRandom, EveryFrameCuttingRunsTheSameCallbacksInTheSameOrder) {
    // This generator runs on across the seeds, so the stalls given to one seed depend on the seeds
    // before it. To repeat a failure, start the loop from 1 again.
    std::mt19937 dtRandom(7);
    for (unsigned seed = 1; seed <= 1000; ++seed) {
        std::vector<int> fine, frames;
        long expected = 0;
        std::string text;
        RefPtr<FiniteTimeAction> tree = TreeBuilder(seed, &fine).build(4, &expected, &text);
        // The run in steps of 1/600 s is the reference: its callbacks are checked against the
        // predicted count, and the coarser runs are then compared with its order.
        run(tree, [] { return 1.f / 600; });
        ASSERT_EQ(static_cast<long>(fine.size()), expected) << "seed " << seed;

        // The same tree (built again from the seed) recording elsewhere.
        long unused = 0;
        RefPtr<FiniteTimeAction> again = TreeBuilder(seed, &frames).build(4, &unused);
        const int frameCount = run(again, [] { return 1.f / 60; });
        EXPECT_EQ(frames, fine) << "seed " << seed << " at 1/60 s: " << text;
        const double duration = CompoundAction::durationOf(tree);
        // The duration is rounded up to whole frames, with at least one for a tree that takes no
        // time. A product such as 30.00001 must still give 30 frames, which is what the 1e-3 is
        // for.
        EXPECT_EQ(frameCount, std::max(1, static_cast<int>(std::ceil(duration * 60 - 1e-3))))
            << "seed " << seed;

        // Stalls of any length, and stalls that land exactly on the tree's event times.
        std::uniform_real_distribution<float> dt(0.f, 0.7f);
        // The second cutting gives multiples of 0.05 s, the unit of the tree's delays: a draw of
        // 0.3 becomes 4 units, or 0.2 s. Both cuttings can give frames of no length or close to
        // it.
        const std::function<float()> cuttings[] = {
            [&] { return dt(dtRandom); },
            [&] { return 0.05f * static_cast<float>(static_cast<int>(dt(dtRandom) * 15)); },
        };
        for (const auto& cutting : cuttings) {
            std::vector<int> stalls;
            RefPtr<FiniteTimeAction> stalled = TreeBuilder(seed, &stalls).build(4, &unused);
            run(stalled, cutting);
            EXPECT_EQ(stalls, fine) << "seed " << seed << " with stalls: " << text;
        }
    }
}

}  // namespace
