/*
 * Keeps the list of registered listeners and runs their handlers synchronously for touches, keys,
 * text, the mouse wheel and custom events. A dispatch asks listenersInOrder for a sorted snapshot
 * of one listener type and walks that, not the live list. Handlers may remove listeners meanwhile,
 * so removal only marks an entry, and sweepRemoved erases marked ones once m_dispatchDepth is back
 * at 0. Keys and text go to a single listener instead while getKeyboardFocus returns one.
 */
#include "engine/event/EventDispatcher.h"

#include <algorithm>
#include <map>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

// Visit order of the nodes on stage: the order in which they are drawn.
void collectDrawOrder(const Node* node, std::map<const Node*, int>& order, int& next) {
    // The first loop stops at the first child with a z of 0 or more, so it counts on the children
    // being sorted by local z. With two leaf children at z -1 and 2, the first gets 0, the node
    // itself 1 and the other child 2.
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        collectDrawOrder(children[i].get(), order, next);
    }
    order[node] = next++;
    for (; i < children.size(); ++i) collectDrawOrder(children[i].get(), order, next);
}

}  // namespace

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node || listener->m_registered) {
        logAssert("EventDispatcher::addEventListenerWithSceneGraphPriority()",
                  "invalid or already registered listener");
        return;
    }
    // The node is kept as a plain pointer and not retained, so removeEventListenersForTarget has
    // to run before the node is gone.
    listener->m_node = node;
    listener->m_fixedPriority = 0;
    listener->m_registered = true;
    listener->m_removed = false;
    listener->m_orderAdded = m_nextOrder++;
    m_listeners.emplace_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener || listener->m_registered || priority == 0) {
        logAssert("EventDispatcher::addEventListenerWithFixedPriority()",
                  "invalid listener, already registered, or priority 0 (reserved for node-tied "
                  "listeners)");
        return;
    }
    // A null node is what makes listenersInOrder rank the listener by its fixed priority.
    listener->m_node = nullptr;
    listener->m_fixedPriority = priority;
    listener->m_registered = true;
    listener->m_removed = false;
    listener->m_orderAdded = m_nextOrder++;
    m_listeners.emplace_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener) return;
    for (auto& l : m_listeners) {
        if (l.get() == listener && !l->m_removed) {
            // The mark alone stops the listener: the dispatch loops test it before each call, so a
            // listener removed by an earlier handler is skipped though it is still in their
            // snapshot. Clearing m_registered lets it be added again later.
            l->m_removed = true;
            l->m_registered = false;
        }
    }
    sweepRemoved();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    for (auto& l : m_listeners) {
        if (l->m_node == node && !l->m_removed) {
            l->m_removed = true;
            l->m_registered = false;
            // Cleared because the node may be about to go away; a dispatch still holding this
            // listener then finds null.
            l->m_node = nullptr;
        }
    }
    sweepRemoved();
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    for (auto& l : m_listeners) {
        if (l->m_type == EventListener::Type::Custom && !l->m_removed &&
            static_cast<EventListenerCustom*>(l.get())->m_eventName == eventName) {
            l->m_removed = true;
            l->m_registered = false;
        }
    }
    sweepRemoved();
}

// Does nothing during a dispatch, nested ones included. A listener added by a touch handler can be
// in the all-at-once snapshot without being in keepListeners, and then only its entry in
// m_listeners keeps it alive.
void EventDispatcher::sweepRemoved() {
    if (m_dispatchDepth == 0)
        std::erase_if(m_listeners, [](const RefPtr<EventListener>& l) { return l->m_removed; });
}

// Ranks by group, then key, then order of registration. Fixed -1, a node drawn at 2, a node drawn
// at 5 and fixed 3 come out as fixed -1, node 5, node 2, fixed 3. The enabled flag and the node's
// running state are read here, once per snapshot.
std::vector<EventListener*> EventDispatcher::listenersInOrder(EventListener::Type type) const {
    std::map<const Node*, int> drawOrder;
    if (m_sceneRoot) {
        int next = 0;
        collectDrawOrder(m_sceneRoot, drawOrder, next);
    }
    struct Ranked {
        EventListener* listener;
        int group;  // 0: fixed < 0, 1: node-tied, 2: fixed > 0
        long key;
        long order;
    };
    std::vector<Ranked> ranked;
    for (const auto& l : m_listeners) {
        if (l->m_type != type || l->m_removed || !l->m_enabled) continue;
        if (l->m_node) {
            if (!l->m_node->isRunning()) continue;
            auto it = drawOrder.find(l->m_node);
            // Top-most (drawn last) first.
            const long depth = it == drawOrder.end() ? -1 : it->second;
            // The depth is negated so that an ascending sort puts the top-most node first: depths
            // 5 and 2 give keys -5 and -2. A running node outside the scene root's tree has depth
            // -1, hence key 1, and comes after those inside it.
            ranked.push_back({l.get(), 1, -depth, l->m_orderAdded});
        } else {
            ranked.push_back(
                {l.get(), l->m_fixedPriority < 0 ? 0 : 2, l->m_fixedPriority, l->m_orderAdded});
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.group != b.group) return a.group < b.group;
        if (a.key != b.key) return a.key < b.key;
        return a.order < b.order;
    });
    std::vector<EventListener*> result;
    result.reserve(ranked.size());
    for (const auto& r : ranked) result.push_back(r.listener);
    return result;
}

