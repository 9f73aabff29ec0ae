/*
 * Keeps a tree of reference-counted nodes in which parents hold their children and children point
 * back without holding. Changes to z order or geometry only mark the child list or the matrix
 * stale, and the next reader that needs it sorts or rebuilds it. Timers and actions live in the
 * director's scheduler and action manager, registered as paused while a node is outside the
 * running scene; entering resumes them and leaving pauses them. A drawing pass walks the same tree
 * from parent to child, handing down transform, opacity and colour.
 */
#include "engine/nodes/Node.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/events/EventDispatcher.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {
// One counter for all nodes, so no two arrivals share a number and equal z values still have a
// definite order.
uint64_t gNextArrival = 1;
Scheduler& scheduler() {
    return *Director::instance().getScheduler();
}
ActionManager& actions() {
    return *Director::instance().getActionManager();
}

// A retained copy of a children list, for walks whose callbacks may add or remove siblings
// (entering, exiting). The copies live in kept buffers, one per nesting level, so that nodes
// entering and leaving the scene allocate nothing here once warm.
class ChildSnapshot {
public:
    explicit ChildSnapshot(const std::vector<Node*>& children) {
        // Never destroyed: nodes may still enter or exit while statics go away. A deque keeps
        // references to its elements valid as it grows.
        static auto* levels = new std::deque<std::vector<Node*>>();
        // The depth picks the buffer: a walk started inside another one takes the next level, so
        // it cannot overwrite the list still being iterated. Snapshots must therefore end in
        // reverse order of creation, as locals do.
        if (sDepth == levels->size()) levels->emplace_back();
        mNodes = &(*levels)[sDepth++];
        mNodes->assign(children.begin(), children.end());
        // The extra reference keeps a child alive through the walk even if a callback removes it
        // from its parent.
        for (Node* n : *mNodes) n->retain();
    }
    ~ChildSnapshot() {
        for (Node* n : *mNodes) n->release();  // may destroy nodes, whose walks take deeper levels
        mNodes->clear();
        // The level is given back last. Freed before the releases, it could be taken by a walk
        // that a release starts, which would refill the list this loop is reading.
        --sDepth;
    }
    ChildSnapshot(const ChildSnapshot&) = delete;
    ChildSnapshot& operator=(const ChildSnapshot&) = delete;
    const std::vector<Node*>& nodes() const { return *mNodes; }

private:
    static inline size_t sDepth = 0;
    std::vector<Node*>* mNodes = nullptr;
};
}  // namespace

Node::Node() = default;

Node::~Node() {
    // Children may outlive us (someone else holds them): they must not point back here.
    for (Node* child : mChildren) child->setParent(nullptr);
    // A node dies only when nothing holds it; the action manager holds nodes with actions, so
    // only scheduled callbacks can remain. They would call into freed memory.
    if (Director::hasInstance()) scheduler().unscheduleAllForTarget(this);
    // Listeners point at their node without holding it: they go with it.
    if (Director::hasInstance())
        if (EventDispatcher* events = Director::instance().getEventDispatcher())
            events->removeEventListenersForTarget(this);
}

Node* Node::create() {
    return createNode<Node>();
}

void Node::addChild(Node* child) {
    addChild(child, child ? child->mLocalZOrder : 0);
}

void Node::addChild(Node* child, int localZOrder) {
    if (!child) return;
    addChild(child, localZOrder, child->mTag);
}

// The other overloads end here, so a subclass overriding this one also sees children added through
// them. A child that already has a parent is refused with its tag and z unchanged; it has to be
// removed there first.
void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) return;
    if (child->mParent) {
        logLine(LogLevel::Error, "Node::addChild: child already has a parent");
        return;
    }
    child->mTag = tag;
    child->mLocalZOrder = localZOrder;
    child->mOrderOfArrival = gNextArrival++;
    mChildren.pushBack(child);
    mChildrenDirty = true;
    child->setParent(this);
    // Runs after the child is linked, so its onEnter can already reach its parent and scene. Under
    // a parent that is not running, the child enters later, with the parent.
    if (mRunning) child->onEnter();
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) return;
    // Named before it is added, so the name is in place when the child's onEnter runs.
    child->setName(name);
    addChild(child, localZOrder, child->mTag);
}

