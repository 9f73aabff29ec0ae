// Scripted runs of the real game, headless and frame by frame: lines drawn with injected touches,
// the dog walking them, energy, the camera, cleanup below the camera, refusals, the pause countdown
// and game over with its continue decision. The runs are hosted by the development screen.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "actors/Enemy.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "mapgen/MapLevelDataCache.h"
#include "progression/GameManager.h"
#include "scenes/QuickRunScene.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/RunProcess.h"
#include "world/EffectLayer.h"
#include "world/EnergyEffectNode.h"
#include "world/GameMap.h"
#include "world/GameWorld.h"
#include "world/MapLine.h"
#include "world/ModelLayer.h"
#include "world/Player.h"
#include "world/StateLogic.h"

namespace {

// The development screen, counting the continue offers and keeping the last decision callback so a
// test can try to answer twice.
class CountingScreen : public QuickRunScene {
public:
    CountingScreen() : QuickRunScene() {}
    void showContinueOffer(bool allowVideo, std::function<void(GameContinueOption)> decide) override {
        ++offers;
        lastAllowVideo = allowVideo;
        lastDecide = decide;
        QuickRunScene::showContinueOffer(allowVideo, std::move(decide));
    }
    // Lets a test listen to the world's events and still keep the screen's labels up to date.
    void forward(GameWorldEvent event, float value) { onWorldEvent(static_cast<int>(event), value); }
    int offers = 0;
    bool lastAllowVideo = true;
    std::function<void(GameContinueOption)> lastDecide;
};

const eng::Label* findLabel(const eng::Node* node, const std::string& text) {
    if (!node) return nullptr;
    if (auto* label = dynamic_cast<const eng::Label*>(node); label && label->getString() == text)
        return label;
    for (eng::Node* child : node->getChildren()) {
        if (const eng::Label* found = findLabel(child, text)) return found;
    }
    return nullptr;
}

const EnergyEffectNode* findEnergyNumber(const eng::Node* node) {
    if (!node) return nullptr;
    if (auto* number = dynamic_cast<const EnergyEffectNode*>(node)) return number;
    for (eng::Node* child : node->getChildren()) {
        if (const EnergyEffectNode* found = findEnergyNumber(child)) return found;
    }
    return nullptr;
}

size_t countPlayed(const std::string& file) {
    eng::RecordingAudio* audio = eng::RecordingAudio::current();
    if (!audio) return 0;
    auto played = audio->playedEffects();
    return static_cast<size_t>(std::count(played.begin(), played.end(), file));
}

constexpr float kTotalEnergy = 100.f;
constexpr float kLineCost = 20.f;
constexpr float kRegenerate = 5.f;

class RunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.booted());
        // The main screen parsed the shipped maps at launch; these cases run on an empty course.
        MapLevelDataCache::instance()->clear();
        screen = eng::createNode<CountingScreen>();
        ASSERT_NE(screen, nullptr);
        eng::Director::instance().replaceScene(screen);
        world = GameWorld::instance();
        // Scene switch, new game, then the first running frame.
        game.step(3);
        ASSERT_EQ(world->getState(), GameWorld::State::Running);
        world->setEventCallback([this](GameWorld*, GameWorldEvent event, float value) {
            events.push_back({event, value});
            screen->forward(event, value);
        });
        Player* dog = world->getPlayer();
        ASSERT_NE(dog, nullptr);
        // Fixed energy attributes, whatever the mastery catalogue says.
        dog->setTotalEnergy(kTotalEnergy);
        dog->setConsumeRate(kLineCost);
        dog->setRegenerateRate(kRegenerate);
        dog->setPlayerEnergy(kTotalEnergy);
        if (eng::RecordingAudio::current()) eng::RecordingAudio::current()->clearEvents();
    }

    Player* dog() const { return world->getPlayer(); }
    GameMap* map() const { return world->getMap(); }
    // Screen y of a map y now.
    float screenY(float mapY) const { return mapY - world->getCameraY(); }
    int countEvents(GameWorldEvent event) const {
        return static_cast<int>(
            std::count_if(events.begin(), events.end(), [event](const auto& e) { return e.first == event; }));
    }
    void checkCamera() const {
        EXPECT_FLOAT_EQ(world->getCameraY(), std::max(0.f, dog()->getPositionY() - 100.f));
    }

    zwtest::HeadlessGame game;
    CountingScreen* screen = nullptr;
    GameWorld* world = nullptr;
    std::vector<std::pair<GameWorldEvent, float>> events;
};

