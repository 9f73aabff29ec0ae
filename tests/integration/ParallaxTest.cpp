// The space background's layers: each slides by its own speed and jumps back by one section so
// that its content repeats; a picture layer's first picture scrolls away once; setting the
// background's position scrolls it; the pictures are chosen before it first enters; in a run the
// world scrolls it with the camera, and at the end of the run it drifts on by itself.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Director.h"
#include "engine/nodes/Node.h"
#include "tests/support/GameScreenSupport.h"
#include "tests/support/HeadlessGame.h"
#include "ui/CsbParallaxSubLayer.h"
#include "ui/ParallaxSubLayer.h"
#include "ui/SpaceParallaxLayer.h"
#include "ui/SpriteParallaxSubLayer.h"
#include "world/GameWorld.h"

namespace {

TEST(Parallax, LayersRepeatBySectionAndAFirstPictureScrollsAwayOnce) {
    zwtest::HeadlessGame game;
    ASSERT_TRUE(game.booted());
    const eng::Size size{320.f, 480.f};

    ParallaxSubLayer* plain = ParallaxSubLayer::create(size, {0.f, 0.1f});
    ASSERT_NE(plain, nullptr);
    plain->defineSectionSize({320.f, 500.f});
    plain->setOriginOffset({0.f, 7.f});
    plain->setScrollY(6000.f);
    EXPECT_FLOAT_EQ(plain->getPositionY(), -100.f + 7.f);  // floor(600 / 500) * 500 - 600
    plain->setScrollX(100.f);
    EXPECT_FLOAT_EQ(plain->getPositionX(), 0.f) << "no sideways speed";

    // BGPlanet01_1 (320 x 720) once, then BGPlanet01_2 repeating: one for one up to 720.
    SpriteParallaxSubLayer* pictures = SpriteParallaxSubLayer::create(size, {0.f, 1.f});
    ASSERT_NE(pictures, nullptr);
    pictures->setupParallax("lowres/BGPlanet01_1.png", "lowres/BGPlanet01_2.png", 1.f);
    ASSERT_FLOAT_EQ(pictures->getStartHeight(), 720.f);
    const float section = pictures->getSectionSize().height;
    ASSERT_GT(section, 0.f);
    pictures->setScrollY(300.f);
    EXPECT_FLOAT_EQ(pictures->getPositionY(), -300.f);
    pictures->setScrollY(720.f + section + 50.f);
    EXPECT_FLOAT_EQ(pictures->getPositionY(), -720.f - 50.f);
    // Enough copies to cover the layer plus a section above the first picture.
    EXPECT_GE(pictures->getContentSize().height, 720.f + size.height + section);

    // A missing picture leaves a layer empty instead of failing.
    SpriteParallaxSubLayer* missing = SpriteParallaxSubLayer::create(size, {0.f, 0.1f});
    missing->setSpriteByName("no_such_picture.png", 1.f, 80.f);
    EXPECT_EQ(missing->getChildrenCount(), 0u);
    missing->setScrollY(1000.f);  // nothing to repeat: it only slides

    CsbParallaxSubLayer* objects = CsbParallaxSubLayer::create(size, {0.f, 0.1f});
    objects->setupCsbByName("Space/SpaceObjectsLayer_1.csb");
    ASSERT_GT(objects->getSectionSize().height, 0.f);
    objects->setScrollY(objects->getSectionSize().height * 10.f + 30.f);  // at 0.1: one section and 3
    EXPECT_NEAR(objects->getPositionY(), objects->getOriginOffset().y - 3.f, 0.01f);
}

TEST(Parallax, ThePositionScrollsAndThePicturesAreChosenBeforeTheFirstEntry) {
    zwtest::HeadlessGame game;
    ASSERT_TRUE(game.booted());
    SpaceParallaxLayer* space = SpaceParallaxLayer::create();
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->getBg1(), "lowres/BGMain.png");
    space->setBackground("BGPlanet02_1.png", "BGPlanet02_2.png", 2);
    eng::Director::instance().getRunningScene()->addChild(space);
    game.step(1);
    ASSERT_TRUE(space->isSetUp());
    ASSERT_EQ(space->getSubLayers().size(), 5u);
    ParallaxSubLayer* stars3 = space->getSubLayers()[4].get();
    const eng::Vec2 at = space->getPosition();
    const float before = stars3->getPositionY();
    space->setPosition({3.f, 40.f});
    EXPECT_EQ(space->getPosition(), at) << "the layer stays where it is";
    EXPECT_FLOAT_EQ(space->getScrollY(), 40.f);
    EXPECT_NE(stars3->getPositionY(), before);
    // Too late for the pictures shown: only the names change.
    space->setBackground("BGPlanet03_1.png", "BGPlanet03_2.png", 3);
    EXPECT_EQ(space->getBg1(), "lowres/BGPlanet03_1.png");
    EXPECT_EQ(space->getSubLayers().size(), 5u);
}