void EventDispatcher::dispatchTouches(TouchPhase phase, const std::vector<Touch*>& touches) {
    if (!m_enabled || touches.empty()) return;
    ++m_dispatchDepth;
    // Keep every listener (and its node) alive for the whole dispatch.
    const std::vector<RefPtr<EventListener>> keepListeners(m_listeners.begin(), m_listeners.end());
    // Handlers may cause the caller's references to be dropped, so the touches are held until the
    // dispatch ends.
    std::vector<RefPtr<Touch>> keepTouches(touches.begin(), touches.end());

    std::vector<Touch*> remaining;
    // One snapshot serves all touches of the call; a one-at-a-time listener added by a handler
    // first takes part in a later dispatch.
    const std::vector<EventListener*> oneByOne =
        listenersInOrder(EventListener::Type::TouchOneByOne);
    for (Touch* touch : touches) {
        bool swallowed = false;
        for (EventListener* base : oneByOne) {
            if (base->m_removed) continue;
            auto* listener = static_cast<EventListenerTouchOneByOne*>(base);
            // Holds the node through the callback, which may remove it from the scene.
            RefPtr<Node> node(listener->m_node);
            Event event;
            event.m_currentTarget = node.get();
            bool claimed = false;
            if (phase == TouchPhase::Began) {
                if (listener->onTouchBegan && listener->onTouchBegan(touch, &event)) {
                    claimed = true;
                    // A listener that removed itself inside onTouchBegan gets no claim recorded,
                    // but its true result still counts for swallowing below.
                    if (!listener->m_removed) listener->m_claimedTouchIds.insert(touch->getId());
                }
            } else if (listener->m_claimedTouchIds.count(touch->getId())) {
                claimed = true;
                if (phase == TouchPhase::Moved) {
                    if (listener->onTouchMoved) listener->onTouchMoved(touch, &event);
                } else {
                    // The claim ends before the handler runs, so it is dropped even without a
                    // handler, and a nested dispatch of the same id no longer finds it.
                    listener->m_claimedTouchIds.erase(touch->getId());
                    auto& handler = phase == TouchPhase::Ended ? listener->onTouchEnded
                                                               : listener->onTouchCancelled;
                    if (handler) handler(touch, &event);
                }
            }
            // Without swallowing, a claimed touch goes on to the next listener, so several may
            // claim the same one. Swallowing is decided again in each phase, from the recorded
            // claim.
            if (claimed && listener->m_swallow) {
                swallowed = true;
                break;
            }
            // Stopping ends only this touch's round of one-at-a-time listeners. The touch is not
            // marked swallowed, so the all-at-once listeners still receive it.
            if (event.isStopped()) break;
        }
        if (!swallowed) remaining.push_back(touch);
    }

    if (!remaining.empty()) {
        for (EventListener* base : listenersInOrder(EventListener::Type::TouchAllAtOnce)) {
            if (base->m_removed) continue;
            auto* listener = static_cast<EventListenerTouchAllAtOnce*>(base);
            RefPtr<Node> node(listener->m_node);
            Event event;
            event.m_currentTarget = node.get();
            const EventListenerTouchAllAtOnce::Handler* handler = nullptr;
            switch (phase) {
                case TouchPhase::Began:
                    handler = &listener->onTouchesBegan;
                    break;
                case TouchPhase::Moved:
                    handler = &listener->onTouchesMoved;
                    break;
                case TouchPhase::Ended:
                    handler = &listener->onTouchesEnded;
                    break;
                case TouchPhase::Cancelled:
                    handler = &listener->onTouchesCancelled;
                    break;
            }
            // Calling an empty std::function throws, so an unset handler is skipped.
            if (*handler) (*handler)(remaining, &event);
            if (event.isStopped()) break;
        }
    }
    // The depth must drop before the sweep, which does nothing until it reads 0.
    --m_dispatchDepth;
    sweepRemoved();
}

// All listeners share the caller's one Event, so a stop by any of them ends the loop; only the
// current target changes from turn to turn. It does not look at m_enabled; that is left to the
// callers.
template <typename Listener, typename Visit>
void EventDispatcher::visitInOrder(EventListener::Type type, Event& event, Visit visit) {
    ++m_dispatchDepth;
    // Listeners and their nodes stay alive for the whole dispatch, whatever the handlers remove.
    const std::vector<RefPtr<EventListener>> keepListeners(m_listeners.begin(), m_listeners.end());
    for (EventListener* base : listenersInOrder(type)) {
        if (base->m_removed) continue;
        RefPtr<Node> node(base->m_node);
        event.m_currentTarget = node.get();
        visit(*static_cast<Listener*>(base), event);
        if (event.isStopped()) break;
    }
    --m_dispatchDepth;
    sweepRemoved();
}

