/*
 * Turns touches into control events and delivers them to registered actions. The listener made in
 * init() filters and forwards touches to the onTouch functions, which compare the touch with the
 * control's box, update m_highlighted and call sendActionsForControlEvents(). That function walks
 * m_entries, where each entry pairs an event mask with either a target and action or a function.
 */
#include "engine/ui/Control.h"

#include "engine/base/Context.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"

namespace engine {

Control::Control() = default;
Control::~Control() = default;

Control* Control::create() {
    return createNode<Control>();
}

bool Control::init() {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    setIgnoreAnchorPointForPosition(false);
    EventDispatcher* events = context().eventDispatcher;
    if (!events) {
        logAssert("Control::init()", "no event dispatcher; the control takes no touches");
        // Still a success: the control can be used and sent events from code, only without
        // touches.
        return true;
    }
    m_listener = EventListenerTouchOneByOne::create();
    m_listener->setSwallowTouches(true);
    m_listener->onTouchBegan = [this](Touch* t, Event* e) {
        // These conditions are tested only when a touch begins. A control disabled or hidden
        // during a touch still gets the moves and the end, so the highlight is cleared.
        if (!m_enabled || !isShownWithAncestors() ||
            !isWorldPointInsideAncestorClips(t->getLocation()))
            return false;
        return onTouchBegan(t, e);
    };
    m_listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    m_listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    m_listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    events->addEventListenerWithSceneGraphPriority(m_listener.get(), this);
    return true;
}

void Control::setEnabled(bool enabled) {
    m_enabled = enabled;
    needsLayout();
}

void Control::setSelected(bool selected) {
    m_selected = selected;
    needsLayout();
}

void Control::addTarget(Ref* target, Handler action, ControlEvents events) {
    if (!action) {
        logAssert("Control::addTarget()", "action is null");
        return;
    }
    for (Entry& entry : m_entries) {
        // The same target and action share one entry, so registering twice widens the mask instead
        // of calling the action twice for an event.
        if (entry.target == target && entry.action == action && !entry.function) {
            entry.events |= events;
            return;
        }
    }
    m_entries.push_back({events, target, action, nullptr});
}

void Control::addHandler(std::function<void(Control*, ControlEvent)> function,
                         ControlEvents events) {
    if (!function) return;
    // Functions cannot be compared, so each call adds an entry, even for the same function.
    m_entries.push_back({events, nullptr, nullptr, std::move(function)});
}

void Control::removeTarget(Ref* target, Handler action, ControlEvents events) {
    for (Entry& entry : m_entries) {
        // A null action matches each action of the target. Only the given bits are cleared: an
        // entry for TouchDown and TouchUpInside stays registered for the other when one is
        // removed.
        if (entry.target == target && !entry.function && (!action || entry.action == action))
            entry.events &= ~events;
    }
    std::erase_if(m_entries, [](const Entry& e) { return e.events == 0; });
}

void Control::removeAllTargets() {
    m_entries.clear();
}

void Control::sendActionsForControlEvents(ControlEvents events) {
    // An action may release the last outside reference to this control; this one keeps it alive
    // until the loops are done.
    RefPtr<Control> keepAlive(this);
    // Sends one event at a time from the lowest bit up: a mask of 5 sends 1, then 4. If the top
    // bit is set, the shift ends at 0, which the first test catches.
    for (uint32_t bit = 1; bit != 0 && bit <= events; bit <<= 1) {
        // The entries are copied again for each bit, so an action removed while one event is sent
        // still runs for that event but not for the next.
        if (!(events & bit)) continue;
        // An action may add or remove actions: run the ones registered when the event was sent.
        const std::vector<Entry> entries = m_entries;
        for (const Entry& entry : entries) {
            if (!(entry.events & bit)) continue;
            const auto event = static_cast<ControlEvent>(bit);
            if (entry.function) {
                entry.function(this, event);
            } else if (entry.target) {
                (entry.target->*entry.action)(this, event);
            }
        }
    }
}

bool Control::isTouchInside(Touch* touch) const {
    const Node* parent = getParent();
    // The bounding box is in the parent's space, so the touch is converted to that space and not
    // to the control's own.
    const Vec2 point =
        parent ? parent->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
    return getBoundingBox().containsPoint(point);
}

Vec2 Control::getTouchLocation(Touch* touch) const {
    return convertToNodeSpace(touch->getLocation());
}

bool Control::onTouchBegan(Touch* touch, Event*) {
    if (!isTouchInside(touch)) return false;
    // Set before the actions run, so they see the new state; the other touch functions keep this
    // order.
    m_highlighted = true;
    sendActionsForControlEvents(ControlEvent::TouchDown);
    return true;
}

void Control::onTouchMoved(Touch* touch, Event*) {
    const bool inside = isTouchInside(touch);
    ControlEvents events =
        static_cast<ControlEvents>(inside ? ControlEvent::DragInside : ControlEvent::DragOutside);
    // m_highlighted still holds the previous move's result here. A touch coming back in sends
    // DragInside with DragEnter; one that stays in sends DragInside alone.
    if (inside != m_highlighted) {
        events |=
            static_cast<ControlEvents>(inside ? ControlEvent::DragEnter : ControlEvent::DragExit);
    }
    m_highlighted = inside;
    sendActionsForControlEvents(events);
}

void Control::onTouchEnded(Touch* touch, Event*) {
    m_highlighted = false;
    // The position is tested before any action runs, so an action that moves the control cannot
    // change which event is sent.
    sendActionsForControlEvents(isTouchInside(touch) ? ControlEvent::TouchUpInside
                                                     : ControlEvent::TouchUpOutside);
}

void Control::onTouchCancelled(Touch*, Event*) {
    m_highlighted = false;
    sendActionsForControlEvents(ControlEvent::TouchCancel);
}

}  // namespace engine
