// The tutorial played in the world with the player's input only: every step reached and ended by its
// gesture, the world held still while a step waits, the closing dialog, the tutorial marked played
// and the run going on as a normal one. Hosted by a bare screen (GameScreenTutorialTest plays it on
// the game screen).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "autoplay/TutorialAutoplay.h"
#include "engine/core/Director.h"
#include "progression/GameManager.h"
#include "progression/TutorialManager.h"
#include "progression/UserGameData.h"
#include "tests/support/HeadlessGame.h"
#include "world/GameMap.h"
#include "world/GameWorld.h"
#include "world/MapLine.h"
#include "world/Player.h"
#include "world/StateLogic.h"
#include "world/TutorialLayer.h"

namespace {

// The least a screen does to host the world, counting what the world asks of its tutorial look.
class TutorialHost : public eng::Scene, public GameWorldUI {
public:
    void onEnter() override {
        eng::Scene::onEnter();
        GameWorld* world = GameWorld::instance();
        if (world->getParent()) world->removeFromParentAndCleanup(false);
        addChild(world);
        world->setGameUILayer(this);
        world->start();
    }
    void onExit() override {
        GameWorld* world = GameWorld::instance();
        world->stop();
        world->setGameUILayer(nullptr);
        world->removeFromParentAndCleanup(false);
        eng::Scene::onExit();
    }
    eng::Node* getUINode() override { return this; }
    void setTutorialUI(bool on) override { tutorialUI.push_back(on); }
    std::vector<bool> tutorialUI;
};

class TutorialRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.booted());
        ASSERT_TRUE(GameManager::instance()->shouldShowTutorial());
        host = eng::createNode<TutorialHost>();
        ASSERT_NE(host, nullptr);
        eng::Director::instance().replaceScene(host);
        world = GameWorld::instance();
        game.step(3);
        world->resetState();
        world->changeState(GameWorld::State::Tutorial);
        ASSERT_EQ(world->getState(), GameWorld::State::Tutorial);
        ASSERT_NE(layer(), nullptr);
    }

    TutorialLayer* layer() const {
        auto* state = static_cast<StateLogicTutorial*>(world->getStateLogic(GameWorld::State::Tutorial));
        return state->getTutorialLayer();
    }
    // Steps until step `index` waits for the player; false when it never does.
    bool waitForStep(int index, int maxFrames = 1200) {
        return game.platform().stepUntil(
                   [&] {
                       return layer() && layer()->getCurrentStep() == index && layer()->isWaitForPlayer();
                   },
                   maxFrames) ||
               (ADD_FAILURE() << "step " << index << " never waited; at step "
                              << (layer() ? layer()->getCurrentStep() : -1) << " state "
                              << (layer() ? int(layer()->getTutorialStep()->getState()) : -1) << ", dog y "
                              << (world->getPlayer() ? world->getPlayer()->getPositionY() : -1.f),
                false);
    }
    float screenY(float mapY) const { return mapY - world->getCameraY(); }
    // The slanted lines on the map (the tutorial map has horizontal lines of its own).
    std::vector<const MapLine*> slopeLines() const {
        std::vector<const MapLine*> lines;
        for (const MapLine* line : world->getMap()->getHoriLines())
            if (line->isSlopeLine()) lines.push_back(line);
        return lines;
    }
    TutorialData* stepData(int index) const { return TutorialManager::instance()->getTutorialData(index); }

    zwtest::HeadlessGame game;
    TutorialHost* host = nullptr;
    GameWorld* world = nullptr;
};

