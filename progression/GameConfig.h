// The game's configuration: a few settings that are neither content nor saved progress, read from
// "json/config.json" among the assets and then from "config.json" in the user data directory, whose
// values win (a maintainer changes them there without a new build). Read once, on first use.
//
//   developerCode   the text that switches developer mode on (credits screen); empty: never
//   facebookPage    the game's Facebook page (an http(s) address)
//   twitterPage     the game's Twitter page (an http(s) address)
#pragma once

#include <map>
#include <string>

class GameConfig {
public:
    static constexpr const char* kAssetFile = "json/config.json";
    static constexpr const char* kUserFile = "config.json";
    static constexpr const char* kDeveloperCode = "developerCode";
    static constexpr const char* kFacebookPage = "facebookPage";
    static constexpr const char* kTwitterPage = "twitterPage";

    static GameConfig* instance();

    // The value of a setting, or `fallback` when no file gives it.
    std::string getString(const std::string& key, const std::string& fallback = "") const;
    // Replaces a value for this process (tests, developer tools); nothing is written.
    void setString(const std::string& key, const std::string& value) { mValues[key] = value; }
    // Reads both files again (the user file's values over the assets').
    void reload();
    // Reads one JSON object of string members over the current values; false (logged) when the text
    // is not such an object. Members of other types are ignored with a log line.
    bool mergeFromText(const std::string& text, const std::string& origin);

    std::string getDeveloperCode() const { return getString(kDeveloperCode); }
    std::string getFacebookPage() const { return getString(kFacebookPage); }
    std::string getTwitterPage() const { return getString(kTwitterPage); }

private:
    GameConfig() = default;

    std::map<std::string, std::string> mValues;
    bool mLoaded = false;
};
