// One step of the tutorial: when it may start (at once, or once the dog has climbed to a height), the
// scene file it shows and where, and what ends it (a tap, a slanted line drawn from one area into
// another, or a time-out during which a tap in an area drops a horizontal line).
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class TutorialData : public eng::Ref {
public:
    enum class StartCondition : int {
        StartMapY = 0,  // "mapY": the dog's map y is at least startConditionArg
        StartAuto = 1,  // "Auto": at once
    };
    enum class PositionType : int {
        PosPlayer = 0,   // "PlayerPos": at the dog (its y on screen + 35)
        PosDefault = 1,  // any other name: displayPosition as given (screen)
        PosMap = 2,      // "MapPos": displayPosition in map coordinates
        PosScreen = 3,   // "ScreenPos": displayPosition as given (screen)
    };
    enum class EndCondition : int {
        EndTapAnywhere = 0,  // "tapAnywhere": a released touch, 0.5 s after the start at the earliest
        EndDropLine = 1,     // "dropLine": a slanted line from hitArea into slopeEndHitArea
        EndAfterTime = 2,    // any other name: endConditionArg seconds (or a tap in hitArea)
    };
    enum class DisplayType : int {
        DisplayAnimation = 0,  // on the tutorial layer
        DisplayDialog = 1,     // in the centre of the game screen
    };

    static TutorialData* create();
    ~TutorialData() override = default;

    virtual int getStep() const { return mStep; }
    virtual void setStep(int step) { mStep = step; }
    virtual StartCondition getStartCondition() const { return mStartCondition; }
    virtual void setStartCondition(StartCondition condition) { mStartCondition = condition; }
    virtual int getStartConditionArg() const { return mStartConditionArg; }
    virtual void setStartConditionArg(int arg) { mStartConditionArg = arg; }
    virtual const std::string& getDisplayCsb() const { return mDisplayCsb; }
    virtual void setDisplayCsb(const std::string& csb) { mDisplayCsb = csb; }
    virtual PositionType getDisplayPosType() const { return mDisplayPosType; }
    virtual void setDisplayPosType(PositionType type) { mDisplayPosType = type; }
    virtual DisplayType getDisplayType() const { return mDisplayType; }
    virtual void setDisplayType(DisplayType type) { mDisplayType = type; }
    virtual const eng::Vec2& getDisplayPosition() const { return mDisplayPosition; }
    virtual void setDisplayPosition(const eng::Vec2& position) { mDisplayPosition = position; }
    virtual EndCondition getEndCondition() const { return mEndCondition; }
    virtual void setEndCondition(EndCondition condition) { mEndCondition = condition; }
    virtual const eng::Rect& getHitArea() const { return mHitArea; }
    virtual void setHitArea(const eng::Rect& area) { mHitArea = area; }
    virtual const eng::Rect& getSlopeEndHitArea() const { return mSlopeEndHitArea; }
    virtual void setSlopeEndHitArea(const eng::Rect& area) { mSlopeEndHitArea = area; }
    virtual float getEndConditionArg() const { return mEndConditionArg; }
    virtual void setEndConditionArg(float arg) { mEndConditionArg = arg; }

    // The names of the step file; unknown names give the fallbacks listed above.
    static StartCondition parseStartCondition(const std::string& name);
    static PositionType parsePositionType(const std::string& name);
    static EndCondition parseEndCondition(const std::string& name);

    std::string toString() const;

protected:
    TutorialData() = default;

    int mStep = 0;
    StartCondition mStartCondition = StartCondition::StartAuto;
    int mStartConditionArg = 0;
    std::string mDisplayCsb;
    PositionType mDisplayPosType = PositionType::PosDefault;
    DisplayType mDisplayType = DisplayType::DisplayAnimation;
    eng::Vec2 mDisplayPosition;
    EndCondition mEndCondition = EndCondition::EndTapAnywhere;
    eng::Rect mHitArea{70.f, 180.f, 90.f, 60.f};
    eng::Rect mSlopeEndHitArea{-15.f, 150.f, 90.f, 60.f};
    float mEndConditionArg = 0.f;
};