TEST_F(RunTest, DraggedSlopeIsWalkedThenTheDogClimbsOnAndTheSegmentGoes) {
    dog()->setRegenerateRate(0.f);
    const float dogY = dog()->getPositionY();
    ASSERT_FLOAT_EQ(dog()->getPositionX(), 115.f);
    // From just right of the dog's line, well above it, to the next line on the right.
    game.drag({119.f, screenY(dogY) + 120.f}, {205.f, screenY(dogY) + 180.f}, 6);

    ASSERT_EQ(map()->getHoriLines().size(), 1u);
    eng::RefPtr<MapLine> line(map()->getHoriLines().front());
    EXPECT_TRUE(line->isSlopeLine());
    EXPECT_FLOAT_EQ(line->getStartPoint().x, 115.f);
    EXPECT_FLOAT_EQ(line->getEndPoint().x, 205.f);
    EXPECT_NEAR(line->getEndPoint().y - line->getStartPoint().y, 60.f, 0.01f);
    EXPECT_NE(map()->getRouteLineNode(line), nullptr);
    EXPECT_FLOAT_EQ(dog()->getPlayerEnergy(), kTotalEnergy - kLineCost);
    EXPECT_EQ(countPlayed("general_btn_02.mp3"), 1u);
    EXPECT_EQ(world->getLineNumberDrawn(), 1);
    ASSERT_GE(countEvents(GameWorldEvent::UpdateEnergy), 1);
    // The energy deduction number sits at (220, 45) of the screen.
    const EnergyEffectNode* deduction = findEnergyNumber(world->getEffectLayer());
    ASSERT_NE(deduction, nullptr);
    EXPECT_EQ(deduction->getEnergyText(), "20");
    EXPECT_EQ(deduction->getPosition(), eng::Vec2(220.f, 45.f));
    // On the screen there, whatever the camera does, and showing.
    const eng::Vec2 onScreen = deduction->convertToWorldSpace(eng::Vec2::ZERO);
    EXPECT_NEAR(onScreen.x, 220.f, 0.01f);
    EXPECT_NEAR(onScreen.y, 45.f, 0.01f);
    for (const eng::Node* n = deduction; n; n = n->getParent())
        EXPECT_TRUE(n->isVisible()) << n->getDescription();
    EXPECT_GT(deduction->getDisplayedOpacity(), 200);
    // The dog is drawn as it is, not through the transparent layers above it.
    EXPECT_EQ(dog()->getDisplayedOpacity(), 255);

    // The dog climbs to the start, walks the slope to the other line, then climbs on.
    bool sawWalking = false;
    bool reachedOtherLine = game.platform().stepUntil(
        [&] {
            checkCamera();
            const float x = dog()->getPositionX();
            if (x > 115.f && x < 205.f) sawWalking = true;
            return x == 205.f;
        },
        600);
    ASSERT_TRUE(reachedOtherLine);
    EXPECT_TRUE(sawWalking);
    EXPECT_NEAR(dog()->getPositionY(), line->getEndPoint().y, 0.01f);
    game.step(30);
    checkCamera();
    EXPECT_FLOAT_EQ(dog()->getPositionX(), 205.f);
    EXPECT_GT(dog()->getPositionY(), line->getEndPoint().y + 20.f);
    // The segment was consumed by its walker, drawing and all.
    EXPECT_TRUE(map()->getHoriLines().empty());
    EXPECT_EQ(map()->getRouteLineNode(line), nullptr);
    EXPECT_EQ(map()->getLineLayer()->getChildrenCount(), 0u);
}

