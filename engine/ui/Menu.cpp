/*
 * Routes one touch at a time to the menu's items. onTouchBegan() claims a touch only if
 * itemForTouch() finds an item, and moves the state from Waiting to TrackingTouch; onTouchMoved()
 * carries the selection along with the finger, and the ended or cancelled handler returns to
 * Waiting. m_selectedItem holds the item under the finger between these calls and is null while
 * the finger is off the items.
 */
#include "engine/ui/Menu.h"

#include "engine/base/Context.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/ui/MenuItem.h"

namespace engine {

Menu::Menu() = default;
Menu::~Menu() = default;

Menu* Menu::create() {
    return createWithArray({});
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* menu = new Menu();
    if (!menu->initWithArray(items)) {
        delete menu;
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

bool Menu::init() {
    return initWithArray({});
}

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    int z = 0;
    for (MenuItem* item : items) {
        // A null entry is skipped but still uses up its index: {a, null, b} gives a z-order 0 and
        // b z-order 2.
        if (item) addChild(item, z);
        ++z;
    }
    registerTouchListener(true);
    return true;
}

void Menu::registerTouchListener(bool swallowTouches) {
    EventDispatcher* events = context().eventDispatcher;
    if (!events) {
        logAssert("Menu::registerTouchListener()",
                  "no event dispatcher; the menu takes no touches");
        return;
    }
    EventDispatcher& dispatcher = *events;
    if (m_listener) dispatcher.removeEventListener(m_listener.get());
    m_listener = EventListenerTouchOneByOne::create();
    m_listener->setSwallowTouches(swallowTouches);
    m_listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    m_listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    m_listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    m_listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    dispatcher.addEventListenerWithSceneGraphPriority(m_listener.get(), this);
}

MenuItem* Menu::itemForTouch(Vec2 worldPoint) const {
    const Vec2 local = convertToNodeSpace(worldPoint);
    const auto& children = getChildren();
    // Walks the children from last to first, so that of overlapping items the top-most one wins.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (item && item->isVisible() && item->isEnabled() && item->rect().containsPoint(local) &&
            item->isWorldPointInsideAncestorClips(worldPoint))
            return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
    if (m_state != State::Waiting || !m_enabled || !isShownWithAncestors()) return false;
    MenuItem* item = itemForTouch(touch->getLocation());
    if (!item) return false;
    m_state = State::TrackingTouch;
    m_selectedItem = item;
    item->selected();
    return true;
}

// Sliding onto another item selects that one instead, so the touch fires the item it ends on, not
// the one it began on. Off the items nothing is selected, but the touch stays tracked.
void Menu::onTouchMoved(Touch* touch, Event*) {
    MenuItem* item = itemForTouch(touch->getLocation());
    if (item == m_selectedItem.get()) return;
    if (m_selectedItem) m_selectedItem->unselected();
    m_selectedItem = item;
    if (item) item->selected();
}

void Menu::onTouchEnded(Touch*, Event*) {
    // State and selection are cleared before the callback runs, so it finds the menu ready for a
    // new touch. The local references keep item and menu alive if the callback removes them.
    m_state = State::Waiting;
    RefPtr<MenuItem> item = std::move(m_selectedItem);
    m_selectedItem = nullptr;
    RefPtr<Menu> keepAlive(this);
    if (item) {
        // The normal look comes back first, so whatever the callback sets is what stays.
        item->unselected();
        item->activate();
    }
}

void Menu::onTouchCancelled(Touch*, Event*) {
    m_state = State::Waiting;
    if (m_selectedItem) m_selectedItem->unselected();
    m_selectedItem = nullptr;
}

}  // namespace engine
