/*
 * Passes the game's rating calls on to the engine's rating prompt, looked up afresh for each call
 * and skipped where the platform has none. One instance, created on first use, registers itself as
 * the prompt's listener in init.
 */
#include "services/RateAppHelper.h"

#include "engine/core/Log.h"
#include "engine/services/Services.h"

namespace {
RateAppHelper* gInstance = nullptr;
}

RateAppHelper* RateAppHelper::getInstance() {
    if (!gInstance) gInstance = new RateAppHelper();
    return gInstance;
}

void RateAppHelper::destroyInstance() {
    delete gInstance;
    gInstance = nullptr;
}

RateAppHelper::~RateAppHelper() {
    // Take the registration back, or the prompt would keep a pointer to a deleted listener.
    if (mInitialised) {
        if (auto* service = eng::Services::instance().ratingPrompt()) service->setListener(nullptr);
    }
}

void RateAppHelper::init(bool force) {
    if (!force && mInitialised) return;
    eng::RatingPromptService* service = eng::Services::instance().ratingPrompt();
    if (!service) {
        ENG_LOGW("RateAppHelper::init: no rating prompt on this platform");
        return;
    }
    service->start();
    service->setListener(this);
    // Set last, so a call that found no prompt can be repeated without force.
    mInitialised = true;
}

void RateAppHelper::showRatePrompt(bool force) {
    if (auto* service = eng::Services::instance().ratingPrompt()) service->showPrompt(force);
}

void RateAppHelper::increaseUserEventCounter() {
    if (auto* service = eng::Services::instance().ratingPrompt()) service->addUserEvent();
}
