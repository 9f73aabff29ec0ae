#include "engine/core/Application.h"

#include "engine/core/Director.h"
#include "engine/core/Log.h"

namespace eng {

Application* Application::sInstance = nullptr;

Application::Application() {
    if (sInstance) ENG_LOGW("Application: a second application object replaces the first");
    sInstance = this;
}

Application::~Application() {
    if (sInstance == this) sInstance = nullptr;
}

Application* Application::getInstance() {
    return sInstance;
}

void Application::applicationDidEnterBackground() {
    Director::instance().stopAnimation();
}

void Application::applicationWillEnterForeground() {
    Director::instance().startAnimation();
}

bool Application::stepFrame(float elapsed) {
    Director& d = Director::instance();
    if (!d.isAnimating()) return false;
    // Time spent in the background never reaches the game; the rest is simulated in fixed steps.
    d.advance(d.consumeResumeFlag() ? 0.0 : double(elapsed));
    return true;
}

}  // namespace eng
