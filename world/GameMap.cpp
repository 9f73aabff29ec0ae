#include "world/GameMap.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "util/GeometryHelper.h"

namespace {

// Enough for the segments of a couple of screens; more spares would only hold memory.
constexpr size_t kMaxSpareRouteLines = 64;

// Intersection of segments p1-p2 and p3-p4 (ends included); parallel segments never meet.
bool segmentIntersection(const eng::Vec2& p1, const eng::Vec2& p2, const eng::Vec2& p3, const eng::Vec2& p4,
                         eng::Vec2& out) {
    const float d = (p4.y - p3.y) * (p2.x - p1.x) - (p4.x - p3.x) * (p2.y - p1.y);
    if (d == 0.f) return false;
    const float s = ((p4.x - p3.x) * (p1.y - p3.y) - (p4.y - p3.y) * (p1.x - p3.x)) / d;
    const float t = ((p2.x - p1.x) * (p1.y - p3.y) - (p2.y - p1.y) * (p1.x - p3.x)) / d;
    if (s < 0.f || s > 1.f || t < 0.f || t > 1.f) return false;
    out = eng::Vec2(p1.x + s * (p2.x - p1.x), p1.y + s * (p2.y - p1.y));
    return true;
}

}  // namespace

GameMap* GameMap::create() {
    return eng::createNode<GameMap>();
}

GameMap::~GameMap() = default;

bool GameMap::init() {
    const eng::Size design = eng::Director::instance().getDesignResolutionSize();
    if (!initWithColor(eng::Color4B(0, 0, 0, 0), design.width, design.height)) return false;
    // The layer's own colour is transparent black; that must neither hide nor darken the lines.
    setCascadeOpacityEnabled(false);
    setCascadeColorEnabled(false);

    mRouteLines.reserve(kMaxSpareRouteLines);

    mLineLayer = eng::Node::create();
    mLineLayer->setAnchorPoint(eng::Vec2::ZERO);
    mLineLayer->setPosition(eng::Vec2::ZERO);
    addChild(mLineLayer);
    startLinePulse();

    mVertLines.clear();
    for (int i = 0; i < kVertLineCount; ++i) mVertLines.push_back(kFirstVertLineX + i * kVertLineSpacing);

    // Added after the segments so the vertical lines draw over them.
    mVertLineLayer = eng::Layer::create();
    addChild(mVertLineLayer);
    buildVertLineLayer();
    return true;
}

void GameMap::buildVertLineLayer() {
    const float visibleHeight = eng::Director::instance().getVisibleSize().height;
    const float period = mLineScale * kRouteLinePictureHeight;
    const float n = std::ceil(visibleHeight / period);
    const float length = 2.f * n * period;
    for (int x : mVertLines) {
        createRouteLine(mVertLineLayer, eng::Vec2(float(x), 0.f), eng::Vec2(float(x), length));
    }
}

int GameMap::getVertLineX(int index) const {
    if (mVertLines.empty()) return 0;
    index = std::clamp(index, 0, getVertLineCount() - 1);
    return mVertLines[static_cast<size_t>(index)];
}

void GameMap::setOffsetY(float y) {
    mOffsetY = y;
    mLineLayer->setPositionY(-y);
    const float visibleHeight = eng::Director::instance().getVisibleSize().height;
    const float wrapped = visibleHeight > 0.f ? std::fmod(y, visibleHeight) : 0.f;
    mVertLineLayer->setPositionY(-wrapped);
    cleanupOldRouteLine();
}

MapLine* GameMap::willCrossAnyHoriLine(const eng::Vec2& from, const eng::Vec2& to, bool& atStart) const {
    for (MapLine* line : mHoriLines) {
        if (kelvane::GeometryHelper::isLineIntersect(from, to, line->getStartPoint(), true, false)) {
            atStart = true;
            return line;
        }
        if (kelvane::GeometryHelper::isLineIntersect(from, to, line->getEndPoint(), true, false)) {
            atStart = false;
            return line;
        }
    }
    return nullptr;
}

float GameMap::getClostestLineX(float x) const {
    if (mVertLines.empty()) return x;
    if (x < float(mVertLines.front())) return float(mVertLines.front());
    if (x >= float(mVertLines.back())) return float(mVertLines.back());
    for (size_t i = 0; i + 1 < mVertLines.size(); ++i) {
        const float a = float(mVertLines[i]);
        const float b = float(mVertLines[i + 1]);
        if (a <= x && x <= b) return std::fabs(x - b) < std::fabs(x - a) ? b : a;
    }
    return float(mVertLines.back());
}

