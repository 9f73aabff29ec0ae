/*
 * Passes static Java method calls to the platform's native bridge, with a fixed JVM signature for
 * each kind of method. The public functions go through one local helper, which looks up the bridge
 * on each call and turns a missing bridge or a failed call into a log line and an empty result.
 */
#include "services/AndroidHelper.h"

#include "engine/core/Log.h"
#include "engine/services/Services.h"

namespace {

// Clears the result on failure, so text the bridge may already have written never reaches
// getStaticVoidMethodResult, which ignores the returned flag.
bool call(const std::string& className, const std::string& methodName, const char* signature,
          const std::string& argument, std::string& result) {
    eng::NativeBridge* bridge = eng::Services::instance().bridge();
    if (!bridge || !bridge->callStatic(className, methodName, signature, argument, result)) {
        ENG_LOGW("getStaticMethodInfo: fail to get the method %s", methodName.c_str());
        result.clear();
        return false;
    }
    return true;
}

}  // namespace

void AndroidHelper::callVoidStaticMethod(const std::string& className, const std::string& methodName) {
    std::string ignored;
    call(className, methodName, "()V", "", ignored);
}

void AndroidHelper::callVoidStaticMethod(const std::string& className, const std::string& methodName,
                                         const std::string& text) {
    std::string ignored;
    call(className, methodName, "(Ljava/lang/String;)V", text, ignored);
}

std::string AndroidHelper::getStaticVoidMethodResult(const std::string& className,
                                                     const std::string& methodName) {
    std::string result;
    call(className, methodName, "()Ljava/lang/String;", "", result);
    return result;
}
