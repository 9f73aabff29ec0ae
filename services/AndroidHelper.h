// Calls of static methods of the app's native helper classes, through the platform's native bridge
// (engine/services/NativeBridge.h: JNI on Android, a small native table on the desktop and in
// tests). A method that cannot be found is logged and gives the empty string.
#pragma once

#include <string>

class AndroidHelper {
public:
    // Signature "()V".
    static void callVoidStaticMethod(const std::string& className, const std::string& methodName);
    // Signature "(Ljava/lang/String;)V".
    static void callVoidStaticMethod(const std::string& className, const std::string& methodName,
                                     const std::string& text);
    // Signature "()Ljava/lang/String;".
    static std::string getStaticVoidMethodResult(const std::string& className, const std::string& methodName);
};
