#pragma once

#include <vector>

#include "engine/action/Action.h"
#include "engine/base/RefPtr.h"

// Steps every running action once a frame. Actions of a node that is not running wait until it
// is. Adding or removing actions from inside an action's callback is safe. An action's first
// step counts from when it started: one started between frames gets the next frame's whole
// time, one started in a frame's main-thread work (a loader callback, after beginFrame) starts
// at that frame's time and gets none of it, one started while stepping waits for the next
// frame. Main thread only.

namespace engine {

class Action;
class Node;

class ActionManager {
  public:
    ~ActionManager();

    // Starts an action on a target.
    void addAction(Action* action, Node* target);
    // Removes one action; it is stopped.
    void removeAction(Action* action);
    // Removes every action of a target.
    void removeAllActionsFromTarget(Node* target);
    int numberOfRunningActionsInTarget(const Node* target) const;
    // True while an action of a running target has steps to take (a frame loop keeps going).
    bool hasRunningActions() const;
    // The frame's clock has moved on: what starts from here until update starts now.
    void beginFrame() { m_frameBegun = true; }
    // Advances every action of every running target by dt.
    void update(double dt);

  private:
    struct Entry {
        RefPtr<Action> action;
        Node* target;
        bool removed = false;
        bool startsThisFrame = false;  // started after beginFrame: no time of this frame
    };
    std::vector<Entry> m_entries;
    int m_updateDepth = 0;
    bool m_frameBegun = false;
};

}  // namespace engine
