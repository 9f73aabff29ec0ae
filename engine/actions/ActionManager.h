// Steps every running action once per frame, in the order the actions were started.
// A node with running actions is retained by the manager until its last action is removed.
#pragma once

#include <vector>

#include "engine/actions/Action.h"

namespace eng {

class ActionManager {
public:
    ~ActionManager();
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);  // the first with that tag
    void removeAllActionsByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void removeAllActions();

    void update(float dt);

private:
    struct Entry {
        Action* action;  // retained
        Node* target;    // retained
        bool paused;
        bool removed;
        bool fresh;  // started during this frame's step: waits for the next frame
    };
    void purge();
    void release(Entry& e);

    std::vector<Entry> mEntries;
    std::vector<Entry> mDead;  // the entries a purge releases; kept for its capacity
    bool mInUpdate = false;
    bool mPurging = false;
};

}  // namespace eng
