// Wraps the platform's rating prompt (engine/services/RatingPromptService.h). The prompt applies
// its own rules unless forced; its "rate" opens the store page.
#pragma once

#include "engine/services/RatingPromptService.h"

class RateAppHelper : public eng::RatingPromptListener {
public:
    static RateAppHelper* getInstance();
    static void destroyInstance();

    // Starts the service and listens to it; again only when forced.
    void init(bool force);
    bool isInitialised() const { return mInitialised; }
    void showRatePrompt(bool force);
    void increaseUserEventCounter();
    void reset() {}

    void onPromptDisplayed() override {}
    void onPromptDeclined() override {}
    void onPromptRated() override {}
    void onPromptRemindLater() override {}

private:
    RateAppHelper() = default;
    ~RateAppHelper() override;
    bool mInitialised = false;
};