eng::Vec2 GameMap::getIntersectPoint(const eng::Vec2& from, const eng::Vec2& to) const {
    const float height = eng::Director::instance().getDesignResolutionSize().height;
    // The drag carried on along its direction until it has gone kDropReach further sideways.
    eng::Vec2 reach = to;
    const float dx = to.x - from.x;
    if (std::fabs(dx) > FLT_EPSILON) reach = to + (to - from) * (kDropReach / std::fabs(dx));
    eng::Vec2 best = eng::Vec2::ZERO;
    float bestDistance = height;
    for (int lineX : mVertLines) {
        const float x = float(lineX);
        eng::Vec2 p;
        if (!segmentIntersection(eng::Vec2(x, 0.f), eng::Vec2(x, height), from, reach, p)) continue;
        if (p == eng::Vec2::ZERO) continue;
        if (std::fabs(p.x - from.x) <= FLT_EPSILON && std::fabs(p.y - from.y) <= FLT_EPSILON) continue;
        // The drag's own starting line.
        if (std::fabs(p.y - from.y) < 1.0f && std::fabs(p.x - from.x) <= 5.0f) continue;
        const float distance = std::fabs(p.x - from.x);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = p;
        }
    }
    return best;
}

void GameMap::addHoriLines(const eng::Vec2& screenPoint) {
    const float x = screenPoint.x;
    if (mVertLines.empty() || x < float(mVertLines.front()) || x >= float(mVertLines.back())) return;
    for (size_t i = 0; i + 1 < mVertLines.size(); ++i) {
        const float a = float(mVertLines[i]);
        const float b = float(mVertLines[i + 1]);
        if (a <= x && x <= b) {
            const float y = mOffsetY + screenPoint.y;
            mHoriLines.pushBack(MapLine::create(MapLine::Type::UserHori, a, y, b, y));
            return;
        }
    }
}

void GameMap::addHoriLines(const std::vector<MapLine*>& lines) {
    for (MapLine* line : lines) {
        if (line) mHoriLines.pushBack(line);
    }
}

void GameMap::addSlopeLine(MapLine* line) {
    if (!line) return;
    mHoriLines.pushBack(line);
    RouteLineNode* node = addRouteLine(line);
    if (!node) return;
    auto it = findRouteLine(line);
    if (it != mRouteLines.end())
        it->second = node;
    else
        mRouteLines.emplace_back(line, node);
}

MapLine* GameMap::addSlopeLine(const eng::Vec2& screenFrom, const eng::Vec2& screenTo) {
    MapLine* line = MapLine::create(MapLine::Type::UserSlope, screenFrom.x, mOffsetY + screenFrom.y,
                                    screenTo.x, mOffsetY + screenTo.y);
    addSlopeLine(line);
    return line;
}

void GameMap::addSlopeLines(const std::vector<MapLine*>& lines) {
    for (MapLine* line : lines) addSlopeLine(line);
}

void GameMap::addSlopeLines(const eng::RefVector<MapLine*>& lines) {
    // By index over the first entries: the list may be the map's own, which adding grows (and
    // may move); adding never removes, so those entries stay where they are, held by the list.
    const size_t count = lines.size();
    for (size_t i = 0; i < count; ++i) addSlopeLine(lines[i]);
}

void GameMap::removeLineFromMap(int objectID) {
    for (auto it = mHoriLines.begin(); it != mHoriLines.end(); ++it) {
        if ((*it)->getLineObjectID() == objectID) {
            eng::RefPtr<MapLine> line(*it);
            removeRouteLine(line);
            mHoriLines.eraseObject(line);
            return;
        }
    }
}

void GameMap::cleanupOldRouteLine() {
    const float limit = mOffsetY - kCleanupDistance;
    // The list of lines to drop is kept between calls, so that a line leaving the screen does not
    // allocate one.
    mOldLines.clear();
    for (MapLine* line : mHoriLines) {
        const float top = std::max(line->getStartPoint().y, line->getEndPoint().y);
        if (top < limit) {
            removeRouteLine(line);
            mOldLines.push_back(line);
        }
    }
    for (MapLine* line : mOldLines) mHoriLines.eraseObject(line);
    mOldLines.clear();
}

