#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"

// A container of menu items that takes touches one at a time. A touch that starts on a visible,
// enabled item is claimed and swallowed: the item shows selected while the finger is on it and
// fires when the finger lifts on it. Touches that start elsewhere go on to other listeners.
// One touch at a time; others pass through while one is tracked. Main thread only.

namespace engine {

class MenuItem;
class EventListenerTouchOneByOne;
class Touch;

class Menu : public Layer {
  public:
    static Menu* create();
    bool init() override;
    void onEnter() override;

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    // The top-most visible, enabled item under a world point, or nullptr.
    MenuItem* itemForTouch(Vec2 worldPoint) const;

    const char* typeName() const override { return "Menu"; }

  private:
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled(Touch* touch);
    bool isShownOnScreen() const;

    RefPtr<MenuItem> m_selectedItem;
    int m_trackedTouchId = -1;
    bool m_enabled = true;
    bool m_listening = false;
};

}  // namespace engine
