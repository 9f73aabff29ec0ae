// What a run earns, played from the main screen: a run that reaches a dog's record announces the
// dog before the result, and the main screen then marks the new dog; a run after which a dog is
// suggested offers it, and buying it there makes it owned.
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "progression/DogManager.h"
#include "progression/GameManager.h"
#include "progression/PlayerRecord.h"
#include "scenes/DogSuggestionLayer.h"
#include "scenes/GameOverDialog.h"
#include "scenes/GameSceneLayer.h"
#include "scenes/MainSceneLayer.h"
#include "scenes/UnlockDogLayer.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/MenuTestHelpers.h"
#include "ui/ScreenLayer.h"
#include "world/GameWorld.h"

using zwtest::findOfKind;
using zwtest::HeadlessGame;
using zwtest::tapIn;

namespace {

constexpr int kSecond = 60;

class AfterRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.booted());
        GameManager::instance()->turnOffTutorial();
        GameManager::instance()->setDebugProperty("noCollision", 1);
    }
    PlayerRecord* record() { return GameManager::instance()->getPlayerRecord(); }

    // Plays one run from the main screen's play button to the end, declining the continue offer.
    void playOneRun() {
        ASSERT_TRUE(game.tapNode("playButton"));
        ASSERT_TRUE(game.platform().stepUntil(
            [] { return GameWorld::instance()->getState() == GameWorld::State::Running; }, kSecond));
        game.step(kSecond);
        GameWorld::instance()->handleGameOver();
        ASSERT_TRUE(
            game.platform().stepUntil([&] { return game.findNode("noButton") != nullptr; }, 3 * kSecond));
        game.step(20);
        ASSERT_TRUE(game.tapNode("noButton"));
        game.step(ScreenLayer::kDoubleTapFrames + 1);
    }
    template <class T>
    T* waitFor() {
        T* found = nullptr;
        game.platform().stepUntil([&] { return (found = findOfKind<T>(game.runningScene())) != nullptr; },
                                  3 * kSecond);
        return found;
    }
    void goHome() {
        ASSERT_NE(waitFor<GameOverDialog>(), nullptr);
        game.step(20);
        ASSERT_TRUE(game.tapNode("exitButton"));
        game.step(3);
        ASSERT_NE(findOfKind<MainSceneLayer>(game.runningScene()), nullptr);
    }

    HeadlessGame game;
};

TEST_F(AfterRunTest, ARunThatReachesADogsRecordAnnouncesItAndTheMainScreenMarksIt) {
    record()->setRecordData(PlayerRecord::KeyPlayCount, 2);  // Pepper comes with the third run
    playOneRun();
    UnlockDogLayer* announcement = waitFor<UnlockDogLayer>();
    ASSERT_NE(announcement, nullptr);
    EXPECT_EQ(announcement->getDogID(), 2);
    EXPECT_EQ(findOfKind<GameOverDialog>(game.runningScene()), nullptr) << "the result waits";
    game.step(20);
    ASSERT_TRUE(tapIn(game, announcement, "okBtn"));
    game.step(2);
    goHome();
    EXPECT_FALSE(DogManager::instance()->isLocked(2));
    eng::Node* mark = game.findNode("newLabel");
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->isVisible()) << "a new dog waits in the dog selection";
}

TEST_F(AfterRunTest, ASuggestedDogCanBeBoughtRightAfterTheRun) {
    DogManager::instance()->unlock(2);  // no record is reached on this run
    record()->setRecordData(PlayerRecord::KeyPlayCount, 9);
    zwtest::setStars(5000);
    playOneRun();
    DogSuggestionLayer* offer = waitFor<DogSuggestionLayer>();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->getDogID(), 3) << "the first locked dog of the teams";
    game.step(20);
    ASSERT_TRUE(tapIn(game, offer, "unlockButton"));
    game.step(2);
    EXPECT_FALSE(DogManager::instance()->isLocked(3));
    EXPECT_EQ(zwtest::stars(), 5000 - offer->getPrice());
    ASSERT_TRUE(game.tapNode("okBtn"));  // the new-dog announcement
    game.step(2);
    goHome();
}

}  // namespace
