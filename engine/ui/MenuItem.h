#pragma once

#include <functional>

#include "engine/scene/Node.h"

// A button with two looks: its normal image, and its selected image shown while a finger rests
// on it. Its size is the normal image's size. The callback runs when a touch that started on
// the item is lifted on it. Main thread only.

namespace engine {

class MenuItem : public Node {
  public:
    using Callback = std::function<void(Ref* sender)>;

    // An item from two image nodes (either may be null for the selected one).
    static MenuItem* create(Node* normalImage, Node* selectedImage, Callback callback);
    bool init(Node* normalImage, Node* selectedImage, Callback callback);
    bool init() override { return init(nullptr, nullptr, nullptr); }

    Node* getNormalImage() const { return m_normalImage; }
    Node* getSelectedImage() const { return m_selectedImage; }
    void setCallback(Callback callback) { m_callback = std::move(callback); }

    // Shows the selected look (finger down on the item).
    virtual void selected();
    // Shows the normal look again.
    virtual void unselected();
    // Runs the callback.
    virtual void activate();
    bool isSelected() const { return m_selected; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    // The item's rectangle in its parent's space.
    Rect rect() const { return getBoundingBox(); }

    const char* typeName() const override { return "MenuItem"; }
    void describe(NodeFields& out) const override;

  private:
    Node* m_normalImage = nullptr;
    Node* m_selectedImage = nullptr;
    Callback m_callback;
    bool m_selected = false;
    bool m_enabled = true;
};

}  // namespace engine
