#include "world/MapLine.h"

#include <cstdio>
#include <vector>

namespace {
// Process-wide: IDs never repeat within a process, the first segment gets 1.
int gLastLineObjectID = 0;

// Every stretch places a dozen segments and the player draws more, each dropped a few screens
// later: the segments made are kept and one that only this list holds any more is made again
// (with a new ID) instead of a new one. Kept for the whole process.
constexpr size_t kMaxKeptLines = 256;
struct KeptLines {
    std::vector<eng::RefPtr<MapLine>> lines;
    size_t next = 0;  // where the search for a spare goes on: the oldest are the likeliest gone
};
KeptLines& keptLines() {
    static KeptLines* kept = new KeptLines();
    return *kept;
}
}  // namespace

MapLine* MapLine::create(Type type, float x1, float y1, float x2, float y2) {
    KeptLines& kept = keptLines();
    MapLine* line = nullptr;
    for (size_t tried = 0; tried < kept.lines.size() && !line; ++tried) {
        if (kept.next >= kept.lines.size()) kept.next = 0;
        MapLine* spare = kept.lines[kept.next++].get();
        if (spare->getReferenceCount() == 1) line = spare;
    }
    if (line) {
        // Handed out as a new one is: held by the autorelease pool until the frame ends.
        line->retain();
        line->autorelease();
    } else {
        line = new MapLine();
        line->autorelease();
        if (kept.lines.size() < kMaxKeptLines) {
            if (kept.lines.capacity() == 0) kept.lines.reserve(kMaxKeptLines);
            kept.lines.emplace_back(line);
        }
    }
    line->mLineType = 0;
    line->mType = type;
    line->mLine = LineSegment(x1, y1, x2, y2);
    line->mLineObjectID = ++gLastLineObjectID;
    return line;
}

MapLine* MapLine::create(const MapLine* other) {
    if (!other) return nullptr;
    MapLine* line = create(other->mType, other->mLine.start.x, other->mLine.start.y, other->mLine.end.x,
                           other->mLine.end.y);
    line->mLineType = other->mLineType;
    return line;
}

MapLine* MapLine::cloneMapLine(const MapLine* other) {
    if (!other) return nullptr;
    auto* line = new MapLine();
    line->copyFrom(*other);
    line->autorelease();
    return line;
}

void MapLine::copyFrom(const MapLine& other) {
    mLineType = other.mLineType;
    mType = other.mType;
    mLine = other.mLine;
    mLineObjectID = other.mLineObjectID;
}

int MapLine::getLastObjectID() {
    return gLastLineObjectID;
}

eng::Vec2 MapLine::getSlopeDestinationPoint(Dir dir) const {
    const eng::Vec2& s = mLine.start;
    const eng::Vec2& e = mLine.end;
    switch (dir) {
        case Dir::Right:
            if (s.x != e.x) return e.x > s.x ? e : s;
            return isSlopeUpward() ? s : e;
        case Dir::Left:
            if (s.x != e.x) return e.x < s.x ? e : s;
            return isSlopeUpward() ? e : s;
        default:
            return s;
    }
}

bool MapLine::isMovingUpwardAlongSlopeLine(Dir dir) const {
    if (dir != Dir::Left && dir != Dir::Right) return true;
    const eng::Vec2 dest = getSlopeDestinationPoint(dir);
    const eng::Vec2& other = (dest == mLine.start) ? mLine.end : mLine.start;
    // A level segment has no higher end; walking it counts as upward.
    return dest.y >= other.y;
}

eng::Color4F MapLine::getLineColor() const {
    if (mType == Type::UserHori) return eng::Color4F(0.f, 1.f, 0.7f, 1.f);
    return eng::Color4F(50.f / 255.f, 215.f / 255.f, 210.f / 255.f, 1.f);
}

std::string MapLine::toString() const {
    char buf[256];
    std::snprintf(buf, sizeof(buf), "type=%d start=[%f,%f] end=[%f,%f] lineType=[%d]",
                  static_cast<int>(mType), mLine.start.x, mLine.start.y, mLine.end.x, mLine.end.y, mLineType);
    return buf;
}
