// Hands the saved score picture to the platform's share function: the native helper
// "com.kelvane.Zigwalk.util.ShareHelper" "shareScoreImage" "()V", which finds the picture at the
// storage path + "/orbipup_share.png" itself (the message and path are not passed over the bridge).
#pragma once

#include <string>

class ShareHelper {
public:
    static constexpr const char* kClassName = "com.kelvane.Zigwalk.util.ShareHelper";
    static void share(const std::string& message, const std::string& path);
};
