// Calls into the app's native side by class name, method name and signature: JNI static methods on
// Android ("com.kelvane.Zigwalk.util.ShareHelper" "shareScoreImage" "()V"); on the desktop and in
// tests, a table of the few methods the game calls, done natively (the pictures directory, sharing
// the saved score picture). A method that does not exist returns false and leaves `result` empty.
#pragma once

#include <string>

namespace eng {

class NativeBridge {
public:
    virtual ~NativeBridge() = default;
    // `argument` is passed when the signature takes one string ("(Ljava/lang/String;)V").
    virtual bool callStatic(const std::string& className, const std::string& methodName,
                            const std::string& signature, const std::string& argument,
                            std::string& result) = 0;
};

}  // namespace eng