void EventDispatcher::setKeyboardFocus(EventListenerKeyboard* listener) {
    m_keyboardFocus = listener;
}

EventListenerKeyboard* EventDispatcher::getKeyboardFocus() const {
    EventListenerKeyboard* focus = m_keyboardFocus.get();
    // The focus is retained, so it can outlive its registration and is checked on every read.
    // These tests come before the node's because a removed listener may still hold a pointer to a
    // node that is gone.
    if (!focus || focus->m_removed || !focus->m_registered) return nullptr;
    if (focus->m_node && !focus->m_node->isRunning()) return nullptr;
    return focus;
}

template <typename Deliver>
void EventDispatcher::deliverToFocus(EventListenerKeyboard& focus, Deliver deliver) {
    // The handler may clear or move the focus, which could drop the last reference to this
    // listener while it runs.
    RefPtr<EventListenerKeyboard> keep(&focus);
    RefPtr<Node> node(focus.m_node);
    Event event;
    event.m_currentTarget = node.get();
    ++m_dispatchDepth;
    deliver(focus, event);
    --m_dispatchDepth;
    sweepRemoved();
}

void EventDispatcher::dispatchKey(KeyCode code, bool pressed) {
    if (!m_enabled) return;
    EventListenerKeyboard* focus = getKeyboardFocus();
    const bool pressedUnderFocus = m_keysPressedUnderFocus.count(code) != 0;
    // Recorded before any handler runs. If Return makes an edit box give up the focus, the key is
    // already in the set, so its release finds no focus, is erased and reaches nobody.
    if (pressed && focus) m_keysPressedUnderFocus.insert(code);
    if (!pressed && pressedUnderFocus) m_keysPressedUnderFocus.erase(code);
    auto deliver = [&](EventListenerKeyboard& listener, Event& e) {
        auto& handler = pressed ? listener.onKeyPressed : listener.onKeyReleased;
        if (handler) handler(code, &e);
    };
    if (focus || (!pressed && pressedUnderFocus)) {
        // A focus without a handler for this key still uses the key up; it is not passed on to
        // other listeners.
        if (!focus || !(pressed ? focus->onKeyPressed : focus->onKeyReleased)) return;
        deliverToFocus(*focus, deliver);
        return;
    }
    Event event;
    visitInOrder<EventListenerKeyboard>(EventListener::Type::Keyboard, event, deliver);
}

void EventDispatcher::dispatchText(const std::string& text) {
    if (!m_enabled) return;
    auto deliver = [&](EventListenerKeyboard& listener, Event& e) {
        if (listener.onTextEntered) listener.onTextEntered(text, &e);
    };
    // A focused listener takes the text even if it has no onTextEntered; the others are not asked.
    if (EventListenerKeyboard* focus = getKeyboardFocus()) {
        deliverToFocus(*focus, deliver);
        return;
    }
    Event event;
    visitInOrder<EventListenerKeyboard>(EventListener::Type::Keyboard, event, deliver);
}

void EventDispatcher::dispatchTextEditing(const std::string& text, int cursor) {
    if (!m_enabled) return;
    auto deliver = [&](EventListenerKeyboard& listener, Event& e) {
        if (listener.onTextEditing) listener.onTextEditing(text, cursor, &e);
    };
    if (EventListenerKeyboard* focus = getKeyboardFocus()) {
        deliverToFocus(*focus, deliver);
        return;
    }
    Event event;
    visitInOrder<EventListenerKeyboard>(EventListener::Type::Keyboard, event, deliver);
}

void EventDispatcher::dispatchMouseScroll(Vec2 location, float clicks) {
    if (!m_enabled) return;
    Event event;
    // The location is only passed along: nothing here tests it against a node, so each listener
    // has to check whether the pointer is over its own area.
    visitInOrder<EventListenerMouse>(EventListener::Type::Mouse, event,
                                     [&](EventListenerMouse& listener, Event& e) {
                                         if (listener.onMouseScroll)
                                             listener.onMouseScroll(location, clicks, &e);
                                     });
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    Event event;
    event.m_name = eventName;
    event.m_userData = userData;
    // Visits custom listeners of every name and filters in the callback. There is no m_enabled
    // test, so custom events run while input is disabled. The Event lives on this stack frame and
    // must not be kept by a callback.
    visitInOrder<EventListenerCustom>(
        EventListener::Type::Custom, event, [&](EventListenerCustom& listener, Event& e) {
            if (listener.m_eventName == eventName && listener.m_callback) {
                listener.m_callback(&e);
            }
        });
}

}  // namespace engine
