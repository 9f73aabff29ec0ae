// Scripted input through the booted game: a drag and the back key reach the listeners of the
// running scene, also when that scene was pushed over the first one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Node.h"
#include "tests/support/HeadlessGame.h"

namespace {

// Boots the game, swaps in an empty root scene and attaches a touch and a key listener to a node
// of each scene, first the root and then one pushed over it. The callbacks append name-tagged
// strings to one shared vector, so comparing the whole vector shows the order of events and also
// that the covered scene heard nothing. After the pop, a tap has to reach the root's listeners
// again.
TEST(HeadlessInputTest, DragAndBackReachThePushedSceneOnly) {
    zwtest::HeadlessGame game;
    ASSERT_TRUE(game.booted());
    eng::Director& d = eng::Director::instance();
    // An empty root of our own instead of the main screen, whose widgets take touches.
    d.replaceScene(eng::Scene::create());
    game.step(1);
    std::vector<std::string> heard;
    // The callbacks copy name, since the string made from the literal is gone once listenOn
    // returns, but share heard by reference.
    auto listenOn = [&](eng::Node* node, const std::string& name) {
        auto* touch = eng::EventListenerTouchOneByOne::create();
        touch->setSwallowTouches(true);
        // Returning true claims the touch; without that the moved and ended callbacks would not
        // follow.
        touch->onTouchBegan = [&heard, name](eng::Touch* t, eng::Event*) {
            heard.push_back(name + " began " + std::to_string(int(t->getLocation().x)));
            return true;
        };
        touch->onTouchMoved = [&heard, name](eng::Touch*, eng::Event*) { heard.push_back(name + " moved"); };
        touch->onTouchEnded = [&heard, name](eng::Touch* t, eng::Event*) {
            heard.push_back(name + " ended " + std::to_string(int(t->getLocation().x)));
        };
        d.getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, node);
        auto* keys = eng::EventListenerKeyboard::create();
        keys->onKeyPressed = [&heard, name](eng::KeyCode k, eng::Event*) {
            if (k == eng::KeyCode::Back) heard.push_back(name + " back");
        };
        d.getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, node);
    };
    eng::Scene* root = game.runningScene();
    ASSERT_NE(root, nullptr);
    listenOn(root, "root");

    eng::Scene* pushed = eng::Scene::create();
    eng::Node* panel = eng::Node::create();
    pushed->addChild(panel);
    listenOn(panel, "panel");
    d.pushScene(pushed);
    game.step(1);
    ASSERT_EQ(game.runningScene(), pushed);

    // Three move steps give three "moved" entries between "began 10" and "ended 200".
    game.drag({10.f, 100.f}, {200.f, 100.f}, 3);
    game.pressBack();
    EXPECT_EQ(heard, (std::vector<std::string>{"panel began 10", "panel moved", "panel moved", "panel moved",
                                               "panel ended 200", "panel back"}));

    // Cleared so that the second comparison covers only what arrives after the pop.
    heard.clear();
    d.popScene();
    game.step(1);
    game.tap({50.f, 50.f});
    EXPECT_EQ(heard, (std::vector<std::string>{"root began 50", "root ended 50"}));
}

}  // namespace
