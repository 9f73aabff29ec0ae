// The name a player shows on the online leaderboards: the game's settings and the server check it
// the same way. Whitespace at both ends is trimmed; what is left must be valid UTF-8 of 1 to
// kMaxCodePoints printable characters (no control or format characters such as direction
// overrides or zero-width joiners, no surrogates, private-use or unassigned-by-rule code points).
#pragma once

#include <string>

namespace DisplayName {

constexpr size_t kMaxCodePoints = 20;

struct Result {
    bool ok = false;
    std::string name;    // the trimmed name when ok
    std::string reason;  // why not, for the player
};

Result check(const std::string& text);

}  // namespace DisplayName
