#include "engine/events/EventDispatcher.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/nodes/Node.h"

namespace eng {

void Touch::setTouchInfo(int id, const Vec2& location, bool isStart) {
    mId = id;
    if (isStart) {
        mStart = mPrevious = mLocation = location;
    } else {
        mPrevious = mLocation;
        mLocation = location;
    }
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new EventListenerTouchOneByOne();
    l->autorelease();
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new EventListenerKeyboard();
    l->autorelease();
    return l;
}

EventListenerTextInput* EventListenerTextInput::create() {
    auto* l = new EventListenerTextInput();
    l->autorelease();
    return l;
}

// Lends one of the dispatcher's listener lists for the length of one delivery.
class EventDispatcher::ListLease {
public:
    explicit ListLease(EventDispatcher& d) : mDispatcher(d) {
        if (d.mListsInUse == d.mLists.size()) d.mLists.push_back(std::make_unique<ListenerList>());
        mList = d.mLists[d.mListsInUse++].get();
    }
    ~ListLease() {
        mList->clear();  // may free listeners (and what their callbacks hold)
        --mDispatcher.mListsInUse;
    }
    ListLease(const ListLease&) = delete;
    ListLease& operator=(const ListLease&) = delete;
    ListenerList& list() { return *mList; }

private:
    EventDispatcher& mDispatcher;
    ListenerList* mList = nullptr;  // owned by the dispatcher; its address never changes
};

EventDispatcher::~EventDispatcher() {
    // Releasing listeners may free nodes captured by their callbacks; those nodes' destructors
    // call back into removeEventListenersForTarget, which must find nothing left to do.
    mShuttingDown = true;
    std::vector<RefPtr<EventListener>> listeners;
    listeners.swap(mListeners);
    for (auto& l : listeners) {
        l->mRegistered = false;
        l->mNode = nullptr;
        if (auto* t = dynamic_cast<EventListenerTouchOneByOne*>(l.get())) t->mClaimed.clear();
    }
    mTouches.clear();
    listeners.clear();
}

bool EventDispatcher::addListener(EventListener* listener, Node* node, int priority, const char* caller) {
    if (!listener) {
        ENG_LOGE("EventDispatcher::%s: listener is nullptr", caller);
        return false;
    }
    if (listener->mRegistered) {
        ENG_LOGE("EventDispatcher::%s: listener is already registered", caller);
        return false;
    }
    if (mShuttingDown) return false;
    listener->mNode = node;
    listener->mFixedPriority = priority;
    listener->mRegistered = true;
    mListeners.emplace_back(listener);
    return true;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!node) {
        ENG_LOGE("EventDispatcher::addEventListenerWithSceneGraphPriority: node is nullptr");
        return;
    }
    addListener(listener, node, 0, "addEventListenerWithSceneGraphPriority");
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    addListener(listener, nullptr, priority, "addEventListenerWithFixedPriority");
}

void EventDispatcher::unregister(EventListener* listener) {
    listener->mRegistered = false;
    listener->mNode = nullptr;
    if (auto* t = dynamic_cast<EventListenerTouchOneByOne*>(listener)) dropClaims(t);
}

void EventDispatcher::dropClaims(EventListenerTouchOneByOne* listener) {
    if (listener->mClaimed.empty()) return;
    for (auto& slot : mTouches) {
        auto& c = slot->claimers;
        c.erase(std::remove_if(c.begin(), c.end(), [&](const auto& p) { return p.get() == listener; }),
                c.end());
    }
    listener->mClaimed.clear();
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->mRegistered) return;
    // Keep it alive until the bookkeeping is done: the list may hold the last reference.
    RefPtr<EventListener> keep(listener);
    unregister(listener);
    mListeners.erase(std::remove_if(mListeners.begin(), mListeners.end(),
                                    [&](const auto& p) { return p.get() == listener; }),
                     mListeners.end());
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node || mShuttingDown) return;
    std::vector<RefPtr<EventListener>> doomed;
    for (auto& l : mListeners)
        if (l->mNode == node) doomed.push_back(l);
    for (auto& l : doomed) removeEventListener(l.get());
    if (recursive) {
        // Copy: nothing here should change the children, but stay safe if it does.
        std::vector<Node*> kids = node->getChildren().raw();
        for (Node* c : kids) removeEventListenersForTarget(c, true);
    }
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<RefPtr<EventListener>> all;
    all.swap(mListeners);
    for (auto& l : all) unregister(l.get());
}

bool EventDispatcher::hasListeners() const {
    return !mListeners.empty();
}