TEST_F(TutorialRunTest, PlayedThroughWithTapsAndASlantedLine) {
    EXPECT_TRUE(world->isShowTutorial());
    EXPECT_FALSE(world->getGameTouchLayer()->getEnable());
    EXPECT_EQ(host->tutorialUI, std::vector<bool>{true});

    // Step 0: the welcome message; the world stands still until the tap.
    ASSERT_TRUE(waitForStep(0));
    const float startY = world->getPlayer()->getPositionY();
    game.step(20);
    EXPECT_FLOAT_EQ(world->getPlayer()->getPositionY(), startY);
    // A tap within half a second of the start does not count.
    game.tap({160.f, 240.f});
    EXPECT_EQ(layer()->getCurrentStep(), 0);
    game.step(30);
    game.tap({160.f, 240.f});
    game.step(1);
    EXPECT_EQ(layer()->getCurrentStep(), 1);

    // Step 1 starts once the dog has climbed to its height, at the dog.
    ASSERT_TRUE(waitForStep(1));
    EXPECT_GE(world->getPlayer()->getPositionY(), float(stepData(1)->getStartConditionArg()));
    ASSERT_NE(layer()->getCurrentAnimation(), nullptr);
    game.step(40);
    // Once it has popped up, the message at the dog stays whole on the screen, though the dog climbs near the
    // left side.
    for (eng::Node* part : layer()->getCurrentAnimation()->getChildren()) {
        const eng::Size size = part->getContentSize();
        const eng::Vec2 left = part->convertToWorldSpace({0.f, 0.f});
        const eng::Vec2 right = part->convertToWorldSpace({size.width, 0.f});
        EXPECT_GE(left.x, 0.f);
        EXPECT_LE(right.x, eng::Director::instance().getVisibleSize().width);
    }
    game.tap({160.f, 240.f});

    // Step 2: the slanted line. A drag released outside the end area draws nothing.
    ASSERT_TRUE(waitForStep(2));
    TutorialData* slope = stepData(2);
    const eng::Rect from = slope->getHitArea();
    const eng::Rect to = slope->getSlopeEndHitArea();
    const float dogY = world->getPlayer()->getPositionY();
    game.drag({from.getMidX(), screenY(from.getMidY())},
              {from.getMidX() + 20.f, screenY(from.getMaxY() + 40.f)});
    game.step(5);
    EXPECT_EQ(layer()->getCurrentStep(), 2);
    EXPECT_TRUE(slopeLines().empty());
    EXPECT_FLOAT_EQ(world->getPlayer()->getPositionY(), dogY);
    // Into the end area: the line is drawn between the two areas' lines.
    game.drag({from.getMidX(), screenY(from.getMidY())}, {to.getMidX(), screenY(to.getMidY())});
    ASSERT_EQ(slopeLines().size(), 1u);
    const MapLine* line = slopeLines().front();
    EXPECT_TRUE(line->isSlopeLine());
    EXPECT_FLOAT_EQ(line->getStartPoint().x, world->getClostestLineX(from.getMidX()));
    EXPECT_FLOAT_EQ(line->getEndPoint().x, world->getClostestLineX(to.getMidX()));
    game.step(1);
    EXPECT_EQ(layer()->getCurrentStep(), 3);

    // The dog walks the line and climbs on to the last message.
    ASSERT_TRUE(waitForStep(3));
    EXPECT_FLOAT_EQ(world->getPlayer()->getPositionX(), world->getClostestLineX(to.getMidX()));
    game.step(40);
    game.tap({160.f, 240.f});
    game.step(2);

    // The closing dialog on the screen, and the run goes on normally.
    EXPECT_EQ(world->getState(), GameWorld::State::Running);
    EXPECT_EQ(host->tutorialUI, (std::vector<bool>{true, false}));
    EXPECT_EQ(layer(), nullptr);
    EXPECT_NE(host->getChildByName("tutorialDialog"), nullptr);
    EXPECT_FALSE(world->isShowTutorial());
    EXPECT_TRUE(world->getGameTouchLayer()->getEnable());
    EXPECT_TRUE(GameManager::instance()->getUserData()->isTutorialPlayed());
    EXPECT_FALSE(GameManager::instance()->shouldShowTutorial());
    // The dialog leaves by itself.
    game.step(200);
    EXPECT_EQ(host->getChildByName("tutorialDialog"), nullptr);
    // And the run is an ordinary one: the world climbs and makes new map.
    const float y = world->getPlayer()->getPositionY();
    game.step(120);
    EXPECT_GT(world->getPlayer()->getPositionY(), y);
}

