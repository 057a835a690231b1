#include "engine/render/FrameDraw.h"

#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"

namespace engine {

Quad worldQuad(const Rect& r, const AffineTransform& t) {
    return {t.apply({r.minX(), r.minY()}), t.apply({r.maxX(), r.minY()}),
            t.apply({r.minX(), r.maxY()}), t.apply({r.maxX(), r.maxY()})};
}

void drawFramePart(Renderer& renderer, const SpriteFrame& frame, const Rect& source,
                   const Rect& destination, const AffineTransform& nodeToWorld, Color4B color) {
    const Texture* texture = frame.getTexture();
    if (!texture || color.a == 0) return;
    if (source.size.width <= 0 || source.size.height <= 0) return;
    if (destination.size.width <= 0 || destination.size.height <= 0) return;

    const Rect trimmed = frame.trimmedRectInOriginal();
    const Rect part = source.intersection(trimmed);
    if (part.size.width <= 0 || part.size.height <= 0) return;

    // The visible part keeps its place inside `destination` in proportion to `source`.
    const float sx = destination.size.width / source.size.width;
    const float sy = destination.size.height / source.size.height;
    const Rect target(destination.minX() + (part.minX() - source.minX()) * sx,
                      destination.minY() + (part.minY() - source.minY()) * sy, part.size.width * sx,
                      part.size.height * sy);

    // The part relative to the trimmed picture's bottom-left corner (y up).
    const float x0 = part.minX() - trimmed.minX();
    const float x1 = part.maxX() - trimmed.minX();
    const float y0 = part.minY() - trimmed.minY();
    const float y1 = part.maxY() - trimmed.minY();
    const Rect& region = frame.getRect();
    Rect pixels;
    if (!frame.isRotated()) {
        // Texture rows run top down: the picture's top (y = height) is the region's first row.
        pixels =
            Rect(region.minX() + x0, region.minY() + (region.size.height - y1), x1 - x0, y1 - y0);
    } else {
        // Stored turned clockwise: picture x runs down the texture, picture y runs right.
        pixels = Rect(region.minX() + y0, region.minY() + x0, y1 - y0, x1 - x0);
    }
    renderer.drawTexturedQuad(*texture, pixels, frame.isRotated(), worldQuad(target, nodeToWorld),
                              color);
}

}  // namespace engine
