#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Texture.h"

// One picture inside a texture: the region it occupies (pixels, origin top left, the picture's
// own width and height), whether it is stored turned 90 degrees clockwise, and how it sits in
// its untrimmed original: `offset` is the trimmed region's centre minus the original's centre
// (points, y up). One texture pixel is one design point. Immutable. Main thread only.

namespace engine {

class SpriteFrame : public Ref {
  public:
    // A frame showing the whole texture.
    static RefPtr<SpriteFrame> create(Texture* texture, std::string name = {});
    static RefPtr<SpriteFrame> create(Texture* texture, const Rect& rectPixels, bool rotated,
                                      Vec2 offset, Size originalSize, std::string name = {});

    Texture* getTexture() const { return m_texture.get(); }
    // The region in the texture with the picture's displayed width and height (a rotated
    // picture spans height x width pixels in the texture).
    const Rect& getRect() const { return m_rect; }
    bool isRotated() const { return m_rotated; }
    Vec2 getOffset() const { return m_offset; }
    Size getOriginalSize() const { return m_originalSize; }
    // The frame name, or the texture's file for a whole-texture frame.
    const std::string& getName() const { return m_name; }

    // Where the trimmed region lies inside the original, in points (origin bottom left).
    Rect trimmedRectInOriginal() const;

  private:
    SpriteFrame(Texture* texture, const Rect& rect, bool rotated, Vec2 offset, Size originalSize,
                std::string name);

    RefPtr<Texture> m_texture;
    Rect m_rect;
    bool m_rotated;
    Vec2 m_offset;
    Size m_originalSize;
    std::string m_name;
};

}  // namespace engine
