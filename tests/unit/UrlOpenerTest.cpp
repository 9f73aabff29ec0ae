// Which addresses the browser hand-off lets through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/UrlOpener.h"
#include "tests/support/LogCapture.h"

namespace {

// Runs a table of addresses through isWebAddress, then checks that openURL hands only an accepted
// address to the installed handler. The handler belongs to UrlOpener itself, not to a test, so the
// second test expects none at its start and removes its own at its end.
TEST(UrlOpenerTest, OnlyPlainWebAddressesPass) {
    struct Case {
        const char* url;
        bool ok;
    };
    const Case cases[] = {
        {"https://www.facebook.com/zigwalkgame", true},
        {"http://twitter.com/zigwalkgame?lang=en#top", true},
        {"HTTPS://EXAMPLE.ORG/", true},
        {"", false},
        {"https://", false},
        {"https:///path", false},
        {"ftp://example.org/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"example.org", false},
        {"https://example.org/a b", false},
        {"https://example.org/\"; rm -rf ~", false},
        {"https://example.org/\n--option", false},
        {"https://example.org/`id`", false},
        {"https://exa\xc3\xa9mple.org/", false},
        {"-https://example.org/", false},
    };
    for (const Case& c : cases) EXPECT_EQ(eng::UrlOpener::isWebAddress(c.url), c.ok) << c.url;
}

TEST(UrlOpenerTest, RefusedAndUnhandledAddressesReachNoBrowser) {
    std::vector<std::string> opened;
    zwtest::LogCapture log;
    EXPECT_FALSE(eng::UrlOpener::openURL("https://example.org/"));  // no handler yet
    EXPECT_TRUE(log.contains("no browser"));
    // The lambda holds a reference to the local list, so it must be uninstalled before this test
    // returns.
    eng::UrlOpener::setHandler([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_FALSE(eng::UrlOpener::openURL("file:///etc/passwd"));
    EXPECT_TRUE(eng::UrlOpener::openURL("https://example.org/"));
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/"});
    eng::UrlOpener::setHandler(nullptr);
    EXPECT_FALSE(eng::UrlOpener::hasHandler());
}

}  // namespace
