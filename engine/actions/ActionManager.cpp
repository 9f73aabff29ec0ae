#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/nodes/Node.h"

namespace eng {

ActionManager::~ActionManager() {
    removeAllActions();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    action->retain();
    target->retain();
    mEntries.push_back(Entry{action, target, paused, false, mInUpdate});
    action->startWithTarget(target);
}

// Marks an entry removed and stops its action; references are dropped in purge(), after the
// frame's step, so that an action removing itself (or its node) from a callback stays valid.
void ActionManager::release(Entry& e) {
    if (e.removed) return;
    e.removed = true;
    e.action->stop();
}

void ActionManager::removeAction(Action* action) {
    for (auto& e : mEntries)
        if (e.action == action && !e.removed) {
            release(e);
            break;
        }
    purge();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    for (auto& e : mEntries)
        if (e.target == target && !e.removed) release(e);
    purge();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    for (auto& e : mEntries)
        if (e.target == target && !e.removed && e.action->getTag() == tag) {
            release(e);
            break;
        }
    purge();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    for (auto& e : mEntries)
        if (e.target == target && !e.removed && e.action->getTag() == tag) release(e);
    purge();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    for (const auto& e : mEntries)
        if (e.target == target && !e.removed && e.action->getTag() == tag) return e.action;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    return static_cast<size_t>(std::count_if(
        mEntries.begin(), mEntries.end(), [&](const Entry& e) { return e.target == target && !e.removed; }));
}

size_t ActionManager::getNumberOfRunningActions() const {
    return static_cast<size_t>(
        std::count_if(mEntries.begin(), mEntries.end(), [](const Entry& e) { return !e.removed; }));
}

void ActionManager::pauseTarget(Node* target) {
    for (auto& e : mEntries)
        if (e.target == target) e.paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    for (auto& e : mEntries)
        if (e.target == target) e.paused = false;
}

void ActionManager::removeAllActions() {
    for (auto& e : mEntries) release(e);
    purge();
}

void ActionManager::update(float dt) {
    mInUpdate = true;
    const size_t count = mEntries.size();
    for (size_t i = 0; i < count; ++i) {
        // Copy what we need: a step may append entries (reallocating) or remove this one.
        Entry e = mEntries[i];
        if (e.removed || e.paused || e.fresh) continue;
        e.action->step(dt);
        Entry& now = mEntries[i];
        if (!now.removed && now.action->isDone()) release(now);
    }
    mInUpdate = false;
    for (auto& e : mEntries) e.fresh = false;
    purge();
}

void ActionManager::purge() {
    // A purge started by a release below is left to the loop of the outer one.
    if (mInUpdate || mPurging) return;
    mPurging = true;
    for (;;) {
        // Keep the running entries in order (no temporary buffer, unlike stable_partition).
        size_t live = 0;
        for (const Entry& e : mEntries) {
            if (e.removed)
                mDead.push_back(e);
            else
                mEntries[live++] = e;
        }
        if (mDead.empty()) break;
        mEntries.resize(live);
        // Releasing may destroy a node whose destructor calls back into the manager: do it last.
        for (auto& e : mDead) {
            e.action->release();
            e.target->release();
        }
        mDead.clear();
    }
    mPurging = false;
}

}  // namespace eng
