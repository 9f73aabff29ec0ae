/*
 * Creates the one Services registry on first use and destroys it on reset, checks URLs before
 * opening them, and formats a store product for the log. openURL reaches the installed opener only
 * after isWebUrl has accepted the URL; otherwise it logs the URL and returns false. The registry
 * pointer is a plain global without a lock.
 */
#include "engine/services/Services.h"

#include <cctype>
#include <cstdio>

#include "engine/core/Log.h"

namespace eng {

namespace {
Services* gServices = nullptr;

bool startsWithNoCase(const std::string& text, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}
}  // namespace

Services& Services::instance() {
    if (!gServices) gServices = new Services();
    return *gServices;
}

void Services::reset() {
    // Raw pointers and references obtained earlier dangle after this; the next instance() starts
    // with empty slots.
    delete gServices;
    gServices = nullptr;
}

bool isWebUrl(const std::string& url) {
    size_t schemeEnd = 0;
    if (startsWithNoCase(url, "http://"))
        schemeEnd = 7;
    else if (startsWithNoCase(url, "https://"))
        schemeEnd = 8;
    else
        return false;
    if (url.size() <= schemeEnd) return false;
    // No control characters or spaces: they cannot be part of a URL and could confuse an opener.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

bool Services::openURL(const std::string& url) {
    if (!isWebUrl(url)) {
        ENG_LOGW("Services::openURL: refused (only http and https are opened): %s", url.c_str());
        return false;
    }
    if (!mUrlOpener) {
        ENG_LOGW("Services::openURL: no URL opener on this platform: %s", url.c_str());
        return false;
    }
    return mUrlOpener(url);
}

std::string StoreProduct::describe() const {
    char price[32];
    std::snprintf(price, sizeof price, "%g", priceValue);
    return "name=" + name + " id=" + id + " type=" + (consumable ? "Consumble" : "Non-Consume") +
           " title=" + title + " description=" + description + " priceValue=" + price +
           " price=" + priceText + " currencyCode=" + currencyCode;
}

}  // namespace eng
