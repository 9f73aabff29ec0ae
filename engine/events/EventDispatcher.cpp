#include "engine/events/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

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

namespace {

// Draw order of a subtree, as Node::visit walks it: children with z < 0, the node, then the rest.
void collectDrawOrder(Node* node, std::unordered_map<const Node*, size_t>& order) {
    const auto& kids = node->getChildren().raw();  // getChildren() sorts by z and arrival
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) collectDrawOrder(kids[i], order);
    order.emplace(node, order.size());
    for (; i < kids.size(); ++i) collectDrawOrder(kids[i], order);
}

}  // namespace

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
    for (auto& entry : mTouches) {
        auto& c = entry.second.claimers;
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

Touch* EventDispatcher::getActiveTouch(int id) const {
    auto it = mTouches.find(id);
    return it == mTouches.end() ? nullptr : it->second.touch.get();
}

template <class T>
std::vector<RefPtr<T>> EventDispatcher::orderedListeners() {
    std::vector<T*> before, graph, after;
    for (auto& l : mListeners) {
        T* t = dynamic_cast<T*>(l.get());
        if (!t || !isListenerActive(t)) continue;
        if (t->mNode)
            graph.push_back(t);
        else if (t->mFixedPriority < 0)
            before.push_back(t);
        else
            after.push_back(t);
    }
    auto byPriority = [](const T* a, const T* b) { return a->mFixedPriority < b->mFixedPriority; };
    std::stable_sort(before.begin(), before.end(), byPriority);
    std::stable_sort(after.begin(), after.end(), byPriority);

    std::vector<RefPtr<T>> out;
    out.reserve(before.size() + graph.size() + after.size());
    for (T* t : before) out.emplace_back(t);
    if (!graph.empty()) {
        // Only nodes of the running scene take part: a scene pushed under another is not asked.
        std::unordered_map<const Node*, size_t> order;
        if (Director::hasInstance())
            if (Node* scene = Director::instance().getRunningScene()) collectDrawOrder(scene, order);
        std::vector<std::pair<size_t, T*>> ranked;
        for (T* t : graph) {
            auto it = order.find(t->mNode);
            if (it != order.end()) ranked.emplace_back(it->second, t);
        }
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (auto& r : ranked) out.emplace_back(r.second);
    }
    for (T* t : after) out.emplace_back(t);
    return out;
}

void EventDispatcher::handleTouchBegan(int id, const Vec2& location) {
    if (mTouches.count(id)) {
        // The platform lost the end of an earlier touch with this id: close it first.
        ENG_LOGW("EventDispatcher: touch %d began again before it ended; cancelling the old one", id);
        deliverToClaimers(id, getActiveTouch(id)->getLocation(), Phase::Cancelled);
    }
    RefPtr<Touch> touch(new Touch());
    touch->release();  // the RefPtr holds the only reference
    touch->setTouchInfo(id, location, true);
    mTouches[id].touch = touch;

    Event event;
    for (auto& l : orderedListeners<EventListenerTouchOneByOne>()) {
        // An earlier callback may have removed, paused or detached this one.
        if (!isListenerActive(l.get()) || !l->onTouchBegan) continue;
        event.setCurrentTarget(l->mNode);
        bool claimed = l->onTouchBegan(touch.get(), &event);
        // The callback may have removed this listener or ended the touch.
        auto it = mTouches.find(id);
        if (it == mTouches.end() || it->second.touch.get() != touch.get()) return;
        if (claimed && l->mRegistered) {
            it->second.claimers.push_back(l);
            l->mClaimed.push_back(touch.get());
            if (l->mSwallow) break;
        }
        if (event.isStopped()) break;
    }
    // A touch nobody claimed has nobody to tell about its moves; it is still tracked so that its
    // id stays known until its end.
}

void EventDispatcher::deliverToClaimers(int id, const Vec2& location, Phase phase) {
    auto it = mTouches.find(id);
    if (it == mTouches.end()) return;
    RefPtr<Touch> touch = it->second.touch;
    touch->setTouchInfo(id, location, false);
    std::vector<RefPtr<EventListenerTouchOneByOne>> claimers = it->second.claimers;
    if (phase != Phase::Moved) {
        // The touch is over: forget it before the callbacks, which may start a new one.
        mTouches.erase(it);
        for (auto& l : claimers) {
            auto& c = l->mClaimed;
            c.erase(std::remove(c.begin(), c.end(), touch.get()), c.end());
        }
    }
    Event event;
    for (auto& l : claimers) {
        if (!isListenerActive(l.get())) continue;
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
    std::vector<std::pair<int, Vec2>> open;
    for (auto& t : mTouches) open.emplace_back(t.first, t.second.touch->getLocation());
    for (auto& t : open) deliverToClaimers(t.first, t.second, Phase::Cancelled);
}

void EventDispatcher::handleKey(KeyCode key, bool pressed) {
    Event event;
    for (auto& l : orderedListeners<EventListenerKeyboard>()) {
        if (!isListenerActive(l.get())) continue;
        event.setCurrentTarget(l->mNode);
        auto& fn = pressed ? l->onKeyPressed : l->onKeyReleased;
        if (fn) fn(key, &event);
        if (event.isStopped()) break;
    }
}

void EventDispatcher::handleTextInput(const std::string& utf8) {
    if (utf8.empty()) return;
    for (auto& l : orderedListeners<EventListenerTextInput>()) {
        if (isListenerActive(l.get()) && l->onText) l->onText(utf8);
    }
}

}  // namespace eng