// Searches the list as it stands, without sorting it first, so among children sharing a tag the
// answer can depend on whether a sort has happened since they were added.
Node* Node::getChildByTag(int tag) const {
    for (Node* c : mChildren)
        if (c->mTag == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(std::string_view name) const {
    if (name.empty()) return nullptr;
    for (Node* c : mChildren)
        if (c->mName == name) return c;
    return nullptr;
}

// A direct child wins over a deeper match, even one below an earlier sibling. An empty name
// matches nothing.
Node* Node::findDescendantByName(std::string_view name) const {
    if (Node* direct = getChildByName(name)) return direct;
    for (Node* c : mChildren)
        if (Node* found = c->findDescendantByName(name)) return found;
    return nullptr;
}

const RefVector<Node*>& Node::getChildren() const {
    sortAllChildren();
    return mChildren;
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->mParent) n = n->mParent;
    // The topmost ancestor counts only if it is a Scene; a detached subtree gives nullptr.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// The order matters: the child exits and cleans up while it still has its parent, and the list
// lets go of it last because that may be the final reference. The caller must have checked that
// the child is in this list.
void Node::detachChild(Node* child, bool doCleanup) {
    if (mRunning) child->onExit();
    if (doCleanup) child->cleanup();
    child->setParent(nullptr);
    mChildren.eraseObject(child);  // may destroy the child
}

void Node::removeChild(Node* child, bool doCleanup) {
    if (!child || child->mParent != this) return;
    detachChild(child, doCleanup);
}

void Node::removeChildByTag(int tag, bool doCleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, doCleanup);
}

void Node::removeChildByName(const std::string& name, bool doCleanup) {
    if (Node* c = getChildByName(name)) removeChild(c, doCleanup);
}

void Node::removeAllChildrenWithCleanup(bool doCleanup) {
    RefVector<Node*> old;
    // Taking the whole list first leaves this node childless before any callback runs, so an
    // onExit that adds or looks up children here cannot disturb the loop.
    old.swap(mChildren);
    for (Node* c : old) {
        if (mRunning) c->onExit();
        if (doCleanup) c->cleanup();
        c->setParent(nullptr);
    }
    // `old` releases the children here.
}

void Node::removeFromParentAndCleanup(bool doCleanup) {
    // The parent may hold the last reference, so a caller must not touch this node afterwards
    // unless it retains it.
    if (mParent) mParent->removeChild(this, doCleanup);
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->mParent != this) return;
    child->mLocalZOrder = localZOrder;
    // A fresh arrival number moves the child behind its equals: with A, B and C all at z 0,
    // reordering A to 0 gives B, C, A.
    child->mOrderOfArrival = gNextArrival++;
    mChildrenDirty = true;
}

void Node::setLocalZOrder(int z) {
    if (mParent) {
        mParent->reorderChild(this, z);
    } else {
        // Without a parent there is nothing to sort; addChild without a z argument uses the stored
        // value later.
        mLocalZOrder = z;
    }
}

void Node::sortAllChildren() const {
    if (!mChildrenDirty) return;
    auto& raw = mChildren.raw();
    // std::sort does not keep equal elements in place, so the arrival number has to break ties or
    // siblings of equal z could swap when drawn.
    std::sort(raw.begin(), raw.end(), [](const Node* a, const Node* b) {
        return a->mLocalZOrder != b->mLocalZOrder ? a->mLocalZOrder < b->mLocalZOrder
                                                  : a->mOrderOfArrival < b->mOrderOfArrival;
    });
    mChildrenDirty = false;
}

void Node::setPosition(const Vec2& p) {
    mPosition = p;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    mAnchorPoint = anchor;
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    mContentSize = size;
    markTransformDirty();
}

void Node::setScale(float s) {
    mScaleX = mScaleY = s;
    markTransformDirty();
}

void Node::setScale(float sx, float sy) {
    setScaleX(sx);
    setScaleY(sy);
}

void Node::setScaleX(float sx) {
    mScaleX = sx;
    markTransformDirty();
}

void Node::setScaleY(float sy) {
    mScaleY = sy;
    markTransformDirty();
}

