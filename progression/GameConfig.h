// The game's configuration: a few settings that are neither content nor saved progress, read from
// "json/config.json" among the assets and then from "config.json" in the user data directory, whose
// values win (a maintainer changes them there without a new build). Read once, on first use.
//
//   developerCode   the text that switches developer mode on (credits screen); empty: never
//   facebookPage    the game's Facebook page (an http(s) address)
//   twitterPage     the game's Twitter page (an http(s) address)
//   serverURL       the game's online server (http(s), e.g. "http://127.0.0.1:8123"); empty or none:
//                   no online service at all (the local leaderboard, no update check, no request)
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
    static constexpr const char* kServerURL = "serverURL";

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
    // The configured server without a trailing slash, "" when none is set or the value is not an
    // http(s) address (logged once per value).
    std::string getServerURL() const;
    // Sets the server for this process (the --server option, the web page's ?server=); an empty
    // text clears it. false, and nothing changed, when the text is not an http(s) address. A value
    // set here stays over the files' value when they are read again.
    bool setServerURL(const std::string& url);
    // Forgets the value setServerURL gave: the files' value counts again from the next reload().
    void clearServerOverride() { mServerOverridden = false; }
    // Forgets every value and override: the next instance() reads the files again, as at a
    // process's start (tests that start several games in one process).
    void forgetForTests() {
        mValues.clear();
        mServerOverridden = false;
        mServerOverride.clear();
        mLoaded = false;
    }

private:
    GameConfig() = default;

    std::map<std::string, std::string> mValues;
    // The server given on the command line or the page address; kept over reload().
    bool mServerOverridden = false;
    std::string mServerOverride;
    bool mLoaded = false;
};
