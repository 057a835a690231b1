/*
 * Builds immutable descriptions of pictures inside a texture. The short create() passes the whole
 * texture to the long one as a single unrotated, untrimmed region.
 */
#include "engine/render/SpriteFrame.h"

namespace engine {

SpriteFrame::SpriteFrame(Texture* texture, const Rect& rect, bool rotated, Vec2 offset,
                         Size originalSize, std::string name)
    : m_texture(texture),
      m_rect(rect),
      m_rotated(rotated),
      m_offset(offset),
      m_originalSize(originalSize),
      m_name(std::move(name)) {}

RefPtr<SpriteFrame> SpriteFrame::create(Texture* texture, std::string name) {
    // A null texture gives a frame of zero size.
    const Size size =
        texture ? Size(static_cast<float>(texture->width()), static_cast<float>(texture->height()))
                : Size();
    if (name.empty() && texture) name = texture->name();
    return create(texture, Rect({0, 0}, size), false, {0, 0}, size, std::move(name));
}

RefPtr<SpriteFrame> SpriteFrame::create(Texture* texture, const Rect& rectPixels, bool rotated,
                                        Vec2 offset, Size originalSize, std::string name) {
    return RefPtr<SpriteFrame>::adopt(
        new SpriteFrame(texture, rectPixels, rotated, offset, originalSize, std::move(name)));
}

// Centres the trimmed region in the original, then shifts it by the offset. An original of 100x80
// with a 60x40 region and offset (5, -10) gives x = 20 + 5 = 25 and y = 20 - 10 = 10.
Rect SpriteFrame::trimmedRectInOriginal() const {
    const float x = (m_originalSize.width - m_rect.size.width) / 2 + m_offset.x;
    const float y = (m_originalSize.height - m_rect.size.height) / 2 + m_offset.y;
    return Rect(x, y, m_rect.size.width, m_rect.size.height);
}

}  // namespace engine
