#pragma once

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

// The drawing seam between the scene graph and a backend. Nodes hand it quads whose corners are
// already in world (design) coordinates; the backend maps design points to pixels. Main thread.

namespace engine {

// A picture uploaded for drawing. The backend subclasses it; the size is in pixels.
class Texture : public Ref {
  public:
    int width() const { return m_width; }
    int height() const { return m_height; }

  protected:
    Texture(int width, int height) : m_width(width), m_height(height) {}

  private:
    int m_width;
    int m_height;
};

// Corners of a quad in world space: bottom left, bottom right, top left, top right.
struct Quad {
    Vec2 bottomLeft, bottomRight, topLeft, topRight;
};

class Renderer {
  public:
    virtual ~Renderer() = default;

    // Draws the part `sourcePixels` of a texture (pixels, origin top left) onto the quad, tinted by
    // colour and multiplied by its alpha. `rotated` means the region is stored turned 90 degrees
    // clockwise in the texture.
    virtual void drawTexturedQuad(const Texture& texture, const Rect& sourcePixels, bool rotated,
                                  const Quad& quad, Color4B color) = 0;
    // Fills the quad with one colour.
    virtual void fillQuad(const Quad& quad, Color4B color) = 0;
    // Restricts drawing to a world rectangle, intersected with the clip already in force.
    virtual void pushClip(const Rect& worldRect) = 0;
    // Restores the clip that was in force before the matching pushClip.
    virtual void popClip() = 0;
};

}  // namespace engine
