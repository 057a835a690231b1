#include "engine/runtime/backends/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace engine {

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : m_renderer(renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(m_renderer, &info) == 0) {
        // 0 means the renderer sets no limit of its own.
        if (info.max_texture_width > 0)
            m_maxTextureSide = std::min(m_maxTextureSide, info.max_texture_width);
        if (info.max_texture_height > 0)
            m_maxTextureSide = std::min(m_maxTextureSide, info.max_texture_height);
    }
    SDL_GetRendererOutputSize(m_renderer, &m_outputWidth, &m_outputHeight);
}

SdlRenderer::~SdlRenderer() {
    for (auto& [texture, uploaded] : m_uploads) {
        texture->removeObserver(this);
        SDL_DestroyTexture(uploaded);
    }
    for (const Texture* texture : m_refused) texture->removeObserver(this);
}

void SdlRenderer::textureDestroyed(const Texture& texture) {
    if (auto it = m_uploads.find(&texture); it != m_uploads.end()) {
        SDL_DestroyTexture(it->second);
        m_uploads.erase(it);
    }
    m_refused.erase(&texture);
}

SDL_Texture* SdlRenderer::upload(const Texture& texture) {
    if (auto it = m_uploads.find(&texture); it != m_uploads.end()) return it->second;
    if (texture.width() <= 0 || texture.height() <= 0 || m_refused.count(&texture)) return nullptr;
    if (texture.width() > m_maxTextureSide || texture.height() > m_maxTextureSide) {
        log("SdlRenderer: texture \"%s\" (%dx%d) exceeds the renderer's limit of %d pixels",
            texture.name().c_str(), texture.width(), texture.height(), m_maxTextureSide);
        m_refused.insert(&texture);
        texture.addObserver(this);
        return nullptr;
    }
    SDL_Texture* uploaded =
        SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                          texture.width(), texture.height());
    if (!uploaded ||
        SDL_UpdateTexture(uploaded, nullptr, texture.pixels().data(), texture.width() * 4) != 0) {
        log("SdlRenderer: cannot upload texture \"%s\": %s", texture.name().c_str(),
            SDL_GetError());
        if (uploaded) SDL_DestroyTexture(uploaded);
        m_refused.insert(&texture);
        texture.addObserver(this);
        return nullptr;
    }
    SDL_SetTextureBlendMode(uploaded, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(uploaded, SDL_ScaleModeLinear);
    m_uploads.emplace(&texture, uploaded);
    texture.addObserver(this);
    return uploaded;
}

void SdlRenderer::beginFrame(const View* view) {
    SDL_GetRendererOutputSize(m_renderer, &m_outputWidth, &m_outputHeight);
    const Size output(static_cast<float>(m_outputWidth), static_cast<float>(m_outputHeight));
    m_viewport = Viewport();
    Size design = output;
    if (view) {
        // The view's mapping, computed for the pixels we really have.
        View sized = *view;
        sized.setFrameSize(output);
        m_viewport = sized.getViewport();
        design = sized.getDesignResolutionSize();
    }
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);

    // Nothing is drawn outside the design area: letterbox bars stay black.
    PixelRect area{static_cast<int>(std::lround(toPixelX(0))),
                   static_cast<int>(std::lround(toPixelY(design.height))),
                   static_cast<int>(std::lround(toPixelX(design.width))),
                   static_cast<int>(std::lround(toPixelY(0)))};
    area.x0 = std::max(area.x0, 0);
    area.y0 = std::max(area.y0, 0);
    area.x1 = std::min(area.x1, m_outputWidth);
    area.y1 = std::min(area.y1, m_outputHeight);
    m_clips.assign(1, area);
    applyClip();
}

void SdlRenderer::applyClip() {
    const PixelRect& clip = m_clips.back();
    m_clipEmpty = clip.empty();
    if (m_clipEmpty) return;
    const SDL_Rect rect{clip.x0, clip.y0, clip.x1 - clip.x0, clip.y1 - clip.y0};
    SDL_RenderSetClipRect(m_renderer, &rect);
}

