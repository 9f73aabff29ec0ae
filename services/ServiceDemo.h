// Development hook: the game as usual, and one service called a moment after the launch, so the
// desktop's store sheet, video, leaderboard, rating prompt, update notice or share can be seen
// (and screenshotted) without the screen that calls it:
//   zigwalk --service-demo store|video|leaderboard|rate|update|share [--frames N --screenshot x.png]
// "update" asks the configured address (or $ZIGWALK_UPDATE_URL when set).
#pragma once

#include <string>

#include "app/AppDelegate.h"

class ServiceDemoApp : public AppDelegate {
public:
    // Names the modes take; false for anything else.
    static bool isKnown(const std::string& service);

    explicit ServiceDemoApp(const std::string& service) : mService(service) {}
    bool applicationDidFinishLaunching() override;

private:
    void trigger();
    std::string mService;
};
