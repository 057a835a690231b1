#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

// The base of interactive controls (sliders, buttons): enabled and selected state, a table of
// actions run per control event, and a one-touch listener with the control's scene-graph
// priority that swallows the touches it claims.
//
// A touch is offered to the control's handlers only while the control is enabled, it and all
// its ancestors are visible and the touch point is inside every clip of its ancestors; a
// disabled control claims nothing. The base handlers behave like a button: touch-down when a
// touch lands inside, drag inside / outside / enter / exit while it moves, touch-up inside or
// outside when it lifts, cancel when it is cancelled. Subclasses replace them as they need.
//
// Targets are not retained: a target must outlive the control or be removed from it first.
// Main thread only.

namespace engine {

class Event;
class EventListenerTouchOneByOne;
class Touch;

// The events a control sends, as bits of a set.
enum class ControlEvent : uint32_t {
    TouchDown = 1u << 0,
    DragInside = 1u << 1,
    DragOutside = 1u << 2,
    DragEnter = 1u << 3,
    DragExit = 1u << 4,
    TouchUpInside = 1u << 5,
    TouchUpOutside = 1u << 6,
    TouchCancel = 1u << 7,
    ValueChanged = 1u << 8,
};
using ControlEvents = uint32_t;
constexpr ControlEvents operator|(ControlEvent a, ControlEvent b) {
    return static_cast<ControlEvents>(a) | static_cast<ControlEvents>(b);
}
constexpr ControlEvents operator|(ControlEvents a, ControlEvent b) {
    return a | static_cast<ControlEvents>(b);
}

class Control : public Node {
  public:
    // A member function of a target, called with the control and the event.
    using Handler = void (Ref::*)(Ref* sender, ControlEvent event);
    // A member function of any class derived from Ref, as a Handler.
    template <typename T>
    static Handler handler(void (T::*function)(Ref*, ControlEvent)) {
        return static_cast<Handler>(function);
    }

    static Control* create();
    Control();
    ~Control() override;
    // Centred anchor, used for positioning; registers the touch listener.
    bool init() override;

    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    virtual void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // True while a touch that landed on the control is held inside it (base handlers).
    bool isHighlighted() const { return m_highlighted; }

    // Runs target->*action(this, event) for each event of the set the control sends. The same
    // target and action registered again for an event is kept once.
    void addTarget(Ref* target, Handler action, ControlEvents events);
    void addTarget(Ref* target, Handler action, ControlEvent event) {
        addTarget(target, action, static_cast<ControlEvents>(event));
    }
    // Runs a function for each event of the set; it cannot be removed singly (removeAll...).
    void addHandler(std::function<void(Control* sender, ControlEvent event)> function,
                    ControlEvents events);
    // Removes the target's action (every action of the target when `action` is null) for the
    // events of the set.
    void removeTarget(Ref* target, Handler action, ControlEvents events);
    void removeAllTargets();
    // Sends each event of the set, lowest bit first; the actions of an event run in the order
    // they were added. An action may remove the control from the scene.
    void sendActionsForControlEvents(ControlEvents events);
    void sendActionsForControlEvents(ControlEvent event) {
        sendActionsForControlEvents(static_cast<ControlEvents>(event));
    }

    // Whether a touch lies on the control: in its bounding box, in the parent's space.
    virtual bool isTouchInside(Touch* touch) const;
    // The touch point in the control's own space.
    Vec2 getTouchLocation(Touch* touch) const;
    // Lays the control's parts out after a change of its state; the base does nothing.
    virtual void needsLayout() {}

    const char* typeName() const override { return "Control"; }

  protected:
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

  private:
    struct Entry {
        ControlEvents events;
        Ref* target;
        Handler action;
        std::function<void(Control*, ControlEvent)> function;
    };
    std::vector<Entry> m_entries;
    RefPtr<EventListenerTouchOneByOne> m_listener;
    bool m_enabled = true;
    bool m_selected = false;
    bool m_highlighted = false;
};

}  // namespace engine