void SdlRenderer::pushClip(const Rect& worldRect) {
    if (m_clips.empty()) m_clips.push_back({0, 0, m_outputWidth, m_outputHeight});
    const PixelRect& outer = m_clips.back();
    PixelRect clip{static_cast<int>(std::lround(toPixelX(worldRect.minX()))),
                   static_cast<int>(std::lround(toPixelY(worldRect.maxY()))),
                   static_cast<int>(std::lround(toPixelX(worldRect.maxX()))),
                   static_cast<int>(std::lround(toPixelY(worldRect.minY())))};
    clip.x0 = std::max(clip.x0, outer.x0);
    clip.y0 = std::max(clip.y0, outer.y0);
    clip.x1 = std::min(clip.x1, outer.x1);
    clip.y1 = std::min(clip.y1, outer.y1);
    m_clips.push_back(clip);
    applyClip();
}

void SdlRenderer::popClip() {
    if (m_clips.size() <= 1) {
        logAssert("SdlRenderer::popClip()", "no clip to pop");
        return;
    }
    m_clips.pop_back();
    applyClip();
}

void SdlRenderer::drawTexturedQuad(const Texture& texture, const Rect& source, bool rotated,
                                   const Quad& quad, Color4B color) {
    if (m_clipEmpty || color.a == 0) return;
    SDL_Texture* uploaded = upload(texture);
    if (!uploaded) return;
    const float w = static_cast<float>(texture.width());
    const float h = static_cast<float>(texture.height());
    const float u0 = source.minX() / w, u1 = source.maxX() / w;
    const float v0 = source.minY() / h, v1 = source.maxY() / h;
    const SDL_Color c{color.r, color.g, color.b, color.a};
    auto vertex = [&](Vec2 p, float u, float v) {
        return SDL_Vertex{{toPixelX(p.x), toPixelY(p.y)}, c, {u, v}};
    };
    SDL_Vertex vertices[4];
    if (!rotated) {
        vertices[0] = vertex(quad.bottomLeft, u0, v1);
        vertices[1] = vertex(quad.bottomRight, u1, v1);
        vertices[2] = vertex(quad.topLeft, u0, v0);
        vertices[3] = vertex(quad.topRight, u1, v0);
    } else {
        vertices[0] = vertex(quad.bottomLeft, u0, v0);
        vertices[1] = vertex(quad.bottomRight, u0, v1);
        vertices[2] = vertex(quad.topLeft, u1, v0);
        vertices[3] = vertex(quad.topRight, u1, v1);
    }
    static const int kIndices[6] = {0, 1, 2, 2, 1, 3};
    if (!rotated) {
        SDL_RenderGeometry(m_renderer, uploaded, vertices, 4, kIndices, 6);
        return;
    }
    // SDL's software renderer turns a two-triangle rectangle into a plain (unturned) copy; one
    // triangle per call keeps the turned texture coordinates.
    SDL_RenderGeometry(m_renderer, uploaded, vertices, 4, kIndices, 3);
    SDL_RenderGeometry(m_renderer, uploaded, vertices, 4, kIndices + 3, 3);
}

void SdlRenderer::fillQuad(const Quad& quad, Color4B color) {
    if (m_clipEmpty || color.a == 0) return;
    const SDL_Color c{color.r, color.g, color.b, color.a};
    auto vertex = [&](Vec2 p) { return SDL_Vertex{{toPixelX(p.x), toPixelY(p.y)}, c, {0, 0}}; };
    const SDL_Vertex vertices[4] = {vertex(quad.bottomLeft), vertex(quad.bottomRight),
                                    vertex(quad.topLeft), vertex(quad.topRight)};
    static const int kIndices[6] = {0, 1, 2, 2, 1, 3};
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(m_renderer, nullptr, vertices, 4, kIndices, 6);
}

std::optional<Image> SdlRenderer::readPixels() const {
    Image image;
    image.width = m_outputWidth;
    image.height = m_outputHeight;
    image.rgba.resize(static_cast<size_t>(m_outputWidth) * m_outputHeight * 4);
    // Reading is relative to the whole output, whatever clip is in force.
    SDL_RenderSetClipRect(m_renderer, nullptr);
    const int status = SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGBA32,
                                            image.rgba.data(), m_outputWidth * 4);
    if (!m_clips.empty() && !m_clipEmpty) {
        const PixelRect& clip = m_clips.back();
        const SDL_Rect rect{clip.x0, clip.y0, clip.x1 - clip.x0, clip.y1 - clip.y0};
        SDL_RenderSetClipRect(m_renderer, &rect);
    }
    if (status != 0) {
        log("SdlRenderer: cannot read pixels: %s", SDL_GetError());
        return std::nullopt;
    }
    return image;
}

}  // namespace engine
