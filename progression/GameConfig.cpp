// Reading the configuration files.
#include "progression/GameConfig.h"

#include <rapidjson/document.h>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/services/HttpClient.h"

GameConfig* GameConfig::instance() {
    static GameConfig config;
    // Besides the first use, this reads again only after forgetForTests() has reset mLoaded.
    if (!config.mLoaded) config.reload();
    return &config;
}

std::string GameConfig::getString(const std::string& key, const std::string& fallback) const {
    auto it = mValues.find(key);
    return it == mValues.end() ? fallback : it->second;
}

void GameConfig::reload() {
    // Set before anything is read, so a missing or broken file is not tried again at each
    // instance() call.
    mLoaded = true;
    mValues.clear();
    eng::FileUtils& files = eng::FileUtils::instance();
    if (files.isFileExist(kAssetFile)) {
        mergeFromText(files.getStringFromFile(kAssetFile), kAssetFile);
    } else {
        ENG_LOGW("GameConfig: %s is missing; every setting keeps its fallback", kAssetFile);
    }
    // The user file is read by its full path: the search paths only cover the assets.
    const std::string userFile = files.getWritablePath() + kUserFile;
    if (files.isFileExist(userFile)) mergeFromText(files.getStringFromFile(userFile), userFile);
    // Comes after both files so that the override wins. Values given through setString() are not
    // put back and end with the clear above.
    if (mServerOverridden) mValues[kServerURL] = mServerOverride;
}

namespace {
// A server address as the services join paths to it: no trailing slash.
std::string trimServer(std::string url) {
    while (!url.empty() && (url.back() == '/' || url.back() == ' ')) url.pop_back();
    // Slashes and spaces are removed in any mix: "a/b/ / " becomes "a/b", and "//" becomes empty.
    return url;
}
}  // namespace

std::string GameConfig::getServerURL() const {
    const std::string url = trimServer(getString(kServerURL));
    if (url.empty() || eng::isWebUrl(url)) return url;
    // Remembers the last refused text across calls, so repeated questions about the same value log
    // one line.
    static std::string reported;
    if (reported != url) {
        reported = url;
        ENG_LOGE("GameConfig: %s is not an http or https address; playing offline", kServerURL);
    }
    return "";
}

bool GameConfig::setServerURL(const std::string& url) {
    const std::string trimmed = trimServer(url);
    // Checked before any member changes, so a refusal keeps the former server. An empty text
    // passes and, as an override, also hides the files' server.
    if (!trimmed.empty() && !eng::isWebUrl(trimmed)) return false;
    mServerOverridden = true;
    mServerOverride = trimmed;
    mValues[kServerURL] = trimmed;
    return true;
}

bool GameConfig::mergeFromText(const std::string& text, const std::string& origin) {
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (document.HasParseError() || !document.IsObject()) {
        ENG_LOGE("GameConfig: %s is not a JSON object of settings", origin.c_str());
        return false;
    }
    for (const auto& member : document.GetObject()) {
        // Taking the length from the parser keeps keys that contain a zero character whole.
        const std::string key(member.name.GetString(), member.name.GetStringLength());
        if (!member.value.IsString()) {
            ENG_LOGW("GameConfig: %s: \"%s\" is not a text; ignored", origin.c_str(), key.c_str());
            continue;
        }
        // Keys that this text does not name keep their earlier values, which lets the user file
        // change single settings.
        mValues[key] = std::string(member.value.GetString(), member.value.GetStringLength());
    }
    return true;
}
