#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/io/Image.h"

struct SDL_Surface;
struct SDL_Renderer;

// Headless drawing: SDL's software renderer into a memory surface of a fixed pixel size. It
// renders the director's stage on demand (the headless frame loop draws nothing by itself) and
// writes PNG screenshots. The stage is recorded into a draw list and played at once on the
// calling thread, the path a window's render thread takes. Needs no display. Main thread only.

namespace engine {

class Director;
class SdlRenderer;
struct DrawList;

class OffscreenRenderer {
  public:
    // Makes the surface; check isValid() (SDL can fail to make one).
    OffscreenRenderer(int pixelWidth, int pixelHeight);
    ~OffscreenRenderer();
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    bool isValid() const { return m_renderer != nullptr; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    // The renderer that plays the draw lists.
    SdlRenderer* renderer() const { return m_renderer.get(); }

    // Clears the surface and draws the director's stage as it is now, mapped by its view.
    void renderStage(Director& director);
    // Clears the surface and draws a list recorded elsewhere.
    void renderList(const DrawList& list);
    // The current pixels, RGBA rows top to bottom.
    std::optional<Image> pixels() const;
    // Writes the current pixels as PNG; false (logged) on failure.
    bool writePng(const std::string& path) const;
    // renderStage, then writePng.
    bool screenshot(Director& director, const std::string& path);

  private:
    int m_width;
    int m_height;
    SDL_Surface* m_surface = nullptr;
    SDL_Renderer* m_sdlRenderer = nullptr;
    std::unique_ptr<SdlRenderer> m_renderer;
    std::unique_ptr<DrawList> m_list;
};

}  // namespace engine
