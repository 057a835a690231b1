#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Node.h"

// A node that shows a picture: a sprite frame from the sprite-frame cache, or a whole image file
// through the texture cache. Its content size is the frame's untrimmed size; its anchor starts
// at the centre. Subclasses call one of the init functions from their own factory.
// Main thread only.

namespace engine {

class Texture;

class Sprite : public Node {
  public:
    // An empty sprite (no picture, size 0).
    static Sprite* create();
    // A sprite of a whole image file; nullptr (logged) when the file cannot be loaded.
    static Sprite* create(const std::string& fileName);
    // A sprite of a frame from the sprite-frame cache; nullptr and the assertion
    // "Invalid spriteFrameName: <name>" when the cache has no such frame.
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    // A sprite of the frame; nullptr (asserted) when the frame is null.
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // A sprite of a whole texture; nullptr (asserted) when the texture is null.
    static Sprite* createWithTexture(Texture* texture);

    bool init() override;
    // Each returns false, after logging, when there is nothing to show.
    bool initWithFile(const std::string& fileName);
    bool initWithSpriteFrameName(const std::string& frameName);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithTexture(Texture* texture);

    // Shows another frame; the content size becomes the frame's size. Null is refused.
    void setSpriteFrame(SpriteFrame* frame);
    // Shows a frame from the cache; a missing name is asserted and changes nothing.
    void setSpriteFrame(const std::string& frameName);
    SpriteFrame* getSpriteFrame() const { return m_frame.get(); }
    Texture* getTexture() const;
    bool isFrameDisplayed(const SpriteFrame* frame) const { return m_frame == frame; }
    // The region of the texture the sprite shows (pixels, origin top left, the picture's
    // displayed width and height) and whether it is stored turned; empty without a picture.
    Rect getTextureRect() const;
    bool isTextureRectRotated() const;
    // Crops the sprite to a region of its texture (as getTextureRect measures it): the sprite
    // then shows exactly that region, untrimmed, and its content size becomes `untrimmedSize`.
    // A region of width or height 0 shows nothing. Without a picture it is asserted and ignored.
    void setTextureRect(const Rect& rectPixels, bool rotated, const Size& untrimmedSize);
    // The same, keeping the rotation flag, with the region's own size as content size.
    void setTextureRect(const Rect& rectPixels);
    // Mirrors the picture (not the children) horizontally or vertically.
    void setFlippedX(bool flipped) { m_flippedX = flipped; }
    void setFlippedY(bool flipped) { m_flippedY = flipped; }
    bool isFlippedX() const { return m_flippedX; }
    bool isFlippedY() const { return m_flippedY; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, Color4B color) override;
    const char* typeName() const override { return "Sprite"; }
    // Adds "frame": the frame name or the image file.
    void describe(NodeFields& out) const override;

  private:
    RefPtr<SpriteFrame> m_frame;
    bool m_flippedX = false;
    bool m_flippedY = false;
};

}  // namespace engine
