// One line of the ladder on screen: a straight line from mStart to mEnd drawn as a column of
// identical dashed line sprites (the last one cut to length), rotated into the line's direction.
// A draw-node mode (one plain line) exists for debugging. The node cascades its opacity; setting
// it explicitly forwards it to every sprite of the column.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Math.h"
#include "engine/nodes/Node.h"

namespace eng {
class DrawNode;
}

class RouteLineNode : public eng::Node {
public:
    // The line sprite; the map's vertical lines assume it is 188 points tall.
    static constexpr const char* kLinePng = "general/route_line.png";

    static RouteLineNode* create();
    RouteLineNode() = default;  // use create(): reference counted
    bool init() override;

    virtual const eng::Vec2& getStart() const { return mStart; }
    virtual void setStart(const eng::Vec2& start) { mStart = start; }
    virtual const eng::Vec2& getEnd() const { return mEnd; }
    virtual void setEnd(const eng::Vec2& end) { mEnd = end; }
    virtual float getLength() const { return mLength; }
    virtual void setLength(float length) { mLength = length; }
    virtual float getThickness() const { return mThickness; }
    virtual void setThickness(float thickness) { mThickness = thickness; }
    virtual const eng::Color4F& getLineColor() const { return mLineColor; }
    virtual void setLineColor(const eng::Color4F& color) { mLineColor = color; }
    virtual bool getUseDrawNode() const { return mUseDrawNode; }
    virtual void setUseDrawNode(bool use) { mUseDrawNode = use; }
    virtual float getSegmentScale() const { return mSegmentScale; }
    virtual void setSegmentScale(float scale) { mSegmentScale = scale; }
    virtual uint8_t getOpacity() const { return mOpacity; }
    // Stores the opacity and hands it to the draw node or to every sprite of the column.
    void setOpacity(uint8_t opacity) override;

    // Rebuilds the drawing in the current mode.
    void updateLine();
    // Draw-node mode only: "shader/<name>.vsh" + "shader/<name>.fsh" on the draw node.
    void setShader(const std::string& name);
    std::string info() const;

    // --- for the map and tests
    int getSegmentCount() const { return mSegmentCount; }
    const eng::Size& getSegmentSize() const { return mSegmentSize; }
    const eng::Rect& getSegmentRect() const { return mSegmentRect; }
    eng::Node* getSegmentLayer() const { return mSegmentLayer; }
    eng::DrawNode* getDrawNode() const { return mDrawNode; }

protected:
    ~RouteLineNode() override = default;

    void updateSegmentInfo();
    void drawBySprites();
    void drawByDrawNode();

    eng::Vec2 mStart;
    eng::Vec2 mEnd;
    float mLength = 0.f;
    float mThickness = 0.5f;
    eng::Color4F mLineColor{0.4275f, 1.0f, 0.9882f, 1.0f};
    bool mUseDrawNode = true;
    float mSegmentScale = 0.4f;
    eng::DrawNode* mDrawNode = nullptr;  // child of this node
    eng::Size mSegmentSize;
    eng::Node* mSegmentLayer = nullptr;  // child of this node
    int mSegmentCount = 0;
    eng::Rect mSegmentRect;
    uint8_t mOpacity = 255;
    float mMeasuredScale = 0.f;  // the scale mSegmentSize was measured at (0: not yet)
};
