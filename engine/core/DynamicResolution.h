// Dynamic resolution: picks how many pixels per CSS pixel (or per window point) a frame is drawn
// at, from how late the frames come. A browser on a low-end phone cannot fill every pixel of a
// high-density screen sixty times a second; fewer pixels, scaled up by the page, keep the game
// moving while text and pictures stay as sharp as that scale allows.
//
// Frames are judged in windows of a few dozen (or of half a second, so a phone drawing five frames a
// second comes down in a few seconds, not a minute): a window with many late frames lowers the scale
// one step, a run of windows without one raises it one step again. A raise that is lowered again
// soon makes the next raise wait twice as long (up to a limit), so a scale that the machine cannot
// quite hold is not tried over and over; a raise that holds halves that wait again.
//
// Every raise is a trial that costs late frames when it fails, and a player sees them as stutter:
// a window ends as soon as it has late frames enough to lower, and the first window after a raise
// ends at its third late frame (the scale below held), so a failed trial costs a handful of frames.
// Intervals of a stall (a hidden tab, a long load) are not judged, nor the frames just after a
// lowering (the drawing buffer is made anew, every text rasterised again); after a raise only the
// first two, so a trial is judged from its start.
#pragma once

namespace eng {

class DynamicResolution {
public:
    struct Config {
        float targetInterval = 1.f / 60.f;  // seconds
        float lateFactor = 1.25f;           // an interval over target * this is late
        float stallInterval = 0.25f;        // intervals longer than this are not judged
        int windowFrames = 30;              // frames judged together,
        float windowSeconds = 0.5f;         // or fewer when they take this long (at least 3)
        float lowerAtLate = 0.25f;          // this share of late frames in a window lowers the scale
        float raiseAtLate = 0.f;            // at most this share, window after window, raises it
        int raiseWindows = 8;               // good windows in a row before a raise
        int maxRaiseWindows = 256;          // the longest wait after failed raises
        float step = 0.8f;                  // a lowering multiplies the scale by this
        int trialLate = 3;                  // late frames that end a raise's first window at once
        int settleFrames = 20;              // frames not judged after a lowering or a reset,
        float settleSeconds = 0.25f;        // or fewer when they take this long
        int raiseSettleFrames = 2;          // frames not judged after a raise (the resize itself)
    };

    DynamicResolution();
    explicit DynamicResolution(const Config& config);

    // The scales allowed (lowest <= highest; swapped otherwise). The scale is kept inside; the
    // first range given starts at its highest.
    void setRange(float lowest, float highest);
    float scale() const { return mScale; }
    float lowest() const { return mLowest; }
    float highest() const { return mHighest; }

    // One frame's interval in seconds; true when the scale changed.
    bool addFrame(float intervalSeconds);
    // Forgets the frames seen (after a pause); the scale stays.
    void reset();

    // Good windows in a row the next raise waits for.
    int raiseWait() const { return mRaiseWait; }

private:
    void startWindow(int settle);

    Config mConfig;
    float mLowest = 1.f;
    float mHighest = 1.f;
    float mScale = 1.f;
    bool mRangeSet = false;
    int mSettle = 0;
    float mSettleTime = 0.f;
    int mFrames = 0;
    float mWindowTime = 0.f;
    int mLate = 0;
    int mGoodWindows = 0;
    int mRaiseWait = 0;
    int mWindowsSinceRaise = -1;  // -1: no raise on trial
};

}  // namespace eng
