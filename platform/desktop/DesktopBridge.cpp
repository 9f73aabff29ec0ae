#include "platform/desktop/DesktopBridge.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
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
    std::string dir = config && *config ? config : homeDirectory() + "/.config";
    std::ifstream in(dir + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_PICTURES_DIR=";
        if (line.compare(0, key.size(), key) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.compare(0, 5, "$HOME") == 0) value = homeDirectory() + value.substr(5);
        if (!value.empty() && value[0] == '/') return value;
    }
    return "";
}

}  // namespace

std::string DesktopBridge::picturesDirectory() {
    std::string dir = picturesFromUserDirs();
    if (dir.empty()) {
        std::string home = homeDirectory();
        dir = home.empty() ? "/tmp" : home + "/Pictures";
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
        const std::string picture = picturesDirectory() + "/orbipup_share.png";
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
