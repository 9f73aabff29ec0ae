// Placement of a node relative to its parent's content size: percent position and size, margins
// to the parent's edges and stretching between two margins. Screens use it to fit every portrait
// height; ui::layoutTree applies it to a whole tree after the root's size changed.
#pragma once

#include <cmath>

#include "engine/core/Math.h"

namespace eng {
class Node;
}

namespace eng::ui {

// A margin that is not given is NaN. Percentages are fractions (0.5 is the middle).
// Size: stretch (with the margins on both sides, missing ones 0) wins over a percent size.
// Position, per axis: a left (bottom) margin wins over a right (top) margin, which wins over a
// percent position; otherwise the node keeps its position. Margins measure from the parent's
// edge to the node's scaled edge, so the anchor point may be anywhere.
struct LayoutParams {
    bool hasPercentPosition = false;
    Vec2 percentPosition;
    bool hasPercentWidth = false, hasPercentHeight = false;
    Vec2 percentSize;
    float left = NAN, right = NAN, top = NAN, bottom = NAN;
    bool stretchWidth = false, stretchHeight = false;

    bool isEmpty() const {
        return !hasPercentPosition && !hasPercentWidth && !hasPercentHeight && std::isnan(left) &&
               std::isnan(right) && std::isnan(top) && std::isnan(bottom) && !stretchWidth && !stretchHeight;
    }
};

// Sets the node's size and position from the rules against the parent size.
void applyLayout(Node* node, const LayoutParams& params, const Size& parentSize);

// Stores the rules for a node. Widgets keep their own; other nodes (sprites, colour layers,
// particles) are remembered by their nearest widget ancestor, so the node must already be in a tree
// below a widget for later relayouts (without one the rules are applied once, here).
void setLayoutParams(Node* node, const LayoutParams& params);
// The stored rules of a node, or nullptr.
const LayoutParams* getLayoutParams(const Node* node);

// Lays out every descendant of root against its parent, parents before children (root itself
// keeps its size: set it first, for example to the visible size).
void layoutTree(Node* root);

}  // namespace eng::ui
