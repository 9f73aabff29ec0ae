#include "services/AppHelper.h"

// Both come from the build (CMakeLists.txt sets them on this file only).
#ifndef ZW_APP_VERSION
#define ZW_APP_VERSION "0.0.0"
#endif
#ifndef ZW_BUILD_NUMBER
#define ZW_BUILD_NUMBER 45
#endif

std::string AppHelper::getVersionString() {
    return ZW_APP_VERSION;
}

int AppHelper::getBuildNumber() {
    return ZW_BUILD_NUMBER;
}
