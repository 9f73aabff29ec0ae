// The game started on a configuration file that is not JSON (random bytes, cut short, emptied):
// one log line at start-up names the file, and the game plays on the settings' fallbacks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "progression/GameConfig.h"
#include "tests/support/HeadlessGame.h"

namespace fs = std::filesystem;

namespace {

// The shipped assets with json/ copied, so that its configuration can be damaged.
class AssetsCopy {
public:
    // json/ is copied in full because the test overwrites config.json in it; the other entries are
    // links, so writing through them would change the shipped assets. When mkdtemp fails, mRoot
    // stays empty, which the test checks first.
    AssetsCopy() {
        char pattern[] = "/tmp/zw-config-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) return;
        mRoot = pattern;
        for (const auto& entry : fs::directory_iterator(ZW_SOURCE_ASSETS)) {
            const std::string name = entry.path().filename().string();
            if (name == "json")
                fs::copy(entry.path(), mRoot / name, fs::copy_options::recursive);
            else
                fs::create_symlink(entry.path(), mRoot / name);
        }
    }
    // remove_all deletes the links without following them. The error_code overload keeps a failed
    // removal from throwing out of the destructor.
    ~AssetsCopy() {
        std::error_code ignored;
        if (!mRoot.empty()) fs::remove_all(mRoot, ignored);
    }
    const fs::path& root() const { return mRoot; }

private:
    fs::path mRoot;
};

class BrokenConfigTest : public ::testing::TestWithParam<const char*> {};

TEST_P(BrokenConfigTest, IsOneLineAtStartUpAndTheGamePlaysOnItsFallbacks) {
    AssetsCopy assets;
    ASSERT_FALSE(assets.root().empty());
    const std::string file = (assets.root() / "json" / "config.json").string();
    std::string text;
    {
        // The inner block closes the file before it is opened again for writing.
        std::ifstream in(file, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A parameter other than "noise" or "cut" empties the file, which is how "empty" works.
    const std::string damage = GetParam();
    if (damage == "noise")
        text = std::string("\x89\x01\xfe garbage \x7f{{", 15);
    else if (damage == "cut")
        text = text.substr(0, text.size() / 2);
    else
        text.clear();
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before the game starts.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;

    zwtest::HeadlessGame::Options options;
    options.assetsDir = assets.root().string();
    // Declared after the assets copy, so it is destroyed first, while its asset directory still
    // exists.
    zwtest::HeadlessGame game(options);
    ASSERT_TRUE(game.booted());
    EXPECT_EQ(game.log().count("GameConfig: json/config.json is not a JSON object of settings"), 1u)
        << game.log().text();
    game.step(120);
    EXPECT_NE(game.findNode("playButton"), nullptr) << "the main screen is not up";
    EXPECT_EQ(GameConfig::instance()->getDeveloperCode(), "");
    EXPECT_EQ(GameConfig::instance()->getServerURL(), "");
    // This looks for the file name alone, so a later message in other words would be counted too.
    EXPECT_EQ(game.log().count("json/config.json"), 1u) << "reported once, at start-up";
}

INSTANTIATE_TEST_SUITE_P(Damage, BrokenConfigTest, ::testing::Values("noise", "cut", "empty"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // The parameter becomes part of the test's name, so new values may
                             // hold only letters, digits and underscores.
                             return std::string(info.param);
                         });

}  // namespace
