#pragma once

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/io/Image.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/View.h"

struct SDL_Renderer;
struct SDL_Texture;

// The Renderer over an SDL_Renderer (a window's or a software one): design points map to output
// pixels through the view's viewport, quads go through SDL_RenderGeometry, clips through the
// clip rectangle. Textures are uploaded on first draw and dropped when the texture dies or the
// renderer goes. Main thread only.

namespace engine {

class SdlRenderer final : public Renderer, private TextureObserver {
  public:
    // Does not take ownership of the SDL renderer; it must outlive this object.
    explicit SdlRenderer(SDL_Renderer* renderer);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Starts a frame: clears the output to black and maps the view's design area onto it
    // (letterboxed or cropped by the view's policy); without a view, one point is one pixel.
    void beginFrame(const View* view);
    // The output size in pixels.
    int outputWidth() const { return m_outputWidth; }
    int outputHeight() const { return m_outputHeight; }
    // The output as RGBA rows, top to bottom; nullopt when SDL cannot read it back.
    std::optional<Image> readPixels() const;
    // The largest texture side the renderer takes.
    int maxTextureSide() const { return m_maxTextureSide; }
    // Uploaded textures held now (for tests).
    size_t uploadedTextureCount() const { return m_uploads.size(); }

    void drawTexturedQuad(const Texture& texture, const Rect& sourcePixels, bool rotated,
                          const Quad& quad, Color4B color) override;
    void fillQuad(const Quad& quad, Color4B color) override;
    void pushClip(const Rect& worldRect) override;
    void popClip() override;
    float pixelsPerPoint() const override { return m_viewport.scale; }

  private:
    struct PixelRect {
        int x0, y0, x1, y1;  // half-open, y down
        bool empty() const { return x1 <= x0 || y1 <= y0; }
    };
    void textureDestroyed(const Texture& texture) override;
    SDL_Texture* upload(const Texture& texture);
    void applyClip();
    float toPixelX(float x) const { return m_viewport.offsetX + x * m_viewport.scale; }
    float toPixelY(float y) const {
        return static_cast<float>(m_outputHeight) - (m_viewport.offsetY + y * m_viewport.scale);
    }

    SDL_Renderer* m_renderer;
    int m_outputWidth = 0;
    int m_outputHeight = 0;
    int m_maxTextureSide = kMaxImageSide;
    Viewport m_viewport;
    std::vector<PixelRect> m_clips;  // the first is the design area
    bool m_clipEmpty = false;
    std::unordered_map<const Texture*, SDL_Texture*> m_uploads;
    std::unordered_set<const Texture*> m_refused;  // too large for this renderer: logged once
};

}  // namespace engine
