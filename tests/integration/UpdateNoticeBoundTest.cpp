// An update answer with 1,500 note lines from a server on 127.0.0.1, fetched by the desktop's HTTP
// client into the game booted headless: the notice shows a few lines, cut to fit its text area
// and marked as cut.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/services/Services.h"
#include "engine/ui/Text.h"
#include "platform/desktop/CurlHttpClient.h"
#include "services/UpdateChecker.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/LocalHttpServer.h"

namespace {

// Builds a JSON answer in memory, serves it from a local server and steps the game until the
// checker's request is over, then reads the popup's message. The client version, 45, lies between
// the required 40 and the latest 50.
TEST(UpdateNoticeBoundTest, FifteenHundredNoteLinesShowAsAFewThatFit) {
    std::string answer = R"({"latest": 50, "required": 40, "link": "https://example.org/zigwalk", "note": [)";
    for (int i = 0; i < 1500; ++i)
        answer += (i ? ",\"" : "\"") + std::string("Line ") + std::to_string(i) + "\"";
    answer += "]}";
    zwtest::LocalHttpServer server({{"/v1/version", {200, answer}}});
    ASSERT_GT(server.port(), 0);
    eng::Services::instance().setHttp(std::make_unique<eng::CurlHttpClient>());
    zwtest::HeadlessGame::Options options;
    // Launching is held back so that the version and URL are set before launch() runs.
    options.launch = false;
    zwtest::HeadlessGame game(options);
    UpdateChecker* checker = UpdateChecker::instance();
    checker->setClientVersion(45);
    checker->setCheckURL(server.url("/v1/version"));
    ASSERT_TRUE(game.launch());
    checker->setGUIFile("UpdateNoticeLayer.csb");
    checker->startChecking();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The answer arrives in real time, not game time, hence the short sleep between frames; the
    // deadline ends the wait if the request stays pending.
    while (checker->isRequestPending() && std::chrono::steady_clock::now() < deadline) {
        game.step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    game.step(1);
    ASSERT_NE(checker->getPopup(), nullptr) << game.log().text();

    auto* message = dynamic_cast<eng::ui::Text*>(game.findNode("messageText"));
    ASSERT_NE(message, nullptr);
    const std::string shown = message->getString();
    const std::string cut = UpdateChecker::kCutMark;
    // Sizes are unsigned: a shorter text would wrap the subtraction below and make substr throw.
    ASSERT_GT(shown.size(), cut.size());
    EXPECT_EQ(shown.substr(0, 7), "Line 0\n");
    EXPECT_EQ(shown.substr(shown.size() - cut.size()), cut);
    EXPECT_LE(message->getTextSize().height, message->getContentSize().height);
    EXPECT_EQ(game.log().count("cut to fit the notice"), 1u);
}

}  // namespace
