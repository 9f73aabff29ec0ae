#include "platform/desktop/DesktopBridge.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "engine/core/Log.h"

extern char** environ;

namespace eng {

namespace {

std::string homeDirectory() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : "";
}

// XDG_PICTURES_DIR="$HOME/Pictures" from user-dirs.dirs; empty when absent.
std::string picturesFromUserDirs() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string home = homeDirectory();
    if ((!config || !*config) && home.empty()) return "";
    std::string dir = config && *config ? config : home + "/.config";
    std::ifstream in(dir + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_PICTURES_DIR=";
        if (line.compare(0, key.size(), key) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.compare(0, 5, "$HOME") == 0) {
            if (home.empty()) return "";
            value = home + value.substr(5);
        }
        if (!value.empty() && value[0] == '/') return value;
    }
    return "";
}

// Without a home there is no pictures folder of the user's: a folder of this user's own in the
// temporary directory, created private. One that is there already must be a real directory (not a
// link), owned by this user and closed to everyone else, or nothing is written there: the
// temporary directory is shared, and anything another user planted in it could be read or
// written through.
std::string privateTemporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp == '/' ? tmp : "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    const std::string dir = base + "/Zigwalk-" + std::to_string(::geteuid());
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        ENG_LOGE("DesktopBridge: cannot make the pictures folder %s: %s", dir.c_str(), std::strerror(errno));
        return "";
    }
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0) {
        ENG_LOGE("DesktopBridge: %s is not a private folder of this user; nothing is written there",
                 dir.c_str());
        return "";
    }
    return dir;
}

}  // namespace

std::string DesktopBridge::picturesDirectory() {
    std::string dir = picturesFromUserDirs();
    if (dir.empty()) {
        const std::string home = homeDirectory();
        if (home.empty()) return privateTemporaryFolder();
        dir = home + "/Pictures";
    }
    return dir + "/Zigwalk";
}

bool DesktopBridge::openWithDesktop(const std::string& target) {
    const char* custom = std::getenv("ZIGWALK_OPENER");
    std::string program = custom && *custom ? custom : "xdg-open";
    std::string argument = target;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        ENG_LOGW("DesktopBridge: cannot start %s", program.c_str());
        return false;
    }
    // Reaped in the background so that no zombie is left; the game does not wait for it.
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    return true;
}

bool DesktopBridge::callStatic(const std::string& className, const std::string& methodName,
                               const std::string& signature, const std::string& argument,
                               std::string& result) {
    result.clear();
    if (className == "com.kelvane.Zigwalk.util.DeviceHelper" && methodName == "getExternalPath" &&
        signature == "()Ljava/lang/String;") {
        result = picturesDirectory();
        return true;
    }
    if (className == "com.kelvane.Zigwalk.util.ShareHelper" && methodName == "shareScoreImage" &&
        signature == "()V") {
        const std::string dir = picturesDirectory();
        if (dir.empty()) {
            ENG_LOGW("DesktopBridge: no pictures folder to share from");
            return true;
        }
        const std::string picture = dir + "/orbipup_share.png";
        if (::access(picture.c_str(), R_OK) != 0) {
            ENG_LOGW("DesktopBridge: no share picture at %s", picture.c_str());
            return true;
        }
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetClipboardText(picture.c_str());
        openWithDesktop(picture);
        ENG_LOGI("DesktopBridge: shared %s (path on the clipboard)", picture.c_str());
        return true;
    }
    return false;
}

}  // namespace eng
