// The sample scene file drawn by the GL renderer: colour layers and panels blend as described,
// pictures fill their widgets, a loading bar shows its percentage, and a list clips its rows.
#include <string>

#include "engine/scenefile/SceneLoader.h"
#include "engine/ui/ListView.h"
#include "tests/render/RenderFixture.h"

using namespace eng;

class SceneRender : public RenderFixture {
protected:
    Node* load() {
        FileUtils::instance().setSearchPaths(
            {std::string(ZW_TEST_FIXTURES) + "/scenes/", std::string(ZW_SOURCE_ASSETS) + "/"});
        SceneLoader::purgeCache();
        Node* root = SceneLoader::createNode("sample.csb");
        if (root) SceneLoader::fitToSize(root, Director::instance().getVisibleSize());
        return root;
    }
};

TEST_F(SceneRender, SampleSceneDrawsItsWidgets) {
    Node* root = load();
    ASSERT_NE(root, nullptr);
    auto* list = SceneLoader::findByName<ui::ListView>(root, "list");
    ASSERT_NE(list, nullptr);
    // The first row's button sticks out above the list: the part outside must not be drawn.
    list->setInnerContainerPosition({0.f, -55.f});
    Scene* scene = Scene::create();
    scene->addChild(root);
    drawScene(scene);
    if (HasFatalFailure()) return;
    const Color4B bg{20, 30, 40, 255}, button{60, 160, 220, 255}, bar{90, 220, 120, 255};
    EXPECT_TRUE(near(px(5, 400), bg));
    EXPECT_TRUE(near(px(5, 450), Color4B{10, 15, 20, 255}, 4));  // black at half opacity over the background
    EXPECT_TRUE(near(px(120, 135), button));                     // playButton around (160, 144)
    EXPECT_TRUE(near(px(100, 336), bar));                        // 40 % of the bar from the left
    EXPECT_TRUE(near(px(200, 336), bg));
    EXPECT_TRUE(near(px(85, 225), button));  // the row's button inside the list
    EXPECT_TRUE(near(px(85, 237), bg));      // and its clipped part above the list's top (232.8)
    EXPECT_TRUE(near(px(5, 300), Color4B{80, 40, 40, 255}));  // the first page's background
}
