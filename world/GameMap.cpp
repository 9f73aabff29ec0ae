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

    mRouteLineMap.rehash(10);
    mRouteLineMap.max_load_factor(1.0f);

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
    if (node) {
        mRouteLineMap[line] = node;
    }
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
    // Copy first: the list may be one the map itself owns.
    std::vector<MapLine*> copy(lines.begin(), lines.end());
    eng::RefVector<MapLine*> keep(lines);
    addSlopeLines(copy);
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
    for (auto& entry : mRouteLineMap)
        if (mSpareRouteLines.size() < kMaxSpareRouteLines) mSpareRouteLines.push_back(entry.second);
    mRouteLineMap.clear();
}

RouteLineNode* GameMap::addRouteLine(MapLine* line) {
    if (!line) return nullptr;
    return createRouteLine(mLineLayer, line->getStartPoint(), line->getEndPoint());
}

RouteLineNode* GameMap::getRouteLineNode(MapLine* line) const {
    auto it = mRouteLineMap.find(line);
    return it == mRouteLineMap.end() ? nullptr : it->second.get();
}

void GameMap::removeRouteLine(MapLine* line) {
    auto it = mRouteLineMap.find(line);
    if (it == mRouteLineMap.end()) {
        ENG_LOGE("error: no routeNode for [%s]", line ? line->toString().c_str() : "null");
        return;
    }
    eng::RefPtr<RouteLineNode> node = it->second;
    mRouteLineMap.erase(it);
    node->removeFromParent();
    if (mSpareRouteLines.size() < kMaxSpareRouteLines) mSpareRouteLines.push_back(std::move(node));
}

RouteLineNode* GameMap::createRouteLine(eng::Node* parent, const eng::Vec2& from, const eng::Vec2& to) {
    eng::RefPtr<RouteLineNode> node;
    // A spare is one nobody else holds any more; it is refitted below like a new one. Without a
    // parent to hold it the caller gets a new (autoreleased) one.
    while (parent && !node && !mSpareRouteLines.empty()) {
        if (mSpareRouteLines.back()->getReferenceCount() == 1 && !mSpareRouteLines.back()->getParent())
            node = mSpareRouteLines.back();
        mSpareRouteLines.pop_back();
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
