#pragma once

#include <vector>

#include "engine/action/Action.h"
#include "engine/base/RefPtr.h"

// Steps every running action once a frame. Actions of a node that is not running wait until it
// is. Adding or removing actions from inside an action's callback is safe. Main thread only.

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
    // Advances every action of every running target by dt.
    void update(double dt);

  private:
    struct Entry {
        RefPtr<Action> action;
        Node* target;
        bool removed = false;
    };
    std::vector<Entry> m_entries;
    int m_updateDepth = 0;
};

}  // namespace engine
