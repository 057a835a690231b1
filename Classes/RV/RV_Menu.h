#pragma once

#include <cstdarg>
#include <cstdint>
#include <vector>

#include "engine/ui/Menu.h"

namespace engine {
class MenuItem;
}

// A menu for rows of scrolling lists. Unlike the plain menu it
//  - does not swallow touches: a touch on one of its items also reaches what lies under the
//    menu, so a table view around it still scrolls and still reports the cell touch;
//  - fires an item only for a click: a press that travels more than 5 points on either axis
//    between touch-down and touch-up highlights the item but never fires it;
//  - fires at touch-down or at touch-up, as `touchEvenType` says;
//  - tells a long touch from a tap: 1.0 second after the press, while the finger is still on
//    the item first pressed, `isLongTouch` becomes true until the press ends. Item callbacks
//    that run at touch-up run before it is cleared.
// The menu claims a touch only when it lies on an enabled, visible item, the menu is enabled
// and the menu and all its ancestors are visible; one touch at a time. Main thread only.
class RV_Menu : public engine::Menu {
  public:
    // Outside the class name the type `enum RV_Menu::touchEvenType` (the field of the same name
    // hides the plain name), or just use the enumerators:
    // settouchEvenType(RV_Menu::ACTIVATE_ON_PRESS).
    enum touchEvenType : int32_t {
        ACTIVATE_ON_PRESS = 0,    // items fire at touch-down, never at touch-up
        ACTIVATE_ON_RELEASE = 1,  // items fire at touch-up, and only for a click
    };

    // An empty menu.
    static RV_Menu* create();
    // The items in order, ended by a null; a null first item gives an empty menu.
    static RV_Menu* create(engine::MenuItem* item, ...);
    // The collecting step of create(item, ...).
    static RV_Menu* createWithItems(engine::MenuItem* firstItem, va_list args);
    static RV_Menu* createWithItem(engine::MenuItem* item);
    // A menu of the items, autoreleased; nullptr when it cannot be built.
    static RV_Menu* createWithArray(const std::vector<engine::MenuItem*>& items);

    RV_Menu();
    bool init() override;
    // Lays the menu out over the window (anchor ignored, anchor (0.5, 0.5), window size, at the
    // window centre; holders move it), adds the items with z-order = index and registers its
    // listener without swallowing. False only when the layer cannot be initialised.
    bool initWithArray(const std::vector<engine::MenuItem*>& items) override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    virtual enum touchEvenType gettouchEvenType();
    // Takes effect from the next press.
    virtual void settouchEvenType(enum touchEvenType type);

    // The long-touch timer's callback: raises `isLongTouch` and stops the timer.
    void updateLongTouch(float delta);

    // True once the current press has lasted 1.0 second on the item first pressed.
    bool isLongTouch = false;

    const char* typeName() const override { return "RV_Menu"; }

  protected:
    enum touchEvenType touchEvenType = ACTIVATE_ON_RELEASE;
    // Where the tracked touch went down and up, in world (design) points.
    engine::Vec2 touchBeganLocation;
    engine::Vec2 touchEndedLocation;

  private:
    void stopLongTouchTimer();
};
