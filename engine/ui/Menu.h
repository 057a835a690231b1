#pragma once

#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"

// A container of menu items that takes touches one at a time. A touch that starts on a visible,
// enabled item (inside every clip of the menu's ancestors, with the menu and all its ancestors
// visible) is claimed and swallowed: the item shows selected while the finger is on it and
// fires when the finger lifts on it. Touches that start elsewhere go on to other listeners.
// While one touch is tracked, other touches are not claimed. The listener is registered when
// the menu is initialised, with the menu's scene-graph priority. Main thread only.

namespace engine {

class MenuItem;
class Event;
class EventListenerTouchOneByOne;
class Touch;

class Menu : public Layer {
  public:
    enum class State { Waiting, TrackingTouch };

    // An empty menu.
    static Menu* create();
    Menu();
    ~Menu() override;
    // A menu holding the items in order (z-order = index).
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    bool init() override;
    // Adds the items and registers the touch listener; false when the layer cannot be built.
    virtual bool initWithArray(const std::vector<MenuItem*>& items);

    virtual void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    State getState() const { return m_state; }
    MenuItem* getSelectedItem() const { return m_selectedItem.get(); }
    // The top-most visible, enabled item under a world point, or nullptr; a point outside the
    // clip of an ancestor hits nothing.
    MenuItem* itemForTouch(Vec2 worldPoint) const;

    const char* typeName() const override { return "Menu"; }

  protected:
    // The four handlers of the menu's one-touch listener; the result of onTouchBegan claims.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    // Registers a one-touch listener bound to the four handlers, with this menu's scene-graph
    // priority; replaces the one registered before.
    void registerTouchListener(bool swallowTouches);

    State m_state = State::Waiting;
    RefPtr<MenuItem> m_selectedItem;
    bool m_enabled = true;

  private:
    RefPtr<EventListenerTouchOneByOne> m_listener;
};

}  // namespace engine
