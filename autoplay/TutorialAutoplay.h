// The autoplay's tutorial: plays the guided first run like a new player who does what each step shows.
// It looks at the tutorial overlay as a player looks at the screen (which step's hint shows, where its
// areas are) and acts only through the player's input: a tap once a message has been read, the slanted
// line dragged from the start area into the end area. It never writes the world's or the tutorial's
// state.
#pragma once

#include <functional>

#include "engine/core/Math.h"

class GameWorld;
class TutorialLayer;

class TutorialAutoplay {
public:
    using Tap = std::function<void(const eng::Vec2& at)>;
    using Drag = std::function<void(const eng::Vec2& from, const eng::Vec2& to)>;
    // Frames a new player takes to read a message before tapping.
    static constexpr int kReadingFrames = 45;

    TutorialAutoplay(Tap tap, Drag drag) : mTap(std::move(tap)), mDrag(std::move(drag)) {}

    // One frame of play. True while the world is in its tutorial (the caller then plays nothing else).
    bool step(GameWorld* world);
    // Gestures made so far (a tap or a drag each).
    int getGestureCount() const { return mGestures; }
    // The overlay of the tutorial under way, or nullptr.
    static TutorialLayer* findTutorialLayer(GameWorld* world);

private:
    Tap mTap;
    Drag mDrag;
    int mStep = -1;   // the step being waited on
    int mWaited = 0;  // frames it has been waiting
    int mGestures = 0;
};
