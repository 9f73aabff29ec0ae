// Where the game may put files the player sees (the share picture): the app's external storage on
// Android, the pictures directory on the desktop.
#pragma once

#include <string>

class DeviceHelper {
public:
    static constexpr const char* kClassName = "com.kelvane.Zigwalk.util.DeviceHelper";
    // The native helper's "getExternalPath"; empty when the platform has none.
    static std::string getStoragePath();
    static std::string getFilePathAtStorage(const std::string& name);
};
