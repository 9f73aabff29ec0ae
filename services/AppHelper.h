// The application's version text and build number, as the build set them (the CMake project
// version and ZW_BUILD_NUMBER).
#pragma once

#include <string>

class AppHelper {
public:
    static std::string getVersionString();
    static int getBuildNumber();
};