TEST_F(RunTest, EnergyIsChargedPerLineAndRegenerates) {
    world->drawAPlayingSlopeLine({205.f, 300.f}, {295.f, 340.f});
    ASSERT_FLOAT_EQ(dog()->getPlayerEnergy(), 80.f);
    events.clear();
    game.step(60);
    // 5 per second for one second of frames (the fixed frame time).
    EXPECT_NEAR(dog()->getPlayerEnergy(), 80.f + kRegenerate * 60 * game.platform().getFrameTime(), 0.05f);
    // Regeneration is reported rounded down, every frame it changed something.
    ASSERT_FALSE(events.empty());
    int energyEvents = 0;
    for (const auto& [event, value] : events) {
        if (event != GameWorldEvent::UpdateEnergy) continue;
        ++energyEvents;
        EXPECT_EQ(value, std::floor(value));
    }
    EXPECT_EQ(energyEvents, 60);
    EXPECT_EQ(screen->getEnergyLabel()->getString(),
              "Energy: " + std::to_string(int(dog()->getPlayerEnergy())));

    // Full again: no more energy reports.
    dog()->setPlayerEnergy(kTotalEnergy);
    events.clear();
    game.step(10);
    EXPECT_EQ(countEvents(GameWorldEvent::UpdateEnergy), 0);
    EXPECT_EQ(countEvents(GameWorldEvent::UpdateDistance), 10);
}

TEST_F(RunTest, TooLittleEnergyRefusesTheLineWithTheAlert) {
    dog()->setPlayerEnergy(kLineCost - 0.01f);
    const float dogY = dog()->getPositionY();
    game.drag({119.f, screenY(dogY) + 120.f}, {205.f, screenY(dogY) + 180.f}, 6);

    EXPECT_TRUE(map()->getHoriLines().empty());
    EXPECT_GE(countPlayed("general_btn_05.mp3"), 1u);
    EXPECT_EQ(countPlayed("general_btn_02.mp3"), 0u);
    EXPECT_NE(findLabel(world->getEffectLayer(), "Not enough energy!\nCollect some more!"), nullptr);
    EXPECT_EQ(world->getLineNumberDrawn(), 0);
    // Only regeneration moved the energy.
    EXPECT_LT(dog()->getPlayerEnergy(), kLineCost + 1.f);
}

TEST_F(RunTest, EnergyExactlyTheLineCostDrawsAndLeavesNothing) {
    dog()->setRegenerateRate(0.f);
    dog()->setPlayerEnergy(kLineCost);
    const float dogY = dog()->getPositionY();
    game.drag({119.f, screenY(dogY) + 120.f}, {205.f, screenY(dogY) + 180.f}, 6);
    EXPECT_EQ(map()->getHoriLines().size(), 1u);
    EXPECT_FLOAT_EQ(dog()->getPlayerEnergy(), 0.f);
}

TEST_F(RunTest, DragCrossingNoOtherLineChargesNothing) {
    const float dogY = dog()->getPositionY();
    game.drag({119.f, screenY(dogY) + 120.f}, {150.f, screenY(dogY) + 170.f}, 6);
    EXPECT_TRUE(map()->getHoriLines().empty());
    EXPECT_FLOAT_EQ(dog()->getPlayerEnergy(), kTotalEnergy);
    EXPECT_EQ(countPlayed("general_btn_05.mp3"), 1u);
    EXPECT_EQ(world->getLineNumberDrawn(), 0);
}

TEST_F(RunTest, SegmentsFarBelowTheCameraAreRemovedWithTheirRouteLines) {
    // On lines 3 and 4, away from the dog's climb.
    world->drawAPlayingSlopeLine({205.f, 150.f}, {295.f, 200.f});
    ASSERT_EQ(map()->getHoriLines().size(), 1u);
    eng::RefPtr<MapLine> line(map()->getHoriLines().front());
    const float top = line->getEndPoint().y;
    ASSERT_NE(map()->getRouteLineNode(line), nullptr);
    ASSERT_EQ(map()->getLineLayer()->getChildrenCount(), 1u);

    // Still kept while its top is within 300 of the camera.
    ASSERT_TRUE(game.platform().stepUntil([&] { return world->getCameraY() > top + 250.f; }, 2000));
    EXPECT_EQ(map()->getHoriLines().size(), 1u);
    ASSERT_TRUE(game.platform().stepUntil([&] { return world->getCameraY() > top + 301.f; }, 2000));
    checkCamera();
    EXPECT_TRUE(map()->getHoriLines().empty());
    EXPECT_EQ(map()->getRouteLineNode(line), nullptr);
    EXPECT_EQ(map()->getLineLayer()->getChildrenCount(), 0u);
    // The map scrolled with the camera.
    EXPECT_FLOAT_EQ(map()->getOffsetY(), world->getCameraY());
}