TEST(Parallax, TheRunScrollsTheBackgroundWithTheCameraAndItDriftsAfterTheEnd) {
    zwtest::HeadlessGame game;
    ASSERT_TRUE(game.booted());
    GameManager::instance()->setDebugProperty("noCollision", 1);
    GameSceneLayer* screen = zwtest::openGameScreen(game);
    ASSERT_NE(screen, nullptr);
    SpaceParallaxLayer* space = screen->getParallaxLayer();
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->getBg1(), "lowres/BGPlanet01_1.png") << "the selected planet's pictures";
    GameWorld* world = GameWorld::instance();
    game.step(5 * 60);
    EXPECT_GT(world->getCameraY(), 0.f);
    EXPECT_FLOAT_EQ(space->getScrollY(), world->getParallaxScrollY());
    EXPECT_GE(space->getScrollY(), 2.f * world->getCameraY()) << "twice the camera and the drift";
    world->setReviveCount(kMaxReviveCount);
    world->handleGameOver();
    ASSERT_TRUE(game.platform().stepUntil([&] { return screen->getGameOverDialog() != nullptr; }, 3 * 60));
    const float ended = space->getScrollY();
    game.step(60);
    EXPECT_NEAR(space->getScrollY(), ended + SpaceParallaxLayer::kDefaultSpeed, 2.f)
        << "drifting on by itself";
}

// The menus' drifting backgrounds go on drifting when a screen pushed over them closes: after a
// run (played, ended, home) and after the settings.
TEST(Parallax, AMenuBackgroundDriftsAgainWhenAPushedScreenCloses) {
    zwtest::HeadlessGame game;
    ASSERT_TRUE(game.booted());
    game.step(30);
    eng::Scene* mainScene = eng::Director::instance().getRunningScene();
    SpaceParallaxLayer* menu = nullptr;
    std::function<void(eng::Node*)> find = [&](eng::Node* node) {
        for (eng::Node* child : node->getChildren()) {
            if (auto* layer = dynamic_cast<SpaceParallaxLayer*>(child); layer && !menu) menu = layer;
            find(child);
        }
    };
    find(mainScene);
    ASSERT_NE(menu, nullptr) << "the main screen's background";
    auto drifts = [&](const char* when) {
        const float before = menu->getScrollY();
        game.step(60);
        EXPECT_NEAR(menu->getScrollY(), before + SpaceParallaxLayer::kDefaultSpeed, 2.f) << when;
    };
    drifts("at the start");

    GameManager::instance()->setDebugProperty("noCollision", 1);
    GameSceneLayer* screen = zwtest::openGameScreen(game);
    ASSERT_NE(screen, nullptr);
    const float covered = menu->getScrollY();
    game.step(60);
    EXPECT_FLOAT_EQ(menu->getScrollY(), covered) << "covered by the run, it rests";
    GameWorld* world = GameWorld::instance();
    world->setReviveCount(kMaxReviveCount);
    world->handleGameOver();
    ASSERT_TRUE(game.platform().stepUntil([&] { return screen->getGameOverDialog() != nullptr; }, 3 * 60));
    game.step(30);
    ASSERT_TRUE(game.tapNode("exitButton"));
    game.step(2);
    ASSERT_EQ(eng::Director::instance().getRunningScene(), mainScene);
    drifts("back from a run");

    ASSERT_TRUE(game.tapNode("optionButton"));
    game.step(20);
    ASSERT_NE(eng::Director::instance().getRunningScene(), mainScene);
    game.pressBack();
    game.step(2);
    ASSERT_EQ(eng::Director::instance().getRunningScene(), mainScene);
    drifts("back from the settings");
}

}  // namespace
