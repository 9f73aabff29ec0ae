// What the game needs of a rating prompt ("rate this app"): count significant user events and show
// a prompt, which applies its own rules (enough events, not declined) unless forced. Choosing
// "rate" opens the store page through eng::openURL. Listener calls happen on the main thread.
#pragma once

namespace eng {

class RatingPromptListener {
public:
    virtual ~RatingPromptListener() = default;
    virtual void onPromptDisplayed() = 0;
    virtual void onPromptDeclined() = 0;
    virtual void onPromptRated() = 0;
    virtual void onPromptRemindLater() = 0;
};

class RatingPromptService {
public:
    virtual ~RatingPromptService() = default;
    virtual void setListener(RatingPromptListener* listener) = 0;
    virtual void start() = 0;
    virtual void showPrompt(bool force) = 0;
    virtual void addUserEvent() = 0;
};

}  // namespace eng
