/*
 * Draws a straight line between two points, either as a rotated column of sprites or as one plain
 * line on a draw node. Setters for the ends, scale, thickness, colour and mode only store values;
 * updateLine() then redraws from them and shows the child that belongs to the mode while hiding
 * the other. In sprite mode the picture is measured first, and the resulting piece count and size
 * drive the fitting of the column. Pieces from an earlier drawing are reused, so a node can be
 * moved to another line cheaply.
 */
#include "world/RouteLineNode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/ShaderProgram.h"
#include "ui/ViewHelper.h"
#include "util/GeometryHelper.h"

RouteLineNode* RouteLineNode::create() {
    return eng::createNode<RouteLineNode>();
}

bool RouteLineNode::init() {
    if (!eng::Node::init()) return false;
    setAnchorPoint(eng::Vec2::ZERO);
    // Both children are made whatever the mode, so the mode can change between two updateLine()
    // calls. The other methods use these pointers unchecked, so init() must have succeeded first.
    mDrawNode = eng::DrawNode::create(2.f);
    mDrawNode->setPosition(eng::Vec2::ZERO);
    addChild(mDrawNode);
    mSegmentLayer = eng::Node::create();
    mSegmentLayer->setPosition(eng::Vec2::ZERO);
    addChild(mSegmentLayer);
    return true;
}

void RouteLineNode::setOpacity(uint8_t opacity) {
    // Kept as well as forwarded, because drawBySprites() gives it to pieces made or reused later.
    mOpacity = opacity;
    if (mUseDrawNode) {
        mDrawNode->setOpacity(opacity);
        return;
    }
    for (eng::Node* sprite : mSegmentLayer->getChildren()) sprite->setOpacity(opacity);
}

void RouteLineNode::updateLine() {
    if (mUseDrawNode) {
        drawByDrawNode();
    } else {
        drawBySprites();
    }
}

void RouteLineNode::updateSegmentInfo() {
    mLength = mStart.distance(mEnd);
    // The picture's measure at this scale, taken once per node (a reused node keeps it).
    if (mMeasuredScale == mSegmentScale && mSegmentSize.height > 0.f) {
        // Rounded up so that the last piece covers the remainder: a 188-point picture at scale 0.4
        // is 75.2 tall, and a line of 188 needs 2.5, so 3 pieces. A line of length 0 needs none.
        mSegmentCount = static_cast<int>(std::ceil(mLength / mSegmentSize.height));
        return;
    }
    eng::Sprite* probe = eng::Sprite::create(kLinePng);
    if (!probe) {
        mSegmentCount = 0;
        // A zero height also defeats the shortcut above, so the next update tries to load the
        // picture again.
        mSegmentSize = eng::Size::ZERO;
        mSegmentRect = eng::Rect::ZERO;
        return;
    }
    probe->setScale(mSegmentScale);
    mSegmentRect = probe->getTextureRect();
    mSegmentSize = probe->getContentSize() * mSegmentScale;
    mSegmentCount =
        mSegmentSize.height > 0.f ? static_cast<int>(std::ceil(mLength / mSegmentSize.height)) : 0;
    mMeasuredScale = mSegmentScale;
}

