/*
 * Keeps a list of actions with their targets and steps it once a frame. Removal only marks an
 * entry and stops its action; the list is compacted when no update is running, because update
 * walks it by index while callbacks may add or remove. Targets are held by plain pointer, so a
 * node's actions must be removed before the node goes away.
 */
#include "engine/action/ActionManager.h"

#include <algorithm>

#include "engine/action/Action.h"
#include "engine/scene/Node.h"

namespace engine {

ActionManager::~ActionManager() {
    for (auto& entry : m_entries) {
        if (!entry.removed) entry.action->stop();
    }
}

void ActionManager::addAction(Action* action, Node* target) {
    if (!action || !target) return;
    // The entry is added before the action starts, so a removal made during the start finds it.
    m_entries.push_back({RefPtr<Action>(action), target, false, m_frameBegun});
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    for (auto& entry : m_entries) {
        if (!entry.removed && entry.action == action) {
            entry.removed = true;
            entry.action->stop();
            break;
        }
    }
    if (m_updateDepth == 0) std::erase_if(m_entries, [](const Entry& e) { return e.removed; });
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    for (auto& entry : m_entries) {
        if (!entry.removed && entry.target == target) {
            entry.removed = true;
            entry.action->stop();
        }
    }
    if (m_updateDepth == 0) std::erase_if(m_entries, [](const Entry& e) { return e.removed; });
}

int ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    return static_cast<int>(
        std::count_if(m_entries.begin(), m_entries.end(),
                      [target](const Entry& e) { return !e.removed && e.target == target; }));
}

bool ActionManager::hasRunningActions() const {
    return std::any_of(m_entries.begin(), m_entries.end(), [](const Entry& e) {
        return !e.removed && e.target && e.target->isRunning();
    });
}

void ActionManager::update(double dt) {
    ++m_updateDepth;
    m_frameBegun = false;
    // Actions added while stepping start stepping next frame.
    const size_t count = m_entries.size();
    for (size_t i = 0; i < count; ++i) {
        if (m_entries[i].removed || !m_entries[i].target->isRunning()) continue;
        // Holds the action and the node through the step, whose callbacks may drop other
        // references to them. Entries are indexed afresh each time because the vector may move.
        RefPtr<Action> action = m_entries[i].action;
        RefPtr<Node> target(m_entries[i].target);
        const bool startsNow = m_entries[i].startsThisFrame;
        m_entries[i].startsThisFrame = false;
        // A step of 0 still applies the starting state and finishes an action without duration.
        action->step(startsNow ? 0.0 : dt);
        // m_entries may have grown (and moved) during the step.
        if (!m_entries[i].removed && action->isDone()) {
            m_entries[i].removed = true;
            action->stop();
        }
    }
    --m_updateDepth;
    if (m_updateDepth == 0) std::erase_if(m_entries, [](const Entry& e) { return e.removed; });
}

}  // namespace engine
