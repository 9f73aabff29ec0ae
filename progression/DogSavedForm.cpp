// The stored forms of the dog unlock states and the new dog list, kept apart from the manager so that
// the readers can be fuzzed on their own.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>

#include "progression/DogManager.h"
#include "util/StringHelper.h"

namespace {

// Reading of one stored line, with the matching rules of "dogID=%d unlockStatus=%d": white space in
// the pattern matches any run of white space (or none), a number may be preceded by white space and
// carries an optional sign, and text after the pattern is ignored. Numbers outside the int range do
// not match.
class LineReader {
public:
    explicit LineReader(const std::string& line) : mText(line) {}
    void skipSpace() {
        while (mPos < mText.size() && std::isspace(static_cast<unsigned char>(mText[mPos]))) ++mPos;
    }
    bool literal(const char* text) {
        for (const char* c = text; *c; ++c, ++mPos)
            if (mPos >= mText.size() || mText[mPos] != *c) return false;
        return true;
    }
    bool number(int& out) {
        skipSpace();
        size_t pos = mPos;
        bool negative = false;
        if (pos < mText.size() && (mText[pos] == '-' || mText[pos] == '+')) negative = mText[pos++] == '-';
        const size_t digits = pos;
        long long value = 0;
        while (pos < mText.size() && std::isdigit(static_cast<unsigned char>(mText[pos]))) {
            value = value * 10 + (mText[pos++] - '0');
            if (value > static_cast<long long>(INT_MAX) + 1) return false;
        }
        if (pos == digits) return false;
        if (negative) value = -value;
        if (value > INT_MAX || value < INT_MIN) return false;
        out = static_cast<int>(value);
        mPos = pos;
        return true;
    }

private:
    const std::string& mText;
    size_t mPos = 0;
};

bool isBlank(const std::string& line) {
    return std::all_of(line.begin(), line.end(),
                       [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

}  // namespace

std::string DogManager::encodeUnlockData(const std::map<int, UnlockStatus>& statuses) {
    std::string text;
    encodeUnlockData(statuses, text);
    return text;
}

void DogManager::encodeUnlockData(const std::map<int, UnlockStatus>& statuses, std::string& text) {
    // Line by line into the caller's string, which keeps its storage from one save to the next.
    text.clear();
    for (const auto& entry : statuses) {
        char line[64];
        const int n = std::snprintf(line, sizeof line, "dogID=%d unlockStatus=%d\n", entry.first,
                                    static_cast<int>(entry.second));
        if (n > 0) text.append(line, std::min(static_cast<size_t>(n), sizeof line - 1));
    }
}

bool DogManager::decodeUnlockData(const std::string& text, std::map<int, UnlockStatus>& out) {
    bool allRead = true;
    for (const std::string& line : kelvane::StringHelper::split(text, '\n')) {
        if (isBlank(line)) continue;
        LineReader reader(line);
        int dogID = 0;
        int status = 0;
        reader.skipSpace();
        bool ok = reader.literal("dogID=") && reader.number(dogID);
        if (ok) {
            reader.skipSpace();
            ok = reader.literal("unlockStatus=") && reader.number(status);
        }
        if (!ok || status < DogLocked || status > DogUnlocked) {
            allRead = false;
            continue;
        }
        out[dogID] = static_cast<UnlockStatus>(status);
    }
    return allRead;
}

std::string DogManager::encodeNewDogList(const std::vector<int>& dogs) {
    std::string text;
    for (int dogID : dogs) text += "dogID=" + std::to_string(dogID) + "\n";
    return text;
}

bool DogManager::decodeNewDogList(const std::string& text, std::vector<int>& out) {
    bool allRead = true;
    for (const std::string& line : kelvane::StringHelper::split(text, '\n')) {
        if (isBlank(line)) continue;
        LineReader reader(line);
        int dogID = 0;
        reader.skipSpace();
        if (!reader.literal("dogID=") || !reader.number(dogID)) {
            allRead = false;
            continue;
        }
        out.push_back(dogID);
    }
    return allRead;
}
