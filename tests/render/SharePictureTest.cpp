// Sharing a score on the desktop: the game renders the score picture off screen (GL, SDL's
// offscreen driver), writes it as a PNG into the XDG pictures directory and hands it to the
// desktop's viewer. The written file is checked: its size, and the score's golden text on it. On a
// full disk neither the share picture nor --screenshot is reported as written, nothing half-written
// is left, and the viewer is not called.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "tests/support/FullDisk.h"
#include "tests/support/RunProcess.h"

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    // Pixels in the band of rows [top, bottom) (top row 0) that pass `test`.
    template <class F>
    int count(int top, int bottom, F test) const {
        int n = 0;
        for (int y = top; y < bottom && y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
                if (test(p[0], p[1], p[2])) ++n;
            }
        return n;
    }
};

bool loadPicture(const std::string& path, Picture& out) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return false;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return false;
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(size_t(rgba->w) * rgba->h * 4);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&out.rgba[size_t(y) * rgba->w * 4], static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch,
                    size_t(rgba->w) * 4);
    SDL_FreeSurface(rgba);
    return true;
}

TEST(SharePictureTest, TheScorePictureIsWrittenToThePicturesDirectoryAndShowsTheScore) {
    char pattern[] = "/tmp/zw-share-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string home = pattern;
    const std::string config = home + "/config";
    std::filesystem::create_directories(config);
    std::ofstream(config + "/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Shots\"\n";
    const std::string opened = home + "/opened.txt";
    // The "viewer" records what it was asked to open.
    const std::string viewer = home + "/viewer.sh";
    std::ofstream(viewer) << "#!/bin/sh\necho \"$1\" >> '" << opened << "'\n";
    ::chmod(viewer.c_str(), 0755);

    zwtest::ProcessResult run =
        zwtest::runZigwalk({"--verbose", "--service-demo", "share", "--data-dir", home + "/data", "--window",
                            "360x640", "--frames", "200", "--screenshot", home + "/screen.png"},
                           {"DISPLAY", "WAYLAND_DISPLAY"},
                           // Mesa's software driver leaks a little from code unloaded before exit.
                           {"HOME=" + home, "XDG_CONFIG_HOME=" + config, "ZIGWALK_OPENER=" + viewer,
                            "SDL_VIDEODRIVER=offscreen", "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string path = home + "/Shots/Zigwalk/orbipup_share.png";
    ASSERT_NE(run.output.find("GameManager::share: file saved [" + path + "]"), std::string::npos)
        << run.output;

    Picture picture;
    ASSERT_TRUE(loadPicture(path, picture)) << IMG_GetError();
    EXPECT_EQ(picture.width, 320);
    EXPECT_EQ(picture.height, 480);
    // "321 metres" in gold around y = 120 from the bottom; nowhere gold in the title band.
    auto gold = [](int r, int g, int b) { return r > 200 && g > 160 && b < 150; };
    EXPECT_GT(picture.count(480 - 145, 480 - 95, gold), 300);
    EXPECT_LT(picture.count(480 - 450, 480 - 390, gold), 20);
    // The picture is opaque (the space background everywhere).
    EXPECT_EQ(picture.count(0, 480, [](int, int, int) { return true; }), 320 * 480);
    int transparent = 0;
    for (size_t i = 3; i < picture.rgba.size(); i += 4) transparent += picture.rgba[i] < 250;
    EXPECT_EQ(transparent, 0);

    // Handed to the desktop's viewer.
    for (int i = 0; i < 100 && !std::filesystem::exists(opened); ++i) ::usleep(20000);
    std::ifstream in(opened);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, path);
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Files in dir whose names hold ".tmp-" (what an interrupted atomic write would leave).
int temporaryFiles(const std::string& dir) {
    int n = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        n += entry.path().filename().string().find(".tmp-") != std::string::npos;
    return n;
}

// Without HOME, a link another user planted at the private folder's place in the temporary
// directory is not written through: the share fails and the player is told.
TEST(SharePictureTest, WithoutHomeALinkPlantedInTheTemporaryDirectoryIsNotWrittenThrough) {
    char pattern[] = "/tmp/zw-share-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string tmp = pattern;
    const std::string target = tmp + "/planted";
    std::filesystem::create_directories(target);
    std::filesystem::create_directory_symlink(target, tmp + "/Zigwalk-" + std::to_string(::geteuid()));
    const std::string opened = tmp + "/opened.txt";
    const std::string viewer = tmp + "/viewer.sh";
    std::ofstream(viewer) << "#!/bin/sh\necho \"$1\" >> '" << opened << "'\n";
    ::chmod(viewer.c_str(), 0755);
    const zwtest::ProcessResult run =
        zwtest::runZigwalk({"--verbose", "--service-demo", "share", "--data-dir", tmp + "/data", "--window",
                            "360x640", "--frames", "200", "--screenshot", tmp + "/screen.png"},
                           {"DISPLAY", "WAYLAND_DISPLAY", "HOME", "XDG_CONFIG_HOME"},
                           {"TMPDIR=" + tmp, "ZIGWALK_OPENER=" + viewer, "SDL_VIDEODRIVER=offscreen",
                            "ASAN_OPTIONS=detect_leaks=0"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("ServiceDemo: share"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("could not save the picture"), std::string::npos) << run.output;
    EXPECT_TRUE(std::filesystem::is_empty(target)) << "written through the planted link";
    ::usleep(200000);
    EXPECT_FALSE(std::filesystem::exists(opened));
    std::error_code ec;
    std::filesystem::remove_all(tmp, ec);
}

enum class FullBy { Tmpfs, FileSizeLimit };

class SharePictureFullDiskTest : public ::testing::TestWithParam<FullBy> {};

TEST_P(SharePictureFullDiskTest, NeitherPictureIsReportedAsWrittenAndNothingIsOpened) {
    std::unique_ptr<zwtest::SmallTmpfs> disk;
    if (GetParam() == FullBy::Tmpfs) {
        disk = std::make_unique<zwtest::SmallTmpfs>("256k");
        ZW_NEED_MOUNTED(*disk);
    }
    char pattern[] = "/tmp/zw-share-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string home = pattern;
    const std::string pictures = disk ? disk->dir() + "Shots" : home + "/Shots";
    const std::string config = home + "/config";
    std::filesystem::create_directories(config);
    std::filesystem::create_directories(pictures + "/Zigwalk");
    std::ofstream(config + "/user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << pictures << "\"\n";
    const std::string opened = home + "/opened.txt";
    const std::string viewer = home + "/viewer.sh";
    std::ofstream(viewer) << "#!/bin/sh\necho \"$1\" >> '" << opened << "'\n";
    ::chmod(viewer.c_str(), 0755);
    // The picture of an earlier share stays as it was when the new one cannot be written.
    const std::string picture = pictures + "/Zigwalk/orbipup_share.png";
    std::ofstream(picture) << "earlier picture";
    const std::string shot = (GetParam() == FullBy::Tmpfs ? disk->dir() : home + "/") + "screen.png";
    if (disk) {
        ASSERT_TRUE(disk->fill());
    }

    // The log lines checked below are the game's info lines: --verbose.
    std::vector<std::string> args = {"--verbose",    "--service-demo", "share",   "--data-dir",
                                     home + "/data", "--window",       "360x640", "--frames",
                                     "200",          "--screenshot",   shot};
    const std::vector<std::string> env = {"HOME=" + home, "XDG_CONFIG_HOME=" + config,
                                          "ZIGWALK_OPENER=" + viewer, "SDL_VIDEODRIVER=offscreen",
                                          "ASAN_OPTIONS=detect_leaks=0"};
    zwtest::ProcessResult run;
    if (GetParam() == FullBy::Tmpfs) {
        run = zwtest::runZigwalk(args, {"DISPLAY", "WAYLAND_DISPLAY"}, env);
    } else {
        // No file of the game may grow past 40 KiB (the saves stay smaller; both pictures do not).
        args.insert(args.begin(), {"-c", "trap '' XFSZ; ulimit -f 80; exec \"$0\" \"$@\"", ZW_BINARY});
        run = zwtest::runProcess("/bin/sh", args, {"DISPLAY", "WAYLAND_DISPLAY"}, env);
    }
    EXPECT_NE(run.output.find("ServiceDemo: share"), std::string::npos) << "the demo did not share:\n"
                                                                        << run.output;
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("screenshot: cannot write " + shot), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("could not save the picture [" + picture + "]"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("file saved"), std::string::npos) << run.output;
    EXPECT_EQ(readAll(picture), "earlier picture");
    EXPECT_FALSE(std::filesystem::exists(shot));
    EXPECT_EQ(temporaryFiles(pictures + "/Zigwalk"), 0);
    EXPECT_EQ(temporaryFiles(std::filesystem::path(shot).parent_path().string()), 0);
    ::usleep(200000);
    EXPECT_FALSE(std::filesystem::exists(opened)) << "the viewer was asked to open " << readAll(opened);
    disk.reset();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
}

INSTANTIATE_TEST_SUITE_P(Ways, SharePictureFullDiskTest,
                         ::testing::Values(FullBy::Tmpfs, FullBy::FileSizeLimit),
                         [](const ::testing::TestParamInfo<FullBy>& info) {
                             return std::string(info.param == FullBy::Tmpfs ? "SmallTmpfs" : "FileSizeLimit");
                         });

}  // namespace
