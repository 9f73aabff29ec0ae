// One horizontal or slanted segment of the ladder, joining two neighbouring vertical lines.
// Segments are placed by the map generator or drawn by the player; walkers cross over where a
// segment begins or ends on their line. Each segment has a process-wide unique object ID.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "world/MapTypes.h"

class MapLine : public eng::Ref {
public:
    enum class Type : int {
        Generated = 0,  // placed by the map generator, always horizontal
        UserHori = 1,   // a horizontal line dropped by the player
        UserSlope = 2,  // a slanted line drawn by the player
    };

    // A new segment with the next object ID (the first segment of the process gets 1). It may be
    // a segment made before that nobody holds any more, made again (line type 0).
    static MapLine* create(Type type, float x1, float y1, float x2, float y2);
    // Same type and end points, a new object ID.
    static MapLine* create(const MapLine* other);
    // Same type, end points and object ID (movement keeps it to remember the segment it walks).
    static MapLine* cloneMapLine(const MapLine* other);
    // Becomes a clone of other (same type, segment and object ID).
    void copyFrom(const MapLine& other);

    ~MapLine() override = default;

    // The line type of the map data file (generated lines only; shown in the debug text).
    virtual int getLineType() const { return mLineType; }
    virtual void setLineType(int lineType) { mLineType = lineType; }
    virtual Type getType() const { return mType; }
    virtual void setType(Type type) { mType = type; }
    virtual const LineSegment& getLine() const { return mLine; }
    virtual void setLine(const LineSegment& line) { mLine = line; }
    virtual int getLineObjectID() const { return mLineObjectID; }
    virtual void setLineObjectID(int id) { mLineObjectID = id; }

    const eng::Vec2& getStartPoint() const { return mLine.start; }
    const eng::Vec2& getEndPoint() const { return mLine.end; }

    bool isSlopeLine() const { return mType == Type::UserSlope; }
    bool isLineCreatedByUser() const { return mType == Type::UserHori || mType == Type::UserSlope; }
    // The end point lies strictly higher than the start point.
    bool isSlopeUpward() const { return mLine.end.y > mLine.start.y; }
    // For Left/Right: whether travelling that way heads to the higher end. Other directions: true.
    bool isMovingUpwardAlongSlopeLine(Dir dir) const;
    // The end point in the direction of travel (larger x for Right, smaller x for Left); the
    // start point for any other direction.
    eng::Vec2 getSlopeDestinationPoint(Dir dir) const;
    eng::Color4F getLineColor() const;
    std::string toString() const;

    // The last object ID handed out (for tests and debug screens).
    static int getLastObjectID();

protected:
    MapLine() = default;

    int mLineType = 0;
    Type mType = Type::Generated;
    LineSegment mLine;
    int mLineObjectID = 0;
};
