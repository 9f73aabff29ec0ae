#include "engine/core/DynamicResolution.h"

#include <algorithm>
#include <cmath>

namespace eng {

DynamicResolution::DynamicResolution() : DynamicResolution(Config{}) {}

DynamicResolution::DynamicResolution(const Config& config) : mConfig(config) {
    mConfig.windowFrames = std::max(1, mConfig.windowFrames);
    mConfig.raiseWindows = std::max(1, mConfig.raiseWindows);
    mConfig.maxRaiseWindows = std::max(mConfig.raiseWindows, mConfig.maxRaiseWindows);
    if (!(mConfig.step > 0.f && mConfig.step < 1.f)) mConfig.step = 0.8f;
    mRaiseWait = mConfig.raiseWindows;
    startWindow(mConfig.settleFrames);
}

void DynamicResolution::setRange(float lowest, float highest) {
    if (!(lowest > 0.f) || !(highest > 0.f)) return;
    if (lowest > highest) std::swap(lowest, highest);
    mLowest = lowest;
    mHighest = highest;
    mScale = mRangeSet ? std::clamp(mScale, lowest, highest) : highest;
    mRangeSet = true;
}

void DynamicResolution::reset() {
    mGoodWindows = 0;
    startWindow(mConfig.settleFrames);
}

void DynamicResolution::startWindow(int settle) {
    mSettle = settle;
    mSettleTime = 0.f;
    mFrames = 0;
    mWindowTime = 0.f;
    mLate = 0;
}

bool DynamicResolution::addFrame(float interval) {
    if (!(interval >= 0.f) || interval > mConfig.stallInterval) return false;
    if (mSettle > 0) {
        --mSettle;
        mSettleTime += interval;
        if (mSettleTime >= mConfig.settleSeconds) mSettle = 0;
        return false;
    }
    ++mFrames;
    mWindowTime += interval;
    if (interval > mConfig.targetInterval * mConfig.lateFactor) ++mLate;
    // A window ends early once it has late frames enough to lower the scale: a scale the machine
    // cannot hold costs as few late frames as can be. The first window after a raise ends after
    // fewer still: the scale below was known to hold.
    const int lateToLower =
        mWindowsSinceRaise == 0
            ? std::max(1, mConfig.trialLate)
            : std::max(1, int(std::ceil(mConfig.lowerAtLate * float(mConfig.windowFrames))));
    const bool windowDone = mFrames >= mConfig.windowFrames ||
                            (mFrames >= 3 && mWindowTime >= mConfig.windowSeconds) || mLate >= lateToLower;
    if (!windowDone) return false;

    const float late = float(mLate) / float(mFrames);
    const float before = mScale;
    const bool lower = late >= mConfig.lowerAtLate || mLate >= lateToLower;
    if (mWindowsSinceRaise >= 0 && ++mWindowsSinceRaise > mRaiseWait && !lower) {
        // The last raise held as long as a raise waits: the next may come sooner.
        mRaiseWait = std::max(mConfig.raiseWindows, mRaiseWait / 2);
        mWindowsSinceRaise = -1;
    }
    if (lower) {
        mGoodWindows = 0;
        mScale = std::max(mLowest, mScale * mConfig.step);
        // The last raise did not hold: wait longer before the next one.
        if (mWindowsSinceRaise >= 0 && mWindowsSinceRaise <= mRaiseWait && mScale < before)
            mRaiseWait = std::min(mConfig.maxRaiseWindows, mRaiseWait * 2);
        mWindowsSinceRaise = -1;
    } else if (late <= mConfig.raiseAtLate) {
        if (++mGoodWindows >= mRaiseWait && mScale < mHighest) {
            mGoodWindows = 0;
            mScale = std::min(mHighest, mScale / mConfig.step);
            mWindowsSinceRaise = 0;
        }
    } else {
        mGoodWindows = 0;
    }
    if (mScale != before) {
        startWindow(mScale > before ? mConfig.raiseSettleFrames : mConfig.settleFrames);
        return true;
    }
    startWindow(0);
    return false;
}

}  // namespace eng
