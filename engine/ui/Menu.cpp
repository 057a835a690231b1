#include "engine/ui/Menu.h"

#include "engine/base/Context.h"
#include "engine/event/EventDispatcher.h"
#include "engine/ui/MenuItem.h"

namespace engine {

Menu* Menu::create() {
    return createNode<Menu>();
}

bool Menu::init() {
    if (!Layer::init()) return false;
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

void Menu::onEnter() {
    Layer::onEnter();
    if (m_listening) return;
    m_listening = true;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    listener->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
    listener->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
    listener->onTouchCancelled = [this](Touch* t, Event*) { onTouchCancelled(t); };
    if (EventDispatcher* events = context().eventDispatcher)
        events->addEventListenerWithSceneGraphPriority(listener, this);
}

bool Menu::isShownOnScreen() const {
    for (const Node* n = this; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

MenuItem* Menu::itemForTouch(Vec2 worldPoint) const {
    const Vec2 local = convertToNodeSpace(worldPoint);
    const auto& children = getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (item && item->isVisible() && item->isEnabled() && item->rect().containsPoint(local))
            return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
    if (m_trackedTouchId != -1 || !m_enabled || !isShownOnScreen()) return false;
    MenuItem* item = itemForTouch(touch->getLocation());
    if (!item) return false;
    m_trackedTouchId = touch->getId();
    m_selectedItem = item;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (touch->getId() != m_trackedTouchId) return;
    MenuItem* item = itemForTouch(touch->getLocation());
    if (item == m_selectedItem.get()) return;
    if (m_selectedItem) m_selectedItem->unselected();
    m_selectedItem = item;
    if (item) item->selected();
}

void Menu::onTouchEnded(Touch* touch) {
    if (touch->getId() != m_trackedTouchId) return;
    m_trackedTouchId = -1;
    RefPtr<MenuItem> item = std::move(m_selectedItem);
    m_selectedItem = nullptr;
    RefPtr<Menu> keepAlive(this);
    if (item) {
        // The normal look comes back first, so whatever the callback sets is what stays.
        item->unselected();
        item->activate();
    }
}

void Menu::onTouchCancelled(Touch* touch) {
    if (touch->getId() != m_trackedTouchId) return;
    m_trackedTouchId = -1;
    if (m_selectedItem) m_selectedItem->unselected();
    m_selectedItem = nullptr;
}

}  // namespace engine
