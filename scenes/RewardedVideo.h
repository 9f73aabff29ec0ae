// The rewarded videos the game screen's dialogs offer (a revive, bonus stars): asks the video
// service for the revive video and reports once, when it has finished, whether it rewarded the
// player. A dialog grants nothing for a video that was closed before its reward.
#pragma once

#include <functional>

namespace eng {
class Node;
}

class RewardedVideo {
public:
    // The fade alert's text when no video could start.
    static constexpr const char* kFailText = "Fail to play video, try again!";

    // Starts the revive video; `done(rewarded)` is called once when it has finished. False when no
    // video could start (then `done` is never called).
    static bool showReviveVideo(std::function<void(bool rewarded)> done);
    // The fade alert "Fail to play video, try again!" 80 points below the top of the screen.
    static void showFailAlert(eng::Node* parent);
};
