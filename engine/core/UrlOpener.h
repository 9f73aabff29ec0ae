// Opening a web page in the player's browser. Only plain http and https addresses are handed on;
// anything else (another scheme, spaces, control characters, no host) is refused and logged, so a
// configured address can never make the platform run or open something else.
// The platform installs the handler that talks to the browser; without one nothing opens.
#pragma once

#include <functional>
#include <string>

namespace eng {

class UrlOpener {
public:
    // Gets a checked web address; true when the browser was asked.
    using Handler = std::function<bool(const std::string& url)>;

    static void setHandler(Handler handler);
    static bool hasHandler();
    // "http://" or "https://" (any case) followed by a host, and only printable ASCII without spaces,
    // quotes or backslashes.
    static bool isWebAddress(const std::string& url);
    // False (logged) for an address that is not a web address, or without a handler.
    static bool openURL(const std::string& url);
};

}  // namespace eng