void GameMap::clearData() {
    mHoriLines.clear();
    mLineLayer->removeAllChildren();
    for (auto& entry : mRouteLines)
        if (mSpareRouteLines.size() < kMaxSpareRouteLines) mSpareRouteLines.push_back(entry.second);
    mRouteLines.clear();
}

RouteLineNode* GameMap::addRouteLine(MapLine* line) {
    if (!line) return nullptr;
    return createRouteLine(mLineLayer, line->getStartPoint(), line->getEndPoint());
}

std::vector<std::pair<MapLine*, eng::RefPtr<RouteLineNode>>>::iterator GameMap::findRouteLine(
    const MapLine* line) {
    // From the end: the newest segments are the ones asked about most (a walker consuming the
    // slope just drawn); the oldest leave through cleanupOldRouteLine in order.
    for (auto it = mRouteLines.end(); it != mRouteLines.begin();) {
        --it;
        if (it->first == line) return it;
    }
    return mRouteLines.end();
}

RouteLineNode* GameMap::getRouteLineNode(MapLine* line) const {
    auto it = const_cast<GameMap*>(this)->findRouteLine(line);
    return it == mRouteLines.end() ? nullptr : it->second.get();
}

void GameMap::removeRouteLine(MapLine* line) {
    auto it = findRouteLine(line);
    if (it == mRouteLines.end()) {
        ENG_LOGE("error: no routeNode for [%s]", line ? line->toString().c_str() : "null");
        return;
    }
    eng::RefPtr<RouteLineNode> node = std::move(it->second);
    mRouteLines.erase(it);
    node->removeFromParent();
    if (mSpareRouteLines.size() < kMaxSpareRouteLines) mSpareRouteLines.push_back(std::move(node));
}

RouteLineNode* GameMap::createRouteLine(eng::Node* parent, const eng::Vec2& from, const eng::Vec2& to) {
    eng::RefPtr<RouteLineNode> node;
    // A spare is one nobody else holds any more; it is refitted below like a new one. Of those,
    // the one whose column already has enough sprites for this line with the fewest to spare (or
    // else the longest): refitting makes only the sprites missing and lets go of the ones beyond,
    // so long drawn lines keep finding long columns. Without a parent to hold it the caller gets
    // a new (autoreleased) one.
    if (parent && !mSpareRouteLines.empty()) {
        // Held elsewhere: no longer spares.
        mSpareRouteLines.erase(std::remove_if(mSpareRouteLines.begin(), mSpareRouteLines.end(),
                                              [](const eng::RefPtr<RouteLineNode>& spare) {
                                                  return spare->getReferenceCount() != 1 ||
                                                         spare->getParent();
                                              }),
                               mSpareRouteLines.end());
        const float length = from.distance(to);
        size_t best = mSpareRouteLines.size();
        bool bestFits = false;
        size_t bestCount = 0;
        for (size_t i = 0; i < mSpareRouteLines.size(); ++i) {
            const RouteLineNode* spare = mSpareRouteLines[i].get();
            const float pieceHeight = spare->getSegmentSize().height;
            const size_t needed =
                pieceHeight > 0.f ? static_cast<size_t>(std::ceil(length / pieceHeight)) : 0;
            const size_t count = spare->getSegmentLayer() ? spare->getSegmentLayer()->getChildrenCount() : 0;
            const bool fits = count >= needed;
            const bool better = best == mSpareRouteLines.size() || (fits && !bestFits) ||
                                (fits && bestFits && count < bestCount) ||
                                (!fits && !bestFits && count > bestCount);
            if (better) {
                best = i;
                bestFits = fits;
                bestCount = count;
            }
        }
        if (best < mSpareRouteLines.size()) {
            node = std::move(mSpareRouteLines[best]);
            mSpareRouteLines[best] = std::move(mSpareRouteLines.back());
            mSpareRouteLines.pop_back();
        }
    }
    if (!node) node = RouteLineNode::create();
    if (!node) return nullptr;
    if (parent) parent->addChild(node);
    node->setSegmentScale(mLineScale);
    node->setPosition(from);
    node->setStart(eng::Vec2::ZERO);
    node->setEnd(to - from);
    node->setUseDrawNode(false);
    node->updateLine();
    return node.get();  // held by the parent (or, without one, by the autorelease pool)
}

void GameMap::startLinePulse() {
    // Every segment on screen breathes with a 3 s period; the layer cascades its opacity.
    mLineLayer->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::FadeTo::create(1.5f, 125), eng::FadeTo::create(1.5f, 255))));
}
