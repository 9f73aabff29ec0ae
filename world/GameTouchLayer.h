// The touch layer of the game world: in play the player drags from a vertical line to a
// neighbouring one to draw a slope line; the layer shows the line being dragged and where it would
// land, and hands the finished line to the game world (which charges the energy).
#pragma once

#include "engine/actions/Action.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "world/RunInput.h"
#include "world/XTLayer.h"

namespace eng {
class DrawNode;
class Sprite;
}  // namespace eng

class GameTouchLayer : public XTLayer {
public:
    enum class Type : int { TapLine = 0, SlopeLine = 1 };

    // What the layer asks of the game world; the world sets itself as the delegate (tests and tools
    // may set their own).
    class Delegate {
    public:
        virtual ~Delegate() = default;
        // Whether the dog has the energy for one line.
        virtual bool canPlayerDrawALine() = 0;
        virtual float getClostestLineX(float x) = 0;
        // Screen coordinates; (0, 0) for no target.
        virtual eng::Vec2 getIntersectPoint(const eng::Vec2& from, const eng::Vec2& to) = 0;
        virtual void showNotEnoughEnergyAlert() = 0;
        virtual void drawAPlayingSlopeLine(const eng::Vec2& screenFrom, const eng::Vec2& screenTo) = 0;
        virtual void drawAPlayingHoriLine(const eng::Vec2& screenPoint) = 0;
        // A touch the layer took (began while enabled), its moves and its end: the run's input.
        virtual void touchInput(RunInputType type, const eng::Vec2& position, int touchId) {}
    };

    static constexpr const char* kIndicatorPng = "general_touch.png";
    static constexpr const char* kRefuseSound = "general_btn_05.mp3";

    static GameTouchLayer* create();
    GameTouchLayer() = default;  // use create(): reference counted
    bool init() override;

    virtual Type getType() const { return mType; }
    virtual void setType(Type type) { mType = type; }
    virtual bool getEnable() const { return mEnable; }
    virtual void setEnable(bool enable) { mEnable = enable; }
    virtual const eng::Vec2& getSlopeLineStartPoint() const { return mSlopeLineStartPoint; }
    virtual void setSlopeLineStartPoint(const eng::Vec2& p) { mSlopeLineStartPoint = p; }
    virtual const eng::Vec2& getSlopeLineEndPoint() const { return mSlopeLineEndPoint; }
    virtual void setSlopeLineEndPoint(const eng::Vec2& p) { mSlopeLineEndPoint = p; }

    // Not owned. Without a delegate touches start nothing (and say so in the log).
    void setDelegate(Delegate* delegate) { mDelegate = delegate; }
    Delegate* getDelegate() const;

    // Entering game over: forget the start point, hide both indicators, clear the pending line.
    void clearTouchIndicator();
    // The tutorial's drag: the pending line from `from` (the start indicator there) to the finger.
    void showDrawingSlopeLine(const eng::Vec2& from, const eng::Vec2& to);
    // Both indicators and the pending line hidden (the tutorial's drag ended or was cancelled).
    void hideTouchIndicator();
    // The camera does not move this layer.
    void setOffsetY(float y) {}

    bool isDrawingSlope() const { return mIsDrawingSlope; }
    eng::DrawNode* getDrawNode() const { return mDrawNode; }
    eng::Sprite* getStartIndicator() const { return mStartIndicator; }
    eng::Sprite* getEndIndicator() const { return mEndIndicator; }

    using XTLayer::xtTouchesBegan;
    using XTLayer::xtTouchesEnded;
    using XTLayer::xtTouchesMoved;
    void xtTouchesBegan(const eng::Vec2& position) override;
    void xtTouchesMoved(const eng::Vec2& position) override;
    void xtTouchesEnded(const eng::Vec2& position) override;
    void xtTapGesture(const eng::Vec2& position) override;
    void xtDoubleTapGesture(const eng::Vec2& position) override {}
    void xtSwipeGesture(XTTouchDirection direction, float distance, float speed) override {}

    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void onTouchCancelled(eng::Touch* touch, eng::Event* event) override;

protected:
    ~GameTouchLayer() override = default;

    void handleSlopeStart(const eng::Vec2& position);
    void handleSlopeMove(const eng::Vec2& position);
    void handleSlopeEnd(const eng::Vec2& position);

    Type mType = Type::SlopeLine;
    bool mEnable = true;
    eng::Vec2 mSlopeLineStartPoint;
    eng::Vec2 mSlopeLineEndPoint;
    eng::DrawNode* mDrawNode = nullptr;  // children of this layer
    eng::Sprite* mStartIndicator = nullptr;
    eng::Sprite* mEndIndicator = nullptr;
    eng::RefPtr<eng::Action> mStartFade;  // the indicators' fades once a line is drawn
    eng::RefPtr<eng::Action> mEndFade;
    bool mIsDrawingSlope = false;
    eng::Vec2 mTouchStartPoint;
    Delegate* mDelegate = nullptr;
};
