#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Node.h"

// A picture cut into nine parts by cap insets so that it stretches to any content size: corners
// keep their size, edges stretch along one axis, the centre along both. Insets are a rectangle
// in the picture's own points (the centre part); an empty inset rectangle uses the middle third.
// When the content is smaller than the corners, the corners shrink in proportion. A nine-slice
// without a picture draws nothing. Main thread only.

namespace engine {

class NineSlice : public Node {
  public:
    // An empty nine-slice: nothing to show until a frame is set.
    static NineSlice* create();
    // From an image file or a cached frame; nullptr (logged) when the picture is missing.
    static NineSlice* create(const std::string& fileName, const Rect& capInsets = Rect());
    static NineSlice* createWithSpriteFrameName(const std::string& frameName,
                                                const Rect& capInsets = Rect());
    static NineSlice* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    bool init() override;
    bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);

    // Shows the frame; the content size becomes the frame's size.
    void setSpriteFrame(SpriteFrame* frame);
    SpriteFrame* getSpriteFrame() const { return m_frame.get(); }
    void setCapInsets(const Rect& capInsets) { m_capInsets = capInsets; }
    const Rect& getCapInsets() const { return m_capInsets; }
    // The size the picture is stretched to (the content size).
    void setPreferredSize(const Size& size) { setContentSize(size); }
    Size getPreferredSize() const { return getContentSize(); }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, Color4B color) override;
    const char* typeName() const override { return "NineSlice"; }
    // Adds "frame": the frame name, "" when empty.
    void describe(NodeFields& out) const override;

  private:
    RefPtr<SpriteFrame> m_frame;
    Rect m_capInsets;
};

}  // namespace engine
