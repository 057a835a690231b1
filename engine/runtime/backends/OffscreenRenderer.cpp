/*
 * Draws a stage or a recorded list into a memory surface and reads the result back as an image or
 * a PNG. The constructor builds a chain of surface, SDL renderer, player and list, and a break
 * anywhere leaves m_renderer null, which the drawing and reading methods test first. Pixels stay
 * in the surface between calls, so they can be read after any draw.
 */
#include "engine/runtime/backends/OffscreenRenderer.h"

#include <SDL.h>

#include "engine/base/Log.h"
#include "engine/render/DrawList.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/backends/PngWriter.h"
#include "engine/runtime/backends/SdlRenderer.h"

namespace engine {

OffscreenRenderer::OffscreenRenderer(int pixelWidth, int pixelHeight)
    : m_width(pixelWidth), m_height(pixelHeight) {
    if (pixelWidth <= 0 || pixelHeight <= 0 || pixelWidth > kMaxImageSide ||
        pixelHeight > kMaxImageSide) {
        log("OffscreenRenderer: unusable size %dx%d", pixelWidth, pixelHeight);
        return;
    }
    m_surface =
        SDL_CreateRGBSurfaceWithFormat(0, pixelWidth, pixelHeight, 32, SDL_PIXELFORMAT_RGBA32);
    // When the surface fails, m_sdlRenderer stays null too, so the one check below covers both
    // steps.
    if (m_surface) m_sdlRenderer = SDL_CreateSoftwareRenderer(m_surface);
    if (!m_sdlRenderer) {
        log("OffscreenRenderer: cannot make a software renderer: %s", SDL_GetError());
        return;
    }
    m_renderer = std::make_unique<SdlRenderer>(m_sdlRenderer);
    m_list = std::make_unique<DrawList>();
}

OffscreenRenderer::~OffscreenRenderer() {
    m_list.reset();
    m_renderer.reset();  // drops its textures while the SDL renderer still exists
    if (m_sdlRenderer) SDL_DestroyRenderer(m_sdlRenderer);
    if (m_surface) SDL_FreeSurface(m_surface);
}

void OffscreenRenderer::renderStage(Director& director) {
    if (!m_renderer) return;
    {
        // The inner scope ends the recorder's life before the list is played.
        DrawListRecorder recorder(
            *m_list, SdlRenderer::mappingFor(director.getOpenGLView(), m_width, m_height));
        director.render(recorder);
    }
    renderList(*m_list);
    // Drawn: the list's references no longer keep the textures alive.
    m_list->clear();
}

void OffscreenRenderer::renderList(const DrawList& list) {
    if (!m_renderer) return;
    m_renderer->watch(list);
    m_renderer->draw(list);
    // SDL may batch drawing commands; the flush carries them out, so the surface holds the
    // finished picture.
    SDL_RenderFlush(m_sdlRenderer);
}

std::optional<Image> OffscreenRenderer::pixels() const {
    if (!m_renderer) return std::nullopt;
    return m_renderer->readPixels();
}

bool OffscreenRenderer::writePng(const std::string& path) const {
    const std::optional<Image> image = pixels();
    // No image, as with an invalid renderer, gives false before any file is touched. The qualifier
    // is needed because the member hides the free function.
    return image && engine::writePng(*image, path);
}

bool OffscreenRenderer::screenshot(Director& director, const std::string& path) {
    renderStage(director);
    return writePng(path);
}

}  // namespace engine
