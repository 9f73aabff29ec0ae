// Touch and key events and the listeners that receive them.
//
// Touches are in design coordinates (y up). One-by-one touch listeners bound to a node use
// scene-graph priority: the node drawn on top is asked first. A listener that returns true from
// onTouchBegan claims the touch and receives its moves and its end or cancel; a claiming
// listener that swallows stops the touch from reaching the listeners below. A listener bound
// to a node is active only while the node is in the running scene and not paused.
//
// Order of asking: fixed-priority listeners with a negative priority (lowest first), then
// scene-graph listeners (the node drawn last first; several listeners of one node in the order
// they were added), then fixed-priority listeners with priority >= 0 (lowest first). Visibility
// does not matter: a hidden node's listener still hears touches (widgets check it themselves).
// Listeners added while an event is being delivered hear the next event, not this one; listeners
// removed while an event is delivered hear nothing more.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace eng {

class Node;

class Touch : public Ref {
public:
    int getId() const { return mId; }
    Vec2 getLocation() const { return mLocation; }
    Vec2 getPreviousLocation() const { return mPrevious; }
    Vec2 getStartLocation() const { return mStart; }
    Vec2 getDelta() const { return mLocation - mPrevious; }

    // For the platform layer.
    void setTouchInfo(int id, const Vec2& location, bool isStart);

private:
    int mId = 0;
    Vec2 mLocation, mPrevious, mStart;
};

enum class KeyCode {
    None = 0,
    Back,  // Escape on the desktop, the back key on phones
    Enter,
    Space,
    Backspace,
    Left,
    Right,
    Up,
    Down,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

class Event {
public:
    void stopPropagation() { mStopped = true; }
    bool isStopped() const { return mStopped; }
    // The node the listener receiving this event is bound to (nullptr for fixed priority).
    Node* getCurrentTarget() const { return mCurrentTarget; }
    void setCurrentTarget(Node* n) { mCurrentTarget = n; }

private:
    bool mStopped = false;
    Node* mCurrentTarget = nullptr;
};

class EventListener : public Ref {
public:
    void setEnabled(bool on) { mEnabled = on; }
    bool isEnabled() const { return mEnabled; }
    Node* getAssociatedNode() const { return mNode; }

protected:
    friend class EventDispatcher;
    bool mEnabled = true;
    Node* mNode = nullptr;  // not retained; the node removes its listeners when it dies
    int mFixedPriority = 0;
    bool mRegistered = false;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;
    void setSwallowTouches(bool on) { mSwallow = on; }
    bool isSwallowTouches() const { return mSwallow; }

private:
    friend class EventDispatcher;
    bool mSwallow = false;
    std::vector<Touch*> mClaimed;  // touches this listener took at began
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;
};

// Text typed on the keyboard (UTF-8), for text fields.
class EventListenerTextInput : public EventListener {
public:
    static EventListenerTextInput* create();
    std::function<void(const std::string&)> onText;
};

class EventDispatcher {
public:
    EventDispatcher() = default;
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // The listener is retained until removed or until its node dies.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Lower priority values are asked first; fixed-priority listeners with a negative priority
    // come before scene-graph ones, positive after.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeAllEventListeners();
    bool hasListeners() const;

    // --- input from the platform (design coordinates)
    void handleTouchBegan(int id, const Vec2& location);
    void handleTouchMoved(int id, const Vec2& location);
    void handleTouchEnded(int id, const Vec2& location);
    void handleTouchCancelled(int id, const Vec2& location);
    void handleKey(KeyCode key, bool pressed);
    void handleTextInput(const std::string& utf8);
    // Ends every active touch with a cancel (the app going to the background, a lost window).
    void cancelAllTouches();

    // The touches between their began and their end or cancel.
    size_t getActiveTouchCount() const;
    Touch* getActiveTouch(int id) const;

    // Whether a listener would hear an event now: registered, enabled and, when bound to a node,
    // its node running and not paused.
    static bool isListenerActive(const EventListener* listener);

private:
    // One touch between its began and its end. Slots are reused by later touches (with their
    // lists' capacity, and their Touch when nobody else holds it), so a touch allocates nothing
    // once the dispatcher has seen as many at a time before.
    struct ActiveTouch {
        int id = 0;
        bool active = false;
        RefPtr<Touch> touch;
        // The listeners that claimed it at began, in the order they were asked.
        std::vector<RefPtr<EventListenerTouchOneByOne>> claimers;
    };
    enum class Phase { Moved, Ended, Cancelled };
    using ListenerList = std::vector<RefPtr<EventListener>>;
    class ListLease;
    struct Ranked {
        const Node* node;
        size_t index;  // position among the active scene-graph listeners (order of addition)
        size_t rank;   // position of the node in the draw order
        EventListener* listener;
    };

    bool addListener(EventListener* listener, Node* node, int priority, const char* caller);
    void unregister(EventListener* listener);
    // Fills `out` with the active listeners of type T in the order of asking (see the top of
    // this file).
    template <class T>
    void orderedListeners(ListenerList& out);
    void rankByDrawOrder(Node* node, size_t& counter);
    ActiveTouch* findTouch(int id) const;
    void deliverToClaimers(int id, const Vec2& location, Phase phase);
    void dropClaims(EventListenerTouchOneByOne* listener);

    std::vector<RefPtr<EventListener>> mListeners;  // in order of addition
    std::vector<std::unique_ptr<ActiveTouch>> mTouches;
    // The lists events are delivered from, one per delivery under way (a callback may deliver
    // another event); reused so that delivering allocates nothing once warm.
    std::vector<std::unique_ptr<ListenerList>> mLists;
    size_t mListsInUse = 0;
    // Scratch of orderedListeners (which calls no callbacks, so nothing re-enters it).
    std::vector<EventListener*> mBefore, mAfter;
    std::vector<Ranked> mRanked;
    bool mShuttingDown = false;
};

}  // namespace eng