void RouteLineNode::drawBySprites() {
    mDrawNode->setVisible(false);
    mSegmentLayer->setVisible(true);

    // Has to come first: the trimming and fitting below rely on its count, size and length.
    updateSegmentInfo();
    // The sprites of an earlier drawing are refitted below; only missing ones are made.
    const std::vector<eng::Node*>& pieces = mSegmentLayer->getChildren().raw();
    // A single child that is not a sprite clears the whole layer, because the loop below casts the
    // kept children without checking.
    if (!std::all_of(pieces.begin(), pieces.end(),
                     [](eng::Node* n) { return dynamic_cast<eng::Sprite*>(n); }))
        mSegmentLayer->removeAllChildren();
    // Surplus pieces go from the end, so the rest keep their places from the start of the line.
    // The loop ends because pieces refers to the layer's own list, which shrinks with each
    // removal.
    while (pieces.size() > static_cast<size_t>(std::max(0, mSegmentCount)))
        mSegmentLayer->removeChild(pieces.back(), true);
    // Counted before the loop, since pieces grows as new sprites are added.
    const size_t kept = pieces.size();
    mSegmentLayer->setPosition(mStart);
    mSegmentLayer->setContentSize(eng::Size(mSegmentSize.width, mLength));

    const float segmentHeight = mSegmentSize.height;
    const float fullTextureHeight = mSegmentRect.size.height;
    eng::Vec2 p = eng::Vec2::ZERO;
    // Whole points only, cut again after each piece. For a line of 188 with pieces of 75.2 it runs
    // 188, 112, 36; the third piece then shows 36 / 0.4 = 90 of the picture's 188 rows, starting
    // at row 98.
    float remaining = std::trunc(mLength);
    for (int i = 0; i < mSegmentCount; ++i) {
        eng::Sprite* sprite = nullptr;
        if (static_cast<size_t>(i) < kept) {
            sprite = static_cast<eng::Sprite*>(pieces[size_t(i)]);
            sprite->setTextureRect(mSegmentRect);  // uncut, as a new one
        } else {
            sprite = eng::Sprite::create(kLinePng);
            if (!sprite) break;
            mSegmentLayer->addChild(sprite);
        }
        sprite->setScale(mSegmentScale);
        // Anchored at the bottom centre, so p is the piece's lower edge and a cut piece still
        // joins the one before it.
        sprite->setAnchorPoint(eng::Vec2(0.5f, 0.f));
        sprite->setPosition(p);
        sprite->setOpacity(mOpacity);
        if (remaining < segmentHeight) {
            // The last piece shows only the lower part of the picture, cut to what is left.
            const float textureHeight = remaining / mSegmentScale;
            eng::Rect rect = mSegmentRect;
            rect.size.height = textureHeight;
            rect.origin.y = fullTextureHeight - textureHeight;
            sprite->setTextureRect(rect);
        }
        p.y += segmentHeight;
        remaining = std::trunc(remaining - segmentHeight);
    }

    // The column grows along the layer's up-axis; turn it toward mEnd (rotation is clockwise).
    float rotation = 90.f - kelvane::GeometryHelper::findAngleDegree(mStart, mEnd);
    if (rotation < 0.f) rotation += 360.f;
    mSegmentLayer->setRotation(rotation);
}

void RouteLineNode::drawByDrawNode() {
    mSegmentLayer->setVisible(false);
    mDrawNode->setVisible(true);
    // Drawing adds to what the node already holds, so the old line must be cleared first. The ends
    // are used directly, with no layer to place or rotate.
    mDrawNode->clear();
    mLength = mStart.distance(mEnd);
    ViewHelper::drawLine(mDrawNode, mStart, mEnd, mThickness, mLineColor);
}

void RouteLineNode::setShader(const std::string& name) {
    // In sprite mode the call does nothing, so choose the draw-node mode before setting a shader.
    if (!mUseDrawNode) return;
    auto& files = eng::FileUtils::instance();
    const std::string vertexFile = "shader/" + name + ".vsh";
    const std::string fragmentFile = "shader/" + name + ".fsh";
    if (!files.isFileExist(vertexFile) || !files.isFileExist(fragmentFile)) {
        ENG_LOGW("RouteLineNode::setShader: missing %s or %s", vertexFile.c_str(), fragmentFile.c_str());
        return;
    }
    eng::ShaderProgram* program = eng::ShaderProgram::create(files.getStringFromFile(vertexFile),
                                                             files.getStringFromFile(fragmentFile));
    // A program that does not build leaves the node as it was.
    if (program) mDrawNode->setProgram(program);
}

std::string RouteLineNode::info() const {
    char buf[96];
    std::snprintf(buf, sizeof(buf), "segmentSize=(%0.4f,%0.4f", mSegmentSize.width, mSegmentSize.height);
    return buf;
}
