#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/event/KeyCode.h"

// Event listeners. A listener is registered with the dispatcher either tied to a node (it then
// runs only while the node is on stage, and its priority follows the drawing order: the node
// drawn on top is asked first) or with a fixed priority (lower numbers first). `create`
// returns an autoreleased listener. Main thread only.

namespace engine {

class Node;
class Touch;

// What a listener sees of the event being dispatched.
class Event {
  public:
    // The node the current listener is tied to (nullptr for fixed-priority listeners).
    Node* getCurrentTarget() const { return m_currentTarget; }
    // Stops the dispatch after the current listener.
    void stopPropagation() { m_stopped = true; }
    bool isStopped() const { return m_stopped; }
    // Custom events: the event name and optional user data.
    const std::string& getEventName() const { return m_name; }
    void* getUserData() const { return m_userData; }

  private:
    friend class EventDispatcher;
    Node* m_currentTarget = nullptr;
    bool m_stopped = false;
    std::string m_name;
    void* m_userData = nullptr;
};

class EventListener : public Ref {
  public:
    enum class Type { TouchOneByOne, TouchAllAtOnce, Keyboard, Custom, Mouse };

    Type getType() const { return m_type; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    Node* getSceneGraphNode() const { return m_node; }

  protected:
    explicit EventListener(Type type) : m_type(type) {}

  private:
    friend class EventDispatcher;
    Type m_type;
    bool m_enabled = true;
    bool m_registered = false;
    bool m_removed = false;
    Node* m_node = nullptr;
    int m_fixedPriority = 0;
    long m_orderAdded = 0;
};

// Touches one at a time. A listener that returns true from onTouchBegan claims the touch and
// receives its moves, end or cancel; with swallowing on, a claimed touch reaches no listener
// after it.
class EventListenerTouchOneByOne : public EventListener {
  public:
    static EventListenerTouchOneByOne* create();
    void setSwallowTouches(bool swallow) { m_swallow = swallow; }
    bool isSwallowTouches() const { return m_swallow; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

  private:
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}
    friend class EventDispatcher;
    bool m_swallow = false;
    std::set<int> m_claimedTouchIds;
};

// All touches of an event at once, after the one-at-a-time listeners have taken theirs.
class EventListenerTouchAllAtOnce : public EventListener {
  public:
    static EventListenerTouchAllAtOnce* create();

    using Handler = std::function<void(const std::vector<Touch*>&, Event*)>;
    Handler onTouchesBegan;
    Handler onTouchesMoved;
    Handler onTouchesEnded;
    Handler onTouchesCancelled;

  private:
    EventListenerTouchAllAtOnce() : EventListener(Type::TouchAllAtOnce) {}
};

// Keys pressed and released.
class EventListenerKeyboard : public EventListener {
  public:
    static EventListenerKeyboard* create();

    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;
    // Text typed (UTF-8), for edit boxes.
    std::function<void(const std::string&, Event*)> onTextEntered;
    // Text being composed by an input method, not yet typed (UTF-8; empty when the composition
    // ends); `cursor` is the caret's place in it, in characters.
    std::function<void(const std::string& text, int cursor, Event*)> onTextEditing;

  private:
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

// The mouse wheel. `clicks` is how far the wheel turned, positive away from the user (towards
// the top of a list); `location` is the pointer in design points. A listener that uses the
// scroll calls stopPropagation so nothing under it scrolls too.
class EventListenerMouse : public EventListener {
  public:
    static EventListenerMouse* create();

    std::function<void(Vec2 location, float clicks, Event*)> onMouseScroll;

  private:
    EventListenerMouse() : EventListener(Type::Mouse) {}
};

// A named event dispatched by the app itself.
class EventListenerCustom : public EventListener {
  public:
    static EventListenerCustom* create(const std::string& eventName,
                                       std::function<void(Event*)> callback);
    const std::string& getEventName() const { return m_eventName; }

  private:
    EventListenerCustom(std::string eventName, std::function<void(Event*)> callback)
        : EventListener(Type::Custom),
          m_eventName(std::move(eventName)),
          m_callback(std::move(callback)) {}
    friend class EventDispatcher;
    std::string m_eventName;
    std::function<void(Event*)> m_callback;
};

}  // namespace engine
