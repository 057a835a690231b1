#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/event/EventListener.h"
#include "engine/event/Touch.h"

// Delivers touches, keys and custom events to listeners, synchronously: `dispatch...` runs the
// listeners now. Listeners may add or remove listeners, or remove their own node, while they run.
// Main thread only.

namespace engine {

class Node;
class TextInputHost;

class EventDispatcher {
  public:
    // Registers a listener tied to a node; it follows the node's drawing order.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Registers a listener with a fixed priority: below 0 before the node-tied listeners, above
    // 0 after them; equal priorities in the order added.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    // Removes the listeners tied to a node (the node calls it when it is destroyed).
    void removeEventListenersForTarget(Node* node);
    // Removes every custom listener of an event name.
    void removeCustomEventListeners(const std::string& eventName);

    // Touches: one-at-a-time listeners first (top-most node first), then all-at-once listeners
    // with the touches nobody swallowed.
    void dispatchTouches(TouchPhase phase, const std::vector<Touch*>& touches);
    // Keys go to every keyboard listener, or only to the focused one while one has the
    // keyboard focus; a key pressed under focus is released to the focus too (or to nobody
    // when the focus has gone), so its release never reaches the others.
    void dispatchKey(KeyCode code, bool pressed);
    // Typed text goes to every keyboard listener that takes text (only the focus, when set).
    void dispatchText(const std::string& text);
    // An input method's composition in progress goes to the same listeners as text.
    void dispatchTextEditing(const std::string& text, int cursor);
    // The mouse wheel goes to mouse listeners, top-most node first, until one stops it.
    void dispatchMouseScroll(Vec2 location, float clicks);

    // Where the mouse pointer is over the window, in design points (the platform reports it as
    // it moves); nullopt before the first report. Keys that
    // act on the control under the pointer read it.
    void setPointerLocation(std::optional<Vec2> location) { m_pointer = location; }
    std::optional<Vec2> getPointerLocation() const { return m_pointer; }

    // Gives one keyboard listener every key and all text (an edit box being edited); nullptr
    // gives the keys back to all listeners.
    void setKeyboardFocus(EventListenerKeyboard* listener);
    EventListenerKeyboard* getKeyboardFocus() const;
    bool hasKeyboardFocus() const { return getKeyboardFocus() != nullptr; }
    // The platform's text input and clipboard (not owned; nullptr when there is none).
    void setTextInputHost(TextInputHost* host) { m_textInputHost = host; }
    TextInputHost* getTextInputHost() const { return m_textInputHost; }
    // Runs every custom listener of the name, in priority order, before returning.
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    // While disabled (during a scene transition), nothing is dispatched.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    // The root of the scene-graph order: the scene on stage (set by the director).
    void setSceneRoot(Node* root) { m_sceneRoot = root; }

  private:
    std::vector<EventListener*> listenersInOrder(EventListener::Type type) const;
    // Runs `visit` on every live listener of a type in priority order until one stops the event.
    template <typename Listener, typename Visit>
    void visitInOrder(EventListener::Type type, Event& event, Visit visit);
    // Runs `deliver` on the keyboard focus alone, with the focus and its node held meanwhile.
    template <typename Deliver>
    void deliverToFocus(EventListenerKeyboard& focus, Deliver deliver);
    void sweepRemoved();

    std::vector<RefPtr<EventListener>> m_listeners;
    RefPtr<EventListenerKeyboard> m_keyboardFocus;
    std::set<KeyCode> m_keysPressedUnderFocus;
    TextInputHost* m_textInputHost = nullptr;
    std::optional<Vec2> m_pointer;
    Node* m_sceneRoot = nullptr;
    long m_nextOrder = 0;
    int m_dispatchDepth = 0;
    bool m_enabled = true;
};

}  // namespace engine