void Node::setRotation(float deg) {
    mRotation = deg;
    markTransformDirty();
}

// Each concat adds a step that acts on the point before those already there, so a point is shifted
// by the anchor, scaled, rotated and finally moved. With position (100, 50), size 40 x 20, anchor
// (0.5, 0.5) and scale 2, the corner (0, 0) goes to (-20, -10), then (-40, -20), and lands at (60,
// 30). Steps that would change nothing are skipped.
const AffineTransform& Node::getNodeToParentTransform() const {
    if (mTransformDirty) {
        Vec2 ap = getAnchorPointInPoints();
        AffineTransform t = AffineTransform::translation(mPosition.x, mPosition.y);
        if (mRotation != 0.f) t = t.concat(AffineTransform::rotation(-degreesToRadians(mRotation)));
        if (mScaleX != 1.f || mScaleY != 1.f) t = t.concat(AffineTransform::scaling(mScaleX, mScaleY));
        if (ap.x != 0.f || ap.y != 0.f) t = t.concat(AffineTransform::translation(-ap.x, -ap.y));
        mTransform = t;
        mTransformDirty = false;
    }
    return mTransform;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor goes on the left, so its transform acts after those of the nodes below it.
    for (const Node* p = mParent; p; p = p->mParent) t = p->getNodeToParentTransform().concat(t);
    return t;
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().apply(Rect{0.f, 0.f, mContentSize.width, mContentSize.height});
}

uint8_t Node::getDisplayedOpacity() const {
    unsigned value = mOpacity;
    // Climbs while both sides of a link cascade and stops at the first that does not. Opacity 128
    // under a parent of 128 gives 128 * 128 / 255 = 64, rounded down at each step.
    for (const Node* n = this; n->mParent && n->mParent->mCascadeOpacity && n->mCascadeOpacity;
         n = n->mParent)
        value = value * n->mParent->mOpacity / 255;
    return static_cast<uint8_t>(value);
}

Color3B Node::getDisplayedColor() const {
    unsigned r = mColor.r, g = mColor.g, b = mColor.b;
    for (const Node* n = this; n->mParent && n->mParent->mCascadeColor && n->mCascadeColor; n = n->mParent) {
        r = r * n->mParent->mColor.r / 255;
        g = g * n->mParent->mColor.g / 255;
        b = b * n->mParent->mColor.b / 255;
    }
    return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
}

void Node::onEnter() {
    // Set before the children are walked: a child added by a callback then enters through
    // addChild. It is not in the snapshot, and one that is there but already running is skipped
    // below, so none enters twice.
    mRunning = true;
    // Entering also lifts a pause made earlier, because leaving the scene and pausing by hand
    // share one flag.
    resume();
    // Children entering may add or remove siblings: walk a snapshot.
    ChildSnapshot snapshot(mChildren.raw());
    for (Node* c : snapshot.nodes())
        if (c->mParent == this && !c->mRunning) c->onEnter();
}

void Node::onExit() {
    ChildSnapshot snapshot(mChildren.raw());
    // Children leave before their parent pauses, the reverse of entering. The parent check passes
    // over children that a sibling's onExit has removed meanwhile.
    for (Node* c : snapshot.nodes())
        if (c->mParent == this && c->mRunning) c->onExit();
    pause();
    mRunning = false;
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    unscheduleUpdate();
    for (Node* c : mChildren) c->cleanup();
}

