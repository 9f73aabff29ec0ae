// The game screen and its dialogs drawn for real: the game run with the GL renderer under SDL's
// offscreen driver in a 320 x 480 window (one pixel per design point), the frame saved and probed
// where the HUD's parts and each dialog's buttons are. With ZW_GAME_SHOTS set to a folder the
// pictures are kept there to look at.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/desktop/PictureCodec.h"
#include "tests/support/RunProcess.h"

namespace {

struct Shot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // The mean colour of the 5 x 5 pixels around design point (x, y), y up.
    void at(int x, int y, int& r, int& g, int& b) const {
        long sum[3] = {0, 0, 0};
        int n = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int px = x + dx, py = height - 1 - (y + dy);
                if (px < 0 || py < 0 || px >= width || py >= height) continue;
                const size_t i = (size_t(py) * size_t(width) + size_t(px)) * 4;
                for (int c = 0; c < 3; ++c) sum[c] += rgba[i + size_t(c)];
                ++n;
            }
        r = n ? int(sum[0] / n) : 0;
        g = n ? int(sum[1] / n) : 0;
        b = n ? int(sum[2] / n) : 0;
    }
};

// What a probe expects of a colour.
enum class Look { Teal, Blue, Green, Yellow, Orange, Grey, Pink };

::testing::AssertionResult looks(const Shot& shot, int x, int y, Look look, const char* what) {
    int r = 0, g = 0, b = 0;
    shot.at(x, y, r, g, b);
    bool ok = false;
    switch (look) {
        case Look::Teal:  // the energy bar's fill: deep enough for its white numbers
            ok = g > 60 && b > 70 && r < g - 30 && g + b < 400;
            break;
        case Look::Blue:
            ok = b > 150 && b > r + 40 && b > g;
            break;
        case Look::Green:
            ok = g > 130 && g > r + 20 && g > b + 20;
            break;
        case Look::Yellow:
            ok = r > 180 && g > 150 && b < g - 60;
            break;
        case Look::Orange:
            ok = r > 180 && r > g + 30 && g > b;
            break;
        case Look::Grey:
            ok = r > 150 && std::abs(r - g) < 30 && std::abs(g - b) < 40;
            break;
        case Look::Pink:
            ok = r > 180 && r > g + 50 && b > g;
            break;
    }
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << what << " at (" << x << "," << y << ") is (" << r << "," << g << "," << b << ")";
}

class GameScreenRenderTest : public ::testing::Test {
protected:
    void TearDown() override {
        std::error_code ignored;
        for (const std::string& dir : mDirs) std::filesystem::remove_all(dir, ignored);
    }

    // The game opened on `screen` (zigwalk --open-screen), frame `frames` saved; false when no GL
    // window can be made here.
    bool shoot(const std::string& screen, int frames, Shot& shot) {
        char dir[] = "/tmp/zw-gameshot-XXXXXX";
        if (!mkdtemp(dir)) return false;
        mDirs.push_back(dir);
        const std::string file = std::string(dir) + "/" + screen + ".png";
        zwtest::ProcessResult run =
            zwtest::runZigwalk({"--open-screen", screen, "--window", "320x480", "--frames",
                                std::to_string(frames), "--screenshot", file, "--data-dir", dir},
                               // Mesa's software driver leaks a little from code unloaded before exit.
                               {}, {"SDL_VIDEODRIVER=offscreen", "ASAN_OPTIONS=detect_leaks=0"});
        if (run.exitCode != 0 || !std::filesystem::exists(file)) {
            ADD_FAILURE() << run.output.substr(run.output.size() > 3000 ? run.output.size() - 3000 : 0);
            return false;
        }
        if (const char* keep = std::getenv("ZW_GAME_SHOTS"))
            std::filesystem::copy_file(file, std::string(keep) + "/" + screen + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return eng::decodePicture(bytes, file, shot.width, shot.height, shot.rgba) && shot.width == 320 &&
               shot.height == 480;
    }

    std::vector<std::string> mDirs;
};

TEST_F(GameScreenRenderTest, TheHudShowsItsBarsAndButtons) {
    Shot shot;
    // Early in the run, before the dialog the screen was opened for.
    ASSERT_TRUE(shoot("game-pause", 40, shot));
    EXPECT_TRUE(looks(shot, 100, 30, Look::Teal, "the full energy bar"));
    EXPECT_TRUE(looks(shot, 240, 30, Look::Teal, "the energy bar's right end"));
    EXPECT_TRUE(looks(shot, 290, 458, Look::Blue, "the pause button"));
    EXPECT_TRUE(looks(shot, 178, 448, Look::Yellow, "the star icon"));
}

TEST_F(GameScreenRenderTest, ThePauseDialogShowsResumeAndHome) {
    Shot shot;
    ASSERT_TRUE(shoot("game-pause", 150, shot));
    EXPECT_TRUE(looks(shot, 100, 262, Look::Green, "resume"));
    EXPECT_TRUE(looks(shot, 100, 182, Look::Orange, "home"));
    EXPECT_TRUE(looks(shot, 75, 370, Look::Pink, "the title ribbon"));
}

TEST_F(GameScreenRenderTest, TheContinueOfferShowsItsThreeChoices) {
    Shot shot;
    ASSERT_TRUE(shoot("game-continue", 240, shot));
    EXPECT_TRUE(looks(shot, 200, 256, Look::Blue, "the video button"));
    EXPECT_TRUE(looks(shot, 100, 196, Look::Yellow, "the star button"));
    EXPECT_TRUE(looks(shot, 120, 118, Look::Grey, "no thanks"));
}

TEST_F(GameScreenRenderTest, TheResultShowsPlayAgainHomeShareAndOneMoreLife) {
    Shot shot;
    ASSERT_TRUE(shoot("game-over", 260, shot));
    // A run this short earns no bonus stars: the dialog closes up the bonus button's row.
    EXPECT_TRUE(looks(shot, 110, 112, Look::Green, "play again"));
    EXPECT_TRUE(looks(shot, 38, 120, Look::Orange, "home"));
    EXPECT_TRUE(looks(shot, 268, 112, Look::Green, "share"));
    EXPECT_TRUE(looks(shot, 200, 62, Look::Blue, "one more life"));
    EXPECT_TRUE(looks(shot, 75, 412, Look::Pink, "the title ribbon"));
}

}  // namespace