bool EventDispatcher::isListenerActive(const EventListener* listener) {
    if (!listener || !listener->mRegistered || !listener->mEnabled) return false;
    const Node* n = listener->mNode;
    return !n || (n->isRunning() && !n->isPaused());
}

EventDispatcher::ActiveTouch* EventDispatcher::findTouch(int id) const {
    for (const auto& slot : mTouches)
        if (slot->active && slot->id == id) return slot.get();
    return nullptr;
}

Touch* EventDispatcher::getActiveTouch(int id) const {
    const ActiveTouch* slot = findTouch(id);
    return slot ? slot->touch.get() : nullptr;
}

size_t EventDispatcher::getActiveTouchCount() const {
    return static_cast<size_t>(
        std::count_if(mTouches.begin(), mTouches.end(), [](const auto& slot) { return slot->active; }));
}

// Gives the listeners' nodes their place in the draw order, walking the tree as Node::visit
// does: children with z < 0, the node, then the rest. mRanked is sorted by node here.
void EventDispatcher::rankByDrawOrder(Node* node, size_t& counter) {
    const auto& kids = node->getChildren().raw();  // getChildren() sorts by z and arrival
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) rankByDrawOrder(kids[i], counter);
    const size_t rank = counter++;
    auto byNode = [](const Ranked& r, const Node* n) { return r.node < n; };
    for (auto it = std::lower_bound(mRanked.begin(), mRanked.end(), node, byNode);
         it != mRanked.end() && it->node == node; ++it)
        it->rank = rank;
    for (; i < kids.size(); ++i) rankByDrawOrder(kids[i], counter);
}

template <class T>
void EventDispatcher::orderedListeners(ListenerList& out) {
    mBefore.clear();
    mAfter.clear();
    mRanked.clear();
    for (auto& l : mListeners) {
        T* t = dynamic_cast<T*>(l.get());
        if (!t || !isListenerActive(t)) continue;
        if (t->mNode)
            mRanked.push_back(Ranked{t->mNode, mRanked.size(), SIZE_MAX, t});
        else if (t->mFixedPriority < 0)
            mBefore.push_back(t);
        else
            mAfter.push_back(t);
    }
    auto byPriority = [](const EventListener* a, const EventListener* b) {
        return a->mFixedPriority < b->mFixedPriority;
    };
    // Insertion sorts: stable, allocation-free, and these lists hold a handful of listeners.
    auto insertionSort = [](auto& v, auto less) {
        for (size_t i = 1; i < v.size(); ++i)
            for (size_t j = i; j > 0 && less(v[j], v[j - 1]); --j) std::swap(v[j], v[j - 1]);
    };
    insertionSort(mBefore, byPriority);
    insertionSort(mAfter, byPriority);

    out.clear();
    for (EventListener* l : mBefore) out.emplace_back(l);
    if (!mRanked.empty()) {
        // Only nodes of the running scene take part: a scene pushed under another is not asked.
        std::sort(mRanked.begin(), mRanked.end(), [](const Ranked& a, const Ranked& b) {
            return a.node != b.node ? a.node < b.node : a.index < b.index;
        });
        size_t counter = 0;
        if (Director::hasInstance())
            if (Node* scene = Director::instance().getRunningScene()) rankByDrawOrder(scene, counter);
        // The node drawn last is asked first; listeners of one node in the order they were added.
        std::sort(mRanked.begin(), mRanked.end(), [](const Ranked& a, const Ranked& b) {
            return a.rank != b.rank ? a.rank > b.rank : a.index < b.index;
        });
        for (const Ranked& r : mRanked)
            if (r.rank != SIZE_MAX) out.emplace_back(r.listener);
    }
    for (EventListener* l : mAfter) out.emplace_back(l);
}

