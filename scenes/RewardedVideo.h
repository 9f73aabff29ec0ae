// The rewarded videos the game screen's dialogs offer (a revive, bonus stars): asks the ad manager
// for the revive video and reports once, when the video service says the player earned the reward.
// A video closed before its reward grants nothing (the providers tell it apart: AdMob rewards after
// its finished notification, AdColony before), and one that never ends grants nothing either, so a
// dialog waiting for a video stays usable.
#pragma once

#include <functional>

namespace eng {
class Node;
}

class RewardedVideo {
public:
    // The fade alert's text when no video could start.
    static constexpr const char* kFailText = "Fail to play video, try again!";

    // Whether a provider has the revive video ready: where none can fill (the web, a desktop set to
    // no fill), the dialogs offer no video choice at all.
    static bool isAvailable();
    // Starts the revive video; `rewarded` is called at most once, when the player earned the reward.
    // False when no video could start (then it is never called).
    static bool showReviveVideo(std::function<void()> rewarded);
    // Empties the ad manager's callbacks: a closing dialog hears no late answer of its video.
    static void forget();
    // The fade alert "Fail to play video, try again!" 80 points below the top of the screen, on a dark
    // backing (it crosses the dialogs' titles).
    static void showFailAlert(eng::Node* parent);
};
