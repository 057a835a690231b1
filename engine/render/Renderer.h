#pragma once

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/render/Texture.h"

// The drawing seam between the scene graph and a backend. Nodes hand it quads whose corners are
// already in world (design) coordinates; the backend maps design points to pixels. Main thread.

namespace engine {

// Corners of a quad in world space: bottom left, bottom right, top left, top right.
struct Quad {
    Vec2 bottomLeft, bottomRight, topLeft, topRight;
};

class Renderer {
  public:
    virtual ~Renderer() = default;

    // Draws a region of a texture onto the quad, tinted by the colour and multiplied by its
    // alpha. `sourcePixels` is the region as it lies in the texture (pixels, origin top left).
    // `rotated` means the picture is stored turned 90 degrees clockwise: the quad's bottom-left
    // corner takes the region's top-left pixel and the quad's top edge runs down the region's
    // right side.
    virtual void drawTexturedQuad(const Texture& texture, const Rect& sourcePixels, bool rotated,
                                  const Quad& quad, Color4B color) = 0;
    // Fills the quad with one colour.
    virtual void fillQuad(const Quad& quad, Color4B color) = 0;
    // Restricts drawing to a world rectangle, intersected with the clip already in force.
    virtual void pushClip(const Rect& worldRect) = 0;
    // Restores the clip that was in force before the matching pushClip.
    virtual void popClip() = 0;
    // Pixels per design point; text is rasterised at this density so it stays crisp.
    virtual float pixelsPerPoint() const { return 1.0f; }
};

}  // namespace engine