TEST_F(RunTest, PauseCountsDownThreeTwoOneGoWithTheWorldFrozen) {
    game.pressKey(eng::KeyCode::P);
    ASSERT_EQ(world->getState(), GameWorld::State::Pause);
    EXPECT_TRUE(screen->getMessageLabel()->isVisible());
    const float frozenY = dog()->getPositionY();
    game.step(60);
    EXPECT_FLOAT_EQ(dog()->getPositionY(), frozenY);

    // The resume request (the button's, so no frame passes): the pause state keeps Running pending
    // behind its countdown.
    screen->togglePause();
    auto* pause = static_cast<StateLogicPause*>(world->getStateLogic(GameWorld::State::Pause));
    ASSERT_EQ(world->getPendingState(), GameWorld::State::Running);
    ASSERT_NE(pause->getCountDownLabel(), nullptr);
    // A second resume meanwhile does nothing.
    screen->togglePause();
    EXPECT_EQ(world->getPendingState(), GameWorld::State::Running);

    std::vector<std::string> shown;
    std::vector<int> framesShown;
    int frames = 0;
    bool running = game.platform().stepUntil(
        [&] {
            ++frames;
            if (world->getState() == GameWorld::State::Running) return true;
            EXPECT_FLOAT_EQ(dog()->getPositionY(), frozenY) << "frame " << frames;
            if (const eng::Label* label = pause->getCountDownLabel()) {
                if (shown.empty() || shown.back() != label->getString()) {
                    shown.push_back(label->getString());
                    framesShown.push_back(0);
                }
                ++framesShown.back();
            }
            return false;
        },
        600);
    ASSERT_TRUE(running);
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1", "Go"}));
    // 0.9 s each at 60 frames a second.
    for (size_t i = 0; i + 1 < framesShown.size(); ++i) EXPECT_NEAR(framesShown[i], 54, 1) << shown[i];
    EXPECT_NEAR(frames, 4 * 54, 3);
    EXPECT_EQ(pause->getCountDownLabel(), nullptr);
    game.step(5);
    EXPECT_GT(dog()->getPositionY(), frozenY);
}

TEST_F(RunTest, PauseButtonPausesToo) {
    game.tap(zwtest::HeadlessGame::centreOf(screen->getPauseButton()));
    EXPECT_EQ(world->getState(), GameWorld::State::Pause);
    // The touch went to the button, not to the touch layer.
    EXPECT_TRUE(map()->getHoriLines().empty());
}

TEST_F(RunTest, HurtDogSpinsAndRisesThenTheContinueOfferComesOnce) {
    game.step(10);
    const eng::Vec2 death = dog()->getPosition();
    world->handleGameOver();  // what the running state does when the dog is hurt
    ASSERT_EQ(world->getState(), GameWorld::State::GameOver);

    game.step(21);  // 0.35 s: half way through the spin
    EXPECT_GT(std::fabs(dog()->getRotation()), 90.f);
    EXPECT_EQ(screen->offers, 0);
    auto* over = static_cast<StateLogicGameOver*>(world->getStateLogic(GameWorld::State::GameOver));
    ASSERT_TRUE(game.platform().stepUntil([&] { return screen->offers > 0; }, 200));
    EXPECT_TRUE(over->isAnimationDone());
    // Risen 70 and moved 30 toward the middle (the dog was left of it).
    EXPECT_NEAR(dog()->getPositionY(), death.y + 70.f, 1.f);
    EXPECT_NEAR(dog()->getPositionX(), death.x + 30.f, 1.f);
    EXPECT_TRUE(screen->lastAllowVideo);
    game.step(120);
    EXPECT_EQ(screen->offers, 1);

    screen->lastDecide(GameContinueOption::NotContinue);
    EXPECT_EQ(countEvents(GameWorldEvent::GameOver), 1);
    // A second answer changes nothing.
    screen->lastDecide(GameContinueOption::WatchAd);
    EXPECT_EQ(countEvents(GameWorldEvent::GameOver), 1);
    EXPECT_EQ(world->getState(), GameWorld::State::GameOver);
    EXPECT_EQ(world->getReviveCount(), 0);
}

