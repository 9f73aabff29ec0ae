// Opens a menu screen or dialog by name over the running scene, for looking at screens without
// playing to them (`zigwalk --open-screen NAME[:ID]`) and for tests:
//   dogs[:P]         the dog selection (at planet P's team)
//   shop             the star shop as a full screen;   shop-dialog  as a dialog over the main screen
//   dog-info:D       dog D's details over the dog selection
//   buy-dog:D        the new-dog announcement;   unlock-dog:D  the unlock announcement after a run
//   suggestion:D     the offer of dog D;         unlock-planet:P  the announcement of planet P
//   settings, credits (credits-secret: with the developer panel open), gm (gm-maps, gm-dogs: with
//   the map or dog chooser over it), game (a run, the tutorial when it is due)
#pragma once

#include <string>

#include "app/AppDelegate.h"

namespace MenuScreens {

// The names above, for the usage text.
const char* names();
// Opens it over the running scene; false for an unknown name.
bool open(const std::string& request);

}  // namespace MenuScreens

// The game as launched, with one menu screen opened over the main screen after its first frame.
class OpenScreenApp : public AppDelegate {
public:
    explicit OpenScreenApp(std::string request) : mRequest(std::move(request)) {}
    bool applicationDidFinishLaunching() override;
    bool failed() const { return mFailed; }

private:
    std::string mRequest;
    bool mFailed = false;
};
