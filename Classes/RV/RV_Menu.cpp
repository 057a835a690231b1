/*
 * Builds the menu and runs its touch tracking as two states, Waiting and TrackingTouch. A claimed
 * press stores the item and the start point and starts the long-touch timer; moves shift the
 * highlight; the end or a cancel puts everything back to Waiting. Items fire from onTouchBegan or
 * onTouchEnded, depending on touchEvenType.
 */
#include "RV/RV_Menu.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/event/EventListener.h"
#include "engine/event/Touch.h"
#include "engine/ui/MenuItem.h"

using namespace engine;

namespace {
// Names the timer for both schedule and unschedule, so the two must use the same key.
const char* const kLongTouchKey = "updateLongTouch";
constexpr float kLongTouchSeconds = 1.0f;
constexpr float kClickSlopPoints = 5.0f;
}  // namespace

RV_Menu::RV_Menu() = default;

RV_Menu* RV_Menu::create() {
    return createWithArray({});
}

RV_Menu* RV_Menu::create(MenuItem* item, ...) {
    va_list args;
    va_start(args, item);
    RV_Menu* menu = createWithItems(item, args);
    va_end(args);
    return menu;
}

RV_Menu* RV_Menu::createWithItems(MenuItem* firstItem, va_list args) {
    std::vector<MenuItem*> items;
    // Only a null ends the list; without it va_arg would read past the arguments passed.
    for (MenuItem* item = firstItem; item; item = va_arg(args, MenuItem*)) items.push_back(item);
    return createWithArray(items);
}

RV_Menu* RV_Menu::createWithItem(MenuItem* item) {
    return create(item, nullptr);
}

RV_Menu* RV_Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* menu = new RV_Menu();
    if (!menu->initWithArray(items)) {
        delete menu;
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

bool RV_Menu::init() {
    return initWithArray({});
}

bool RV_Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    m_enabled = true;
    const Size window = getContentSize();  // the layer takes the window's size
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(window);
    setPosition(window.width / 2, window.height / 2);
    int z = 0;
    for (MenuItem* item : items) {
        if (item) addChild(item, z);
        // Also advances for a null entry, so z stays the index: {A, null, B} gives A z 0 and B z
        // 2.
        ++z;
    }
    m_selectedItem = nullptr;
    m_state = State::Waiting;
    // Initialising resets the firing mode, so call settouchEvenType after creation.
    touchEvenType = ACTIVATE_ON_RELEASE;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    registerTouchListener(false);
    return true;
}

enum RV_Menu::touchEvenType RV_Menu::gettouchEvenType() {
    return touchEvenType;
}

void RV_Menu::settouchEvenType(enum touchEvenType type) {
    touchEvenType = type;
}

void RV_Menu::updateLongTouch(float) {
    isLongTouch = true;
    stopLongTouchTimer();
}

void RV_Menu::stopLongTouchTimer() {
    unschedule(kLongTouchKey);
}

bool RV_Menu::onTouchBegan(Touch* touch, Event*) {
    if (m_state != State::Waiting || !isVisible() || !m_enabled) return false;
    for (Node* n = getParent(); n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    MenuItem* item = itemForTouch(touch->getLocation());
    if (!item) return false;
    touchBeganLocation = touch->getLocation();
    // State, item and timer are set before any activate below, so a callback sees a fully tracked
    // press.
    m_state = State::TrackingTouch;
    m_selectedItem = item;
    item->selected();
    isLongTouch = false;
    // Interval 1.0 s: the first call comes 1.0 s after the press, and it stops the timer.
    schedule([this](float dt) { updateLongTouch(dt); }, kLongTouchSeconds, kLongTouchKey);
    if (touchEvenType == ACTIVATE_ON_PRESS) {
        // The item's callback may release the menu or change the selection; these references keep
        // both objects alive until activate returns.
        RefPtr<RV_Menu> keepAlive(this);
        RefPtr<MenuItem> pressed = m_selectedItem;
        pressed->activate();
    }
    return true;
}

void RV_Menu::onTouchMoved(Touch* touch, Event*) {
    if (m_state != State::TrackingTouch) {
        logAssert("RV_Menu::onTouchMoved()", "invalid state: no touch is tracked");
    }
    MenuItem* item = itemForTouch(touch->getLocation());
    if (item == m_selectedItem.get()) return;
    if (m_selectedItem) m_selectedItem->unselected();
    // Null when the finger is off all items, so a release there fires nothing.
    m_selectedItem = item;
    if (item) {
        item->selected();
        // A press that slid onto another item can no longer become a long touch.
        isLongTouch = false;
        stopLongTouchTimer();
    }
}

void RV_Menu::onTouchEnded(Touch* touch, Event*) {
    if (m_state != State::TrackingTouch) {
        logAssert("RV_Menu::onTouchEnded()", "invalid state: no touch is tracked");
    }
    RefPtr<RV_Menu> keepAlive(this);
    touchEndedLocation = touch->getLocation();
    // Only the two end points count: (100, 100) to (105, 97) is a click, to (106, 100) is not.
    const bool click = std::abs(touchEndedLocation.x - touchBeganLocation.x) <= kClickSlopPoints &&
                       std::abs(touchEndedLocation.y - touchBeganLocation.y) <= kClickSlopPoints;
    RefPtr<MenuItem> item = m_selectedItem;
    if (item) item->unselected();
    // The state is still TrackingTouch during the callback, so a new press is refused until the
    // lines below have run.
    if (click && item && touchEvenType == ACTIVATE_ON_RELEASE) item->activate();
    m_selectedItem = nullptr;
    m_state = State::Waiting;
    isLongTouch = false;
    stopLongTouchTimer();
}

void RV_Menu::onTouchCancelled(Touch*, Event*) {
    if (m_state != State::TrackingTouch) {
        logAssert("RV_Menu::onTouchCancelled()", "invalid state: no touch is tracked");
    }
    RefPtr<RV_Menu> keepAlive(this);
    if (m_selectedItem) m_selectedItem->unselected();
    m_selectedItem = nullptr;
    m_state = State::Waiting;
    isLongTouch = false;
    stopLongTouchTimer();
}