TEST_F(RunTest, ReviveReturnsTheDogWhereItDiedAndTheNextOfferHasNoVideo) {
    game.step(10);
    const eng::Vec2 death = dog()->getPosition();
    world->handleGameOver();
    ASSERT_TRUE(game.platform().stepUntil([&] { return screen->offers == 1; }, 200));
    dog()->setPlayerEnergy(0.f);
    screen->answerContinueOffer(GameContinueOption::WatchAd);

    EXPECT_EQ(world->getState(), GameWorld::State::Running);
    EXPECT_EQ(world->getReviveCount(), 1);
    EXPECT_EQ(GameManager::instance()->getReviveCount(), 1);
    EXPECT_EQ(dog()->getPosition(), death);
    EXPECT_FLOAT_EQ(dog()->getRotation(), 0.f);
    EXPECT_TRUE(dog()->isReviving());
    EXPECT_FLOAT_EQ(dog()->getPlayerEnergy(), kTotalEnergy);
    game.step(10);
    EXPECT_GT(dog()->getPositionY(), death.y);

    world->handleGameOver();
    ASSERT_TRUE(game.platform().stepUntil([&] { return screen->offers == 2; }, 200));
    EXPECT_FALSE(screen->lastAllowVideo);
}

TEST_F(RunTest, AnEnemyInTheWayHurtsTheDogAndARevivedDogBlinksThroughIt) {
    // A monster standing on the dog's line a little above it.
    Enemy* enemy = Enemy::create();
    world->addEnemyAtLine(enemy, 1, dog()->getPositionY() + 80.f);
    ASSERT_TRUE(
        game.platform().stepUntil([&] { return world->getState() == GameWorld::State::GameOver; }, 120));
    EXPECT_EQ(countPlayed("hit.mp3"), 1u);
    EXPECT_TRUE(dog()->isCollide(enemy));
    EXPECT_FALSE(world->getGameTouchLayer()->getEnable());

    ASSERT_TRUE(game.platform().stepUntil([&] { return screen->offers == 1; }, 200));
    screen->answerContinueOffer(GameContinueOption::WatchAd);
    ASSERT_EQ(world->getState(), GameWorld::State::Running);
    // Back where it died, touching the monster, but blinking: no second hit.
    game.step(120);
    EXPECT_EQ(world->getState(), GameWorld::State::Running);
    EXPECT_EQ(countPlayed("hit.mp3"), 1u);
    EXPECT_TRUE(world->getGameTouchLayer()->getEnable());
}

TEST_F(RunTest, NoOfferOnceTheRevivesAreUsedUp) {
    world->setReviveCount(kMaxReviveCount);
    world->handleGameOver();
    game.step(100);
    EXPECT_EQ(screen->offers, 0);
    EXPECT_EQ(countEvents(GameWorldEvent::GameOver), 1);
}

}  // namespace

namespace {

TEST(QuickRunHost, RunsHeadlessFromTheCommandLine) {
    char dir[] = "/tmp/zw-quickrun-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    zwtest::ProcessResult run =
        zwtest::runZigwalk({"--headless", "--quick-run-effect", "3", "--frames", "300", "--data-dir", dir});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    zwtest::ProcessResult help = zwtest::runZigwalk({"--help"});
    EXPECT_NE(help.output.find("--quick-run"), std::string::npos);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace
