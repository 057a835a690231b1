#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

// A frame's drawing as data: textured triangles in output pixels (y down), grouped into runs of
// one texture and one clip rectangle, and references to the textures they sample, which keep the
// textures alive until the list has been drawn and is destroyed. The main thread records a list
// from the scene graph (DrawListRecorder); a backend plays it back on whatever thread owns the
// graphics device, so drawing never reads the scene. A list is built and destroyed on the main
// thread (its texture references are main-thread objects); a backend only reads it.

namespace engine {

struct DrawVertex {
    float x, y;  // output pixels, origin top left
    uint8_t r, g, b, a;
    float u, v;
};

// A half-open pixel rectangle, y down.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    bool operator==(const PixelRect&) const = default;
};

struct DrawRun {
    int texture = -1;  // index into DrawList::textures; -1: untextured (filled)
    PixelRect clip;
    int firstIndex = 0;
    int indexCount = 0;
    bool operator==(const DrawRun&) const = default;
};

// Where design points land in the output: pixel = offset + point * scale, y flipped.
struct PixelMapping {
    int outputWidth = 0;
    int outputHeight = 0;
    float scale = 1.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;  // from the output's bottom edge
    float designWidth = 0.0f;
    float designHeight = 0.0f;
};

struct DrawList {
    PixelMapping mapping;
    std::vector<RefPtr<Texture>> textures;
    std::vector<DrawVertex> vertices;
    std::vector<int> indices;
    std::vector<DrawRun> runs;

    // True when both lists draw the same pixels from the same textures (nothing to redraw).
    bool sameDrawingAs(const DrawList& other) const;
    void clear();
};

// The Renderer nodes draw through while a frame is recorded: every quad becomes two triangles
// in output pixels, clipped to the design area and to the clips pushed. Quads that are stored
// turned get a run per triangle (a software rasteriser takes a two-triangle rectangle for an
// unturned copy); others of the same texture and clip share one run. Main thread.
class DrawListRecorder final : public Renderer {
  public:
    // Starts recording into `list` (cleared, its storage reused) with the given mapping.
    DrawListRecorder(DrawList& list, const PixelMapping& mapping);

    void drawTexturedQuad(const Texture& texture, const Rect& sourcePixels, bool rotated,
                          const Quad& quad, Color4B color) override;
    void fillQuad(const Quad& quad, Color4B color) override;
    void pushClip(const Rect& worldRect) override;
    void popClip() override;
    float pixelsPerPoint() const override { return m_list.mapping.scale; }

  private:
    float toPixelX(float x) const { return m_list.mapping.offsetX + x * m_list.mapping.scale; }
    float toPixelY(float y) const {
        return static_cast<float>(m_list.mapping.outputHeight) -
               (m_list.mapping.offsetY + y * m_list.mapping.scale);
    }
    int textureIndex(const Texture& texture);
    // Appends the quad's corners and its two triangles, joining the last run when it can.
    void addQuad(int texture, const DrawVertex (&corners)[4], bool separateTriangles);

    DrawList& m_list;
    std::vector<PixelRect> m_clips;  // the first is the design area
    const Texture* m_lastTexture = nullptr;
    int m_lastTextureIndex = -1;
    bool m_lastRunClosed = false;  // the last run is one triangle of a turned quad
};

}  // namespace engine
