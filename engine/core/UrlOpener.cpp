// The browser hand-off and its address check.
#include "engine/core/UrlOpener.h"

#include <cctype>

#include "engine/core/Log.h"

namespace eng {

namespace {

// Built on the first call, so a handler can be set even from another file's static initialiser.
UrlOpener::Handler& handler() {
    static UrlOpener::Handler instance;
    return instance;
}

bool startsWithNoCase(const std::string& text, const char* prefix, size_t length) {
    if (text.size() < length) return false;
    for (size_t i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

void UrlOpener::setHandler(Handler h) {
    handler() = std::move(h);
}

bool UrlOpener::hasHandler() {
    return static_cast<bool>(handler());
}

bool UrlOpener::isWebAddress(const std::string& url) {
    size_t rest = 0;
    if (startsWithNoCase(url, "https://", 8)) {
        rest = 8;
    } else if (startsWithNoCase(url, "http://", 7)) {
        rest = 7;
    } else {
        return false;
    }
    if (url.size() > 2048) return false;
    // A host must follow the scheme.
    if (rest >= url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#') return false;
    for (char c : url) {
        // Unsigned, a UTF-8 byte such as 0xC3 is 195 and fails the upper bound, so a non-ASCII
        // address must arrive already encoded.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f || c == '"' || c == '\'' || c == '\\' || c == '`' || c == '<' ||
            c == '>') {
            return false;
        }
    }
    return true;
}

bool UrlOpener::openURL(const std::string& url) {
    if (!isWebAddress(url)) {
        ENG_LOGW("UrlOpener: refused to open \"%s\": not an http(s) address", url.c_str());
        return false;
    }
    // Calling an empty std::function throws, so this test must precede the call below.
    if (!handler()) {
        ENG_LOGW("UrlOpener: no browser on this platform; not opened: %s", url.c_str());
        return false;
    }
    ENG_LOGI("UrlOpener: opening %s", url.c_str());
    return handler()(url);
}

}  // namespace eng
