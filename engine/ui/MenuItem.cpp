/*
 * Shows one of two images for a menu item's state and runs its callback on activation. selected()
 * and unselected() change only the look; activate() alone calls the callback, and does nothing
 * when the item is disabled or has none.
 */
#include "engine/ui/MenuItem.h"

#include "engine/base/RefPtr.h"
#include "engine/scene/NodeDump.h"

namespace engine {

MenuItem* MenuItem::create(Node* normalImage, Node* selectedImage, Callback callback) {
    return createNode<MenuItem>(normalImage, selectedImage, std::move(callback));
}

bool MenuItem::init(Node* normalImage, Node* selectedImage, Callback callback) {
    setAnchorPoint({0.5f, 0.5f});
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    m_callback = std::move(callback);
    m_normalImage = normalImage;
    m_selectedImage = selectedImage;
    if (m_normalImage) {
        m_normalImage->setAnchorPoint({0, 0});
        m_normalImage->setPosition(0, 0);
        addChild(m_normalImage);
        // The item's size comes from the normal image alone; a larger selected image does not
        // widen it.
        setContentSize(m_normalImage->getContentSize());
    }
    if (m_selectedImage) {
        m_selectedImage->setAnchorPoint({0, 0});
        m_selectedImage->setPosition(0, 0);
        m_selectedImage->setVisible(false);
        addChild(m_selectedImage);
    }
    return true;
}

void MenuItem::selected() {
    m_selected = true;
    // With no selected image the normal one stays visible, and only m_selected records the press.
    if (m_selectedImage) {
        if (m_normalImage) m_normalImage->setVisible(false);
        m_selectedImage->setVisible(true);
    }
}

void MenuItem::unselected() {
    m_selected = false;
    if (m_normalImage) m_normalImage->setVisible(true);
    if (m_selectedImage) m_selectedImage->setVisible(false);
}

void MenuItem::activate() {
    if (!m_enabled || !m_callback) return;
    RefPtr<MenuItem> keepAlive(this);
    // Running a copy lets the callback replace m_callback without destroying the function being
    // executed.
    Callback callback = m_callback;
    callback(this);
}

void MenuItem::describe(NodeFields& out) const {
    out.setFlag("selected", m_selectedImage ? m_selectedImage->isVisible() : m_selected);
}

}  // namespace engine