void EventDispatcher::handleTouchBegan(int id, const Vec2& location) {
    if (ActiveTouch* old = findTouch(id)) {
        // The platform lost the end of an earlier touch with this id: close it first.
        ENG_LOGW("EventDispatcher: touch %d began again before it ended; cancelling the old one", id);
        deliverToClaimers(id, old->touch->getLocation(), Phase::Cancelled);
    }
    ActiveTouch* slot = nullptr;
    for (auto& s : mTouches)
        if (!s->active) {
            slot = s.get();
            break;
        }
    if (!slot) {
        mTouches.push_back(std::make_unique<ActiveTouch>());
        slot = mTouches.back().get();
    }
    // The slot's last Touch is reused unless somebody still holds it.
    if (!slot->touch || slot->touch->getReferenceCount() > 1) {
        slot->touch = new Touch();
        slot->touch->release();  // the slot holds the only reference
    }
    slot->id = id;
    slot->active = true;
    slot->claimers.clear();
    RefPtr<Touch> touch = slot->touch;
    touch->setTouchInfo(id, location, true);

    ListLease lease(*this);
    orderedListeners<EventListenerTouchOneByOne>(lease.list());
    Event event;
    for (auto& entry : lease.list()) {
        auto* l = static_cast<EventListenerTouchOneByOne*>(entry.get());
        // An earlier callback may have removed, paused or detached this one.
        if (!isListenerActive(l) || !l->onTouchBegan) continue;
        event.setCurrentTarget(l->mNode);
        bool claimed = l->onTouchBegan(touch.get(), &event);
        // The callback may have removed this listener or ended the touch.
        ActiveTouch* now = findTouch(id);
        if (!now || now->touch.get() != touch.get()) return;
        if (claimed && l->mRegistered) {
            now->claimers.emplace_back(l);
            l->mClaimed.push_back(touch.get());
            if (l->mSwallow) break;
        }
        if (event.isStopped()) break;
    }
    // A touch nobody claimed has nobody to tell about its moves; it is still tracked so that its
    // id stays known until its end.
}

void EventDispatcher::deliverToClaimers(int id, const Vec2& location, Phase phase) {
    ActiveTouch* slot = findTouch(id);
    if (!slot) return;
    RefPtr<Touch> touch = slot->touch;
    touch->setTouchInfo(id, location, false);
    ListLease lease(*this);
    ListenerList& claimers = lease.list();
    for (auto& c : slot->claimers) claimers.emplace_back(c.get());
    if (phase != Phase::Moved) {
        // The touch is over: forget it before the callbacks, which may start a new one.
        slot->active = false;
        slot->claimers.clear();
        for (auto& entry : claimers) {
            auto& c = static_cast<EventListenerTouchOneByOne*>(entry.get())->mClaimed;
            c.erase(std::remove(c.begin(), c.end(), touch.get()), c.end());
        }
    }
    Event event;
    for (auto& entry : claimers) {
        auto* l = static_cast<EventListenerTouchOneByOne*>(entry.get());
        if (!isListenerActive(l)) continue;
        event.setCurrentTarget(l->mNode);
        switch (phase) {
            case Phase::Moved:
                // Skip a listener that dropped its claim in an earlier callback of this move.
                if (std::find(l->mClaimed.begin(), l->mClaimed.end(), touch.get()) == l->mClaimed.end())
                    continue;
                if (l->onTouchMoved) l->onTouchMoved(touch.get(), &event);
                break;
            case Phase::Ended:
                if (l->onTouchEnded) l->onTouchEnded(touch.get(), &event);
                break;
            case Phase::Cancelled:
                if (l->onTouchCancelled) l->onTouchCancelled(touch.get(), &event);
                break;
        }
        if (event.isStopped()) break;
    }
}

void EventDispatcher::handleTouchMoved(int id, const Vec2& location) {
    deliverToClaimers(id, location, Phase::Moved);
}

void EventDispatcher::handleTouchEnded(int id, const Vec2& location) {
    deliverToClaimers(id, location, Phase::Ended);
}

void EventDispatcher::handleTouchCancelled(int id, const Vec2& location) {
    deliverToClaimers(id, location, Phase::Cancelled);
}

void EventDispatcher::cancelAllTouches() {
    // Lowest id first; rare enough (going to the background) that a list of its own is fine.
    std::vector<std::pair<int, Vec2>> open;
    for (auto& slot : mTouches)
        if (slot->active) open.emplace_back(slot->id, slot->touch->getLocation());
    std::sort(open.begin(), open.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& t : open) deliverToClaimers(t.first, t.second, Phase::Cancelled);
}

void EventDispatcher::handleKey(KeyCode key, bool pressed) {
    ListLease lease(*this);
    orderedListeners<EventListenerKeyboard>(lease.list());
    Event event;
    for (auto& entry : lease.list()) {
        auto* l = static_cast<EventListenerKeyboard*>(entry.get());
        if (!isListenerActive(l)) continue;
        event.setCurrentTarget(l->mNode);
        auto& fn = pressed ? l->onKeyPressed : l->onKeyReleased;
        if (fn) fn(key, &event);
        if (event.isStopped()) break;
    }
}

void EventDispatcher::handleTextInput(const std::string& utf8) {
    if (utf8.empty()) return;
    ListLease lease(*this);
    orderedListeners<EventListenerTextInput>(lease.list());
    for (auto& entry : lease.list()) {
        auto* l = static_cast<EventListenerTextInput*>(entry.get());
        if (isListenerActive(l) && l->onText) l->onText(utf8);
    }
}

}  // namespace eng