void Node::scheduleUpdateWithPriority(int priority) {
    mHasScheduled = true;
    // The callback holds a bare pointer to the node, which works because the destructor
    // unschedules everything for it. Outside the running scene the update is registered paused and
    // waits for onEnter to resume it.
    scheduler().scheduleUpdate(this, priority, !mRunning || mPaused, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() {
    scheduler().unscheduleUpdate(this);
}

void Node::schedule(std::function<void(float)> callback, const std::string& key) {
    schedule(std::move(callback), 0.f, Scheduler::kRepeatForever, 0.f, key);
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    schedule(std::move(callback), interval, Scheduler::kRepeatForever, 0.f, key);
}

void Node::schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    mHasScheduled = true;
    scheduler().schedule(std::move(callback), this, interval, repeat, delay, !mRunning || mPaused, key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    mHasScheduled = true;
    scheduler().scheduleOnce(std::move(callback), this, delay, !mRunning || mPaused, key);
}

void Node::unschedule(const std::string& key) {
    scheduler().unschedule(key, this);
}

void Node::unscheduleAllCallbacks() {
    scheduler().unscheduleAllTimersForTarget(this);
}

bool Node::isScheduled(const std::string& key) const {
    return scheduler().isScheduled(key, this);
}

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // The flag must be set whenever an action is added, since the stop, pause and query methods
    // skip the action manager without it.
    mHasActions = true;
    actions().addAction(action, this, !mRunning || mPaused);
    return action;
}

void Node::stopAllActions() {
    if (!mHasActions) return;
    actions().removeAllActionsFromTarget(this);
    mHasActions = false;
}
void Node::stopAction(Action* action) {
    actions().removeAction(action);  // whichever node runs it
}
void Node::stopActionByTag(int tag) {
    if (mHasActions) actions().removeActionByTag(tag, this);
}
void Node::stopAllActionsByTag(int tag) {
    if (mHasActions) actions().removeAllActionsByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
    return mHasActions ? actions().getActionByTag(tag, this) : nullptr;
}
size_t Node::getNumberOfRunningActions() const {
    return mHasActions ? actions().getNumberOfRunningActionsInTarget(this) : 0;
}

void Node::pause() {
    mPaused = true;
    // A node schedules with its own paused state, so the scheduler only needs telling about
    // nodes with something scheduled (it would keep an entry for every node that ever paused).
    if (mHasScheduled && scheduler().hasEntriesFor(this)) scheduler().pauseTarget(this);
    if (mHasActions) actions().pauseTarget(this);
}

void Node::resume() {
    mPaused = false;
    if (mHasScheduled) scheduler().resumeTarget(this);
    if (mHasActions) actions().resumeTarget(this);
}

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity,
                 const Color3B& parentColor) {
    // Hiding a node hides its whole subtree; opacity 0 does not end the walk, and the children are
    // still visited.
    if (!mVisible) return;
    AffineTransform world = parentTransform.concat(getNodeToParentTransform());
    uint8_t opacity = mOpacity;
    Color3B color = mColor;
    if (mCascadeOpacity) opacity = static_cast<uint8_t>(unsigned(opacity) * parentOpacity / 255);
    if (mCascadeColor)
        color = {static_cast<uint8_t>(unsigned(color.r) * parentColor.r / 255),
                 static_cast<uint8_t>(unsigned(color.g) * parentColor.g / 255),
                 static_cast<uint8_t>(unsigned(color.b) * parentColor.b / 255)};
    sortAllChildren();
    // Like getDisplayedOpacity: a node that does not cascade leaves its children's opacity and
    // colour alone (a fully transparent colour layer can still hold visible children).
    const uint8_t childOpacity = mCascadeOpacity ? opacity : 255;
    const Color3B childColor = mCascadeColor ? color : Color3B::WHITE;
    const auto& kids = mChildren.raw();
    size_t i = 0;
    // Sorting has put negative z values first, so one index splits the list: with z values -1, 0
    // and 2 it stops at 1, this node draws, and the other two follow on top.
    for (; i < kids.size() && kids[i]->mLocalZOrder < 0; ++i)
        kids[i]->visit(renderer, world, childOpacity, childColor);
    draw(renderer, world, opacity, color);
    for (; i < kids.size(); ++i) kids[i]->visit(renderer, world, childOpacity, childColor);
}

std::string Node::getDescription() const {
    char buf[160];
    // A long name is cut to fit the buffer, and the text stays terminated.
    std::snprintf(buf, sizeof buf, "<Node tag=%d name=\"%s\">", mTag, mName.c_str());
    return buf;
}

Scene* Scene::create() {
    return createNode<Scene>();
}

bool Scene::init() {
    setAnchorPoint({0.f, 0.f});
    // Without a director the scene is still created, and its size is left as it was.
    if (Director::hasInstance()) setContentSize(Director::instance().getVisibleSize());
    return true;
}

}  // namespace eng
