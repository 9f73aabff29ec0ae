/*
 * Asks the native helper for the storage path and puts the file name directly after it, adding no
 * separator.
 */
#include "services/DeviceHelper.h"

#include "services/AndroidHelper.h"

std::string DeviceHelper::getStoragePath() {
    return AndroidHelper::getStaticVoidMethodResult(kClassName, "getExternalPath");
}

std::string DeviceHelper::getFilePathAtStorage(const std::string& name) {
    return getStoragePath() + name;
}
