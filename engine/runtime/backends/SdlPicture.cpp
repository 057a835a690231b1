/*
 * Keeps one frame's pixels and works out which parts of them the next frame changes. A successful
 * resize comes first, as it chooses where the pixels live; then the caller draws what areasToDraw
 * returns, reports it with nowShows and finishes with copyToOutput. The comparison rests on
 * m_shown, which counts only while m_known is set.
 */
#include "engine/runtime/backends/SdlPicture.h"

#include <SDL.h>

#include "engine/base/Log.h"

namespace engine {

namespace {

// Drawing more than this share of the picture in pieces costs more than drawing it whole.
constexpr double kWholeShare = 0.6;

}  // namespace

SdlPicture::~SdlPicture() {
    if (m_texture) SDL_DestroyTexture(m_texture);
}

// The same size keeps the contents. Otherwise the old picture goes first, so a failure leaves none
// and the next call tries again; m_failed only silences the log.
bool SdlPicture::resize(int width, int height) {
    if ((m_texture || m_inOutput) && width == m_width && height == m_height) return true;
    if (m_texture) SDL_DestroyTexture(m_texture);
    m_texture = nullptr;
    m_inOutput = false;
    m_known = false;
    m_shown.clear();
    m_width = m_height = 0;
    if (width <= 0 || height <= 0) return false;
    m_width = width;
    m_height = height;
    // The probe places its second corner from m_width and m_height, so they are set before it.
    if (m_mayBeTheOutput && outputKeepsPixels()) {
        m_inOutput = true;
        return true;
    }
    m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                  width, height);
    if (!m_texture) {
        if (!m_failed)
            log("SdlPicture: cannot make a %dx%d picture: %s", width, height, SDL_GetError());
        m_failed = true;
        m_width = m_height = 0;
        return false;
    }
    // Copied one to one, replacing what the output held.
    SDL_SetTextureBlendMode(m_texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(m_texture, SDL_ScaleModeNearest);
    return true;
}

// If buffers are swapped, the one read back may hold the first present's blue 1; only a kept
// buffer is sure to show 2. A failed read counts as not kept.
bool SdlPicture::outputKeepsPixels() {
    SDL_SetRenderTarget(m_renderer, nullptr);
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    // Only two corner pixels change, to blues of 1 and 2: nothing to the eye over what the
    // output shows, told apart when read back. They are drawn again with the next frame.
    const SDL_Rect corners[2] = {{0, 0, 1, 1}, {m_width - 1, m_height - 1, 1, 1}};
    for (Uint8 blue = 1; blue <= 2; ++blue) {
        SDL_SetRenderDrawColor(m_renderer, 0, 0, blue, 255);
        SDL_RenderFillRects(m_renderer, corners, 2);
        SDL_RenderPresent(m_renderer);
    }
    m_stale.clear();
    for (const SDL_Rect& corner : corners) {
        m_stale.push_back({corner.x, corner.y, corner.x + 1, corner.y + 1});
        uint8_t rgba[4] = {};
        if (SDL_RenderReadPixels(m_renderer, &corner, SDL_PIXELFORMAT_RGBA32, rgba, 4) != 0 ||
            rgba[0] != 0 || rgba[1] != 0 || rgba[2] != 2)
            return false;
    }
    return true;
}

// m_stale stays as it is: the probe ran after this frame was drawn, so its corners still need
// drawing.
void SdlPicture::outputShows(std::vector<DrawnTriangle> frame) {
    if (!m_inOutput) return;
    m_shown = std::move(frame);
    m_known = true;
}

std::vector<PixelRect> SdlPicture::areasToDraw(const std::vector<DrawnTriangle>& frame) const {
    const std::vector<PixelRect> whole{{0, 0, m_width, m_height}};
    if (!m_known) return whole;
    std::vector<PixelRect> areas = changedAreas(m_shown, frame, m_width, m_height);
    if (!m_stale.empty()) areas = mergedAreas(areas, m_stale);
    // Of 10000 pixels, 7000 changed means drawing the whole, 5000 only the areas.
    if (static_cast<double>(areaOf(areas)) > kWholeShare * static_cast<double>(m_width) * m_height)
        return whole;
    return areas;
}

// Call this only after the areas were drawn, since it also clears the probe's corners.
void SdlPicture::nowShows(std::vector<DrawnTriangle> frame) {
    m_shown = std::move(frame);
    m_stale.clear();
    m_known = true;
}

void SdlPicture::copyToOutput() {
    if (m_inOutput) return;
    SDL_SetRenderTarget(m_renderer, nullptr);
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
}

// With the picture in the output m_texture is null, which selects the output itself. The caller's
// render target is put back afterwards.
std::optional<Image> SdlPicture::read() const {
    Image image;
    image.width = m_width;
    image.height = m_height;
    image.rgba.resize(static_cast<size_t>(m_width) * m_height * 4);
    // Reading is relative to the whole picture, whatever clip is in force.
    SDL_Texture* target = SDL_GetRenderTarget(m_renderer);
    SDL_SetRenderTarget(m_renderer, m_texture);
    SDL_RenderSetClipRect(m_renderer, nullptr);
    const int result = SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGBA32,
                                            image.rgba.data(), m_width * 4);
    SDL_SetRenderTarget(m_renderer, target);
    if (result != 0) {
        log("SdlPicture: cannot read pixels: %s", SDL_GetError());
        return std::nullopt;
    }
    return image;
}

}  // namespace engine
