// The scene-graph node: a transform, children ordered by z, identity (tag, name), appearance
// (visibility, opacity and colour cascading to children) and a lifetime in the running scene
// (enter/exit, per-node scheduling, actions and pausing).
//
// Transform: a point p of the node maps to its parent as
//   position + R(-rotation) * S(scaleX, scaleY) * (p - anchorPoint * contentSize)
// with rotation in clockwise degrees and y growing upwards.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace eng {

class Action;
class Renderer;
class Scene;

class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    static Node* create();
    virtual bool init() { return true; }

    // --- hierarchy
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    Node* getChildByTag(int tag) const;
    // Names are looked up as views: a name given as a literal builds no string.
    Node* getChildByName(std::string_view name) const;
    template <class T>
    T getChildByName(std::string_view name) const {
        return dynamic_cast<T>(getChildByName(name));
    }
    // Depth-first search below this node (children first, then their subtrees).
    Node* findDescendantByName(std::string_view name) const;
    // Children in drawing order (z, then order of arrival).
    const RefVector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return mChildren.size(); }
    Node* getParent() const { return mParent; }
    Scene* getScene() const;

    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void removeFromParentAndCleanup(bool cleanup);
    // Among equal z, a reordered child goes last.
    virtual void reorderChild(Node* child, int localZOrder);
    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return mLocalZOrder; }
    void sortAllChildren() const;

    int getTag() const { return mTag; }
    void setTag(int tag) { mTag = tag; }
    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }

    // --- geometry
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    const Vec2& getPosition() const { return mPosition; }
    void setPositionX(float x) { setPosition(Vec2{x, mPosition.y}); }
    void setPositionY(float y) { setPosition(Vec2{mPosition.x, y}); }
    float getPositionX() const { return mPosition.x; }
    float getPositionY() const { return mPosition.y; }
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return mAnchorPoint; }
    Vec2 getAnchorPointInPoints() const {
        return {mAnchorPoint.x * mContentSize.width, mAnchorPoint.y * mContentSize.height};
    }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return mContentSize; }
    virtual void setScale(float s);
    void setScale(float sx, float sy);
    virtual void setScaleX(float sx);
    virtual void setScaleY(float sy);
    float getScale() const { return mScaleX; }  // meaningful when X and Y agree
    float getScaleX() const { return mScaleX; }
    float getScaleY() const { return mScaleY; }
    virtual void setRotation(float degreesClockwise);
    float getRotation() const { return mRotation; }

    // The node's rectangle (0, 0, contentSize) in its parent's coordinates (axis-aligned bounds).
    virtual Rect getBoundingBox() const;

    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(const Vec2& world) const { return getWorldToNodeTransform().apply(world); }
    Vec2 convertToWorldSpace(const Vec2& local) const { return getNodeToWorldTransform().apply(local); }
    // The same, relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& world) const {
        return convertToNodeSpace(world) - getAnchorPointInPoints();
    }
    Vec2 convertToWorldSpaceAR(const Vec2& local) const {
        return convertToWorldSpace(local + getAnchorPointInPoints());
    }

    // --- appearance
    virtual void setVisible(bool visible) { mVisible = visible; }
    bool isVisible() const { return mVisible; }
    virtual void setOpacity(uint8_t opacity) { mOpacity = opacity; }
    uint8_t getOpacity() const { return mOpacity; }
    // Own opacity times the displayed opacity of the parent (when cascading), 0-255.
    uint8_t getDisplayedOpacity() const;
    void setCascadeOpacityEnabled(bool on) { mCascadeOpacity = on; }
    bool isCascadeOpacityEnabled() const { return mCascadeOpacity; }
    virtual void setColor(const Color3B& color) { mColor = color; }
    const Color3B& getColor() const { return mColor; }
    Color3B getDisplayedColor() const;
    void setCascadeColorEnabled(bool on) { mCascadeColor = on; }
    bool isCascadeColorEnabled() const { return mCascadeColor; }
    // A node whose animated pose (place, scale, turn, look) only drawing reads: timelines leave
    // its tracks alone in the steps the director draws nothing (a verifier replaying runs) and pose
    // it again in the first step that draws. Off by default.
    void setPoseOnlyDrawn(bool on) { mPoseOnlyDrawn = on; }
    bool isPoseOnlyDrawn() const { return mPoseOnlyDrawn; }

    // A retained object the owner hangs on the node (a timeline, say).
    void setUserObject(Ref* object) { mUserObject = object; }
    Ref* getUserObject() const { return mUserObject.get(); }
    void setUserData(void* data) { mUserData = data; }
    void* getUserData() const { return mUserData; }

    // --- life in the running scene
    virtual void onEnter();
    virtual void onExit();
    // Stops actions and scheduled callbacks of this node and its subtree.
    virtual void cleanup();
    bool isRunning() const { return mRunning; }

    // --- scheduling (callbacks keyed per node; same key replaces)
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt) {}
    void schedule(std::function<void(float)> callback, const std::string& key);  // every frame
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;

    // --- actions
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // Pausing stops this node's actions, scheduled callbacks and touch listeners (not its children's).
    void pause();
    void resume();
    bool isPaused() const { return mPaused; }

    // --- drawing
    // Draws the subtree: children with z < 0, this node, then the rest.
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity,
                       const Color3B& parentColor);
    virtual void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity,
                      const Color3B& color) {}

    virtual std::string getDescription() const;

    Node();  // use create(): nodes live on the heap and are reference counted

protected:
    ~Node() override;
    void setParent(Node* parent) { mParent = parent; }
    void detachChild(Node* child, bool cleanup);
    void markTransformDirty() { mTransformDirty = true; }

    mutable RefVector<Node*> mChildren;
    mutable bool mChildrenDirty = false;
    Node* mParent = nullptr;
    int mTag = kInvalidTag;
    std::string mName;
    int mLocalZOrder = 0;
    uint64_t mOrderOfArrival = 0;

    Vec2 mPosition;
    Vec2 mAnchorPoint;
    Size mContentSize;
    float mScaleX = 1.f;
    float mScaleY = 1.f;
    float mRotation = 0.f;
    mutable AffineTransform mTransform;
    mutable bool mTransformDirty = true;

    bool mVisible = true;
    uint8_t mOpacity = 255;
    Color3B mColor = Color3B::WHITE;
    bool mCascadeOpacity = true;
    bool mCascadeColor = true;
    bool mPoseOnlyDrawn = false;

    RefPtr<Ref> mUserObject;
    void* mUserData = nullptr;

    bool mRunning = false;
    bool mPaused = false;
    bool mHasScheduled = false;  // scheduled an update or a timer at some point
    // Ran an action since its actions were last all stopped. The action manager's list holds every
    // running action of the game: a node without any (most nodes of a look) skips the walks over
    // it that stopping, pausing and resuming would take (every node entering or leaving a scene).
    bool mHasActions = false;
};

// The root of a node tree that the director runs. Its size is the visible size.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

// Construct-init-autorelease in one place for every create().
template <class T, class... Args>
T* createNode(Args&&... args) {
    T* node = new T(std::forward<Args>(args)...);
    if (!node->init()) {
        node->release();
        return nullptr;
    }
    node->autorelease();
    return node;
}

}  // namespace eng
