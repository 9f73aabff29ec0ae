/*
 * Logs both arguments, then calls the platform's static share method, which is given neither of
 * them.
 */
#include "services/ShareHelper.h"

#include "engine/core/Log.h"
#include "services/AndroidHelper.h"

void ShareHelper::share(const std::string& message, const std::string& path) {
    ENG_LOGD("ShareHelper::share: %s [%s]", message.c_str(), path.c_str());
    AndroidHelper::callVoidStaticMethod(kClassName, "shareScoreImage");
}
