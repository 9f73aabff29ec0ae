// The desktop's side of the native helpers the game calls, and its URL opener:
//   DeviceHelper "getExternalPath": the user's pictures directory (XDG_PICTURES_DIR from
//     $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Pictures) + "/Zigwalk"; without HOME a private
//     folder of this user's, ${TMPDIR:-/tmp}/Zigwalk-<uid> (0700, never through a link);
//   ShareHelper "shareScoreImage": opens <that directory>/orbipup_share.png with the desktop's
//     default viewer and puts its path on the clipboard.
// The viewer is started directly with an argument list, never through a shell; the program can be
// replaced with $ZIGWALK_OPENER (tests point it at a recorder). Web pages open through SDL_OpenURL
// (DesktopServices.cpp).
#pragma once

#include <string>

#include "engine/services/NativeBridge.h"

namespace eng {

class DesktopBridge : public NativeBridge {
public:
    bool callStatic(const std::string& className, const std::string& methodName, const std::string& signature,
                    const std::string& argument, std::string& result) override;

    // The pictures directory + "/Zigwalk" (not created here). Without HOME the private temporary
    // folder (created here), or empty when what is there is not a private folder of this user.
    static std::string picturesDirectory();
    // Starts `$ZIGWALK_OPENER or xdg-open` with one argument, without waiting; false when it cannot start.
    static bool openWithDesktop(const std::string& target);
};

}  // namespace eng
