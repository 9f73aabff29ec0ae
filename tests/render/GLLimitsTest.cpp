// What the GL driver refuses does not break a frame: a picture larger than the largest texture it
// takes is drawn scaled (one log line), an error some earlier call left is reported instead of
// failing the frame's capture, and a notice with 1,500 note lines from a local server still gives
// a screenshot.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/nodes/Sprite.h"
#include "platform/desktop/GLHeaders.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunProcess.h"

namespace {

using namespace eng;

class GLLimitsTest : public RenderFixture {};

TEST_F(GLLimitsTest, APictureLargerThanTheDriverTakesIsDrawnScaled) {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    ASSERT_GT(largest, 0);
    // Two texels wide, taller than any texture may be: red above, blue below.
    const int width = 2, height = largest + 512;
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4, 255);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
            const bool top = y < height / 2;
            p[0] = top ? 255 : 0;
            p[1] = 0;
            p[2] = top ? 0 : 255;
        }
    zwtest::LogCapture log(false);
    Texture* texture = Texture::createWithPixels(rgba.data(), width, height);
    ASSERT_NE(texture, nullptr);
    Scene* scene = Scene::create();
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setScale(float(kWidth) / float(width), float(kHeight) / float(height));
    sprite->setPosition(Vec2(kWidth * 0.5f, kHeight * 0.5f));
    scene->addChild(sprite);
    drawScene(scene);
    EXPECT_TRUE(near(px(160, 400), Color4B(255, 0, 0, 255), 8));
    EXPECT_TRUE(near(px(160, 80), Color4B(0, 0, 255, 255), 8));
    EXPECT_EQ(log.count("larger than the driver takes"), 1u) << log.text();
    EXPECT_EQ(log.count("GL error"), 0u) << log.text();
}

TEST_F(GLLimitsTest, AnErrorLeftByAnEarlierCallDoesNotFailTheCapture) {
    zwtest::LogCapture log(false);
    glEnable(0x7fff);  // not a capability: GL_INVALID_ENUM, left set
    Scene* scene = Scene::create();
    drawScene(scene);
    EXPECT_TRUE(log.contains("GL error 0x0500")) << log.text();
}

TEST(UpdateNoticeScreenshotTest, ANoticeWithFifteenHundredNoteLinesStillGivesAScreenshot) {
    std::string answer = R"({"latest": 99, "required": 40, "link": "https://example.org/zigwalk", "note": [)";
    for (int i = 0; i < 1500; ++i)
        answer += (i ? ",\"" : "\"") + std::string("Line ") + std::to_string(i) + "\"";
    answer += "]}";
    zwtest::LocalHttpServer server({{"/v1/version", {200, answer}}});
    ASSERT_GT(server.port(), 0);
    char pattern[] = "/tmp/zw-notice-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string shot = dir + "/notice.png";
    const zwtest::ProcessResult run =
        // --verbose: the info line checked below.
        zwtest::runZigwalk({"--verbose", "--service-demo", "update", "--data-dir", dir + "/data", "--window",
                            "360x640", "--frames", "240", "--screenshot", shot},
                           {"DISPLAY", "WAYLAND_DISPLAY"},
                           {"ZIGWALK_UPDATE_URL=" + server.url("/v1/version"), "SDL_VIDEODRIVER=offscreen",
                            "ASAN_OPTIONS=detect_leaks=0"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("cut to fit the notice"), std::string::npos) << "no notice was shown:\n"
                                                                           << run.output;
    EXPECT_EQ(run.output.find("GL error"), std::string::npos) << run.output;
    EXPECT_GT(std::filesystem::exists(shot) ? std::filesystem::file_size(shot) : 0, 1000u);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
