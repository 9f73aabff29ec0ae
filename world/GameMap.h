// The ladder of one game world: four fixed vertical lines and the run's horizontal and slope
// segments, each drawn segment paired with its route line node. Answers the geometric questions of
// movement and touch input, scrolls with the camera (mOffsetY) and drops segments that fell more
// than 300 points below it. Map coordinates grow upward from the run's start; screen coordinates
// are map coordinates minus mOffsetY.
#pragma once

#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/nodes/LayerColor.h"
#include "world/MapLine.h"
#include "world/RouteLineNode.h"

class GameMap : public eng::LayerColor {
public:
    static constexpr int kVertLineCount = 4;
    static constexpr int kFirstVertLineX = 25;
    static constexpr int kVertLineSpacing = 90;
    // Segments whose higher end lies further than this below the camera are discarded.
    static constexpr float kCleanupDistance = 300.f;
    // Height of the route line picture: the dash period of a line before scaling.
    static constexpr float kRouteLinePictureHeight = 188.f;
    // How far short of a vertical line (sideways, in points) a drag may end and still reach it: a
    // finger lifted on the line, or just before it, means that line.
    static constexpr float kDropReach = 10.f;

    static GameMap* create();
    GameMap() = default;  // use create(): reference counted
    bool init() override;

    // --- vertical lines
    const std::vector<int>& getVertLines() const { return mVertLines; }
    int getVertLineCount() const { return static_cast<int>(mVertLines.size()); }
    // The index is clamped into 0..count-1.
    int getVertLineX(int index) const;

    float getLineScale() const { return mLineScale; }
    void setLineScale(float scale) { mLineScale = scale; }
    float getOffsetY() const { return mOffsetY; }
    // Moves the camera: scrolls the segments and vertical lines, then drops old segments.
    void setOffsetY(float y);

    // --- questions
    // The first segment (in insertion order) whose start or end point lies on the axis-parallel
    // movement from `from` to `to`, `from` itself excluded; atStart tells which end was met (left
    // untouched when nothing is hit).
    MapLine* willCrossAnyHoriLine(const eng::Vec2& from, const eng::Vec2& to, bool& atStart) const;
    // The x of the nearest vertical line (halfway ties go to the left line).
    float getClostestLineX(float x) const;
    // Where a drag from `from` to `to` (screen coordinates) first meets another vertical line:
    // the intersection nearest to from.x, or (0, 0) for none. The drag counts as carried on along
    // its own direction for kDropReach points sideways, so a release on the line or a few points
    // short of it reaches it, the same whichever way the drag goes.
    eng::Vec2 getIntersectPoint(const eng::Vec2& from, const eng::Vec2& to) const;

    // --- segments
    // A UserHori segment across the gap holding the tapped screen point (no route line node).
    void addHoriLines(const eng::Vec2& screenPoint);
    // Appends segments without route line nodes.
    void addHoriLines(const std::vector<MapLine*>& lines);
    // Appends a segment and creates its route line node.
    void addSlopeLine(MapLine* line);
    // A UserSlope segment between two screen points; returns it (owned by the map).
    MapLine* addSlopeLine(const eng::Vec2& screenFrom, const eng::Vec2& screenTo);
    void addSlopeLines(const std::vector<MapLine*>& lines);
    void addSlopeLines(const eng::RefVector<MapLine*>& lines);
    // Removes the first segment with that object ID and its node; an unknown ID is ignored.
    void removeLineFromMap(int objectID);
    // Drops the segments whose higher end is below mOffsetY - 300.
    void cleanupOldRouteLine();
    // Start of a run: no segments, no segment nodes (the vertical lines stay).
    void clearData();
    const eng::RefVector<MapLine*>& getHoriLines() const { return mHoriLines; }

    // --- pairing with route line nodes
    RouteLineNode* addRouteLine(MapLine* line);
    RouteLineNode* getRouteLineNode(MapLine* line) const;
    void removeRouteLine(MapLine* line);
    RouteLineNode* createRouteLine(eng::Node* parent, const eng::Vec2& from, const eng::Vec2& to);

    eng::Node* getLineLayer() const { return mLineLayer; }
    eng::Node* getVertLineLayer() const { return mVertLineLayer; }

protected:
    ~GameMap() override;
    void buildVertLineLayer();
    void startLinePulse();

    float mLineScale = 0.25f;
    std::vector<int> mVertLines;
    eng::RefVector<MapLine*> mHoriLines;
    std::vector<MapLine*> mOldLines;      // cleanupOldRouteLine's scratch list
    eng::Node* mVertLineLayer = nullptr;  // child of the map
    eng::Node* mLineLayer = nullptr;      // child of the map
    // Each drawn segment with its route line node. A list searched from the end: a few dozen
    // segments are on the map at once, and the list keeps its room, so pairing one allocates
    // nothing once the run has had as many at once.
    std::vector<std::pair<MapLine*, eng::RefPtr<RouteLineNode>>> mRouteLines;
    std::vector<std::pair<MapLine*, eng::RefPtr<RouteLineNode>>>::iterator findRouteLine(const MapLine* line);
    // Route nodes of removed segments, drawn again for new ones (a node is a column of sprites).
    std::vector<eng::RefPtr<RouteLineNode>> mSpareRouteLines;
    float mOffsetY = 0.f;
};