TEST_F(TutorialRunTest, ASlantedLineDrawnBackwardsIsAcceptedToo) {
    ASSERT_TRUE(waitForStep(0));
    game.step(40);
    game.tap({160.f, 240.f});
    ASSERT_TRUE(waitForStep(1));
    game.step(40);
    game.tap({160.f, 240.f});
    ASSERT_TRUE(waitForStep(2));
    TutorialData* slope = stepData(2);
    const eng::Rect from = slope->getHitArea();
    const eng::Rect to = slope->getSlopeEndHitArea();
    // From the end area down into the start area.
    game.drag({to.getMidX(), screenY(to.getMidY())}, {from.getMidX(), screenY(from.getMidY())});
    ASSERT_EQ(slopeLines().size(), 1u);
    const MapLine* line = slopeLines().front();
    EXPECT_FLOAT_EQ(line->getStartPoint().x, world->getClostestLineX(from.getMidX()));
    EXPECT_FLOAT_EQ(line->getEndPoint().x, world->getClostestLineX(to.getMidX()));
    game.step(1);
    EXPECT_EQ(layer()->getCurrentStep(), 3);
}

TEST_F(TutorialRunTest, APlayerWhoDoesNothingSeesTheHintAgainAndCanStillGoOn) {
    ASSERT_TRUE(waitForStep(0));
    const float startY = world->getPlayer()->getPositionY();
    // Twenty seconds without a touch: still at the first step, the world still, the hint repeated
    // and the tapping hand shown.
    game.step(1200);
    EXPECT_EQ(layer()->getCurrentStep(), 0);
    EXPECT_TRUE(layer()->isWaitForPlayer());
    EXPECT_FLOAT_EQ(world->getPlayer()->getPositionY(), startY);
    EXPECT_GE(layer()->getHintRepeats(), 4);
    EXPECT_NE(layer()->getChildByName(TutorialLayer::kTapHintName), nullptr);
    EXPECT_EQ(world->getState(), GameWorld::State::Tutorial);
    // The tap still works and takes the hand away.
    game.tap({160.f, 240.f});
    game.step(1);
    EXPECT_EQ(layer()->getCurrentStep(), 1);
    EXPECT_EQ(layer()->getChildByName(TutorialLayer::kTapHintName), nullptr);

    // The slanted-line step also waits for as long as it takes, its animation looping.
    ASSERT_TRUE(waitForStep(1));
    game.step(40);
    game.tap({160.f, 240.f});
    ASSERT_TRUE(waitForStep(2));
    game.step(900);
    EXPECT_EQ(layer()->getCurrentStep(), 2);
    EXPECT_NE(layer()->getCurrentAnimation(), nullptr);
    EXPECT_TRUE(slopeLines().empty());
}

TEST_F(TutorialRunTest, TheAutoplayPlaysItThroughWithThePlayersInputOnly) {
    TutorialAutoplay player([&](const eng::Vec2& at) { game.tap(at); },
                            [&](const eng::Vec2& from, const eng::Vec2& to) { game.drag(from, to); });
    std::vector<int> stepsSeen;
    const bool finished = game.platform().stepUntil(
        [&] {
            if (TutorialLayer* overlay = layer()) {
                if (stepsSeen.empty() || stepsSeen.back() != overlay->getCurrentStep())
                    stepsSeen.push_back(overlay->getCurrentStep());
            }
            return !player.step(world);
        },
        3000);
    ASSERT_TRUE(finished);
    // The closing step begins and ends the tutorial in one frame.
    EXPECT_EQ(stepsSeen, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_NE(host->getChildByName("tutorialDialog"), nullptr);
    // One gesture per waiting step: three taps and the slanted line.
    EXPECT_EQ(player.getGestureCount(), 4);
    EXPECT_EQ(world->getState(), GameWorld::State::Running);
    EXPECT_TRUE(GameManager::instance()->getUserData()->isTutorialPlayed());
}

}  // namespace
