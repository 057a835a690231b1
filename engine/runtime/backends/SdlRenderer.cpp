#include "engine/runtime/backends/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>

#include "engine/base/Log.h"

namespace engine {

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, bool deferDrops)
    : m_renderer(renderer), m_deferDrops(deferDrops) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(m_renderer, &info) == 0) {
        // 0 means the renderer sets no limit of its own.
        if (info.max_texture_width > 0)
            m_maxTextureSide = std::min(m_maxTextureSide, info.max_texture_width);
        if (info.max_texture_height > 0)
            m_maxTextureSide = std::min(m_maxTextureSide, info.max_texture_height);
    }
}

SdlRenderer::~SdlRenderer() {
    for (auto& [id, texture] : m_watched) texture->removeObserver(this);
    for (auto& [id, uploaded] : m_uploads) SDL_DestroyTexture(uploaded);
}

PixelMapping SdlRenderer::mappingFor(const View* view, int outputWidth, int outputHeight) {
    PixelMapping mapping;
    mapping.outputWidth = outputWidth;
    mapping.outputHeight = outputHeight;
    const Size output(static_cast<float>(outputWidth), static_cast<float>(outputHeight));
    Size design = output;
    if (view) {
        // The view's mapping, computed for the pixels we really have.
        View sized = *view;
        sized.setFrameSize(output);
        const Viewport viewport = sized.getViewport();
        mapping.scale = viewport.scale;
        mapping.offsetX = viewport.offsetX;
        mapping.offsetY = viewport.offsetY;
        design = sized.getDesignResolutionSize();
    }
    mapping.designWidth = design.width;
    mapping.designHeight = design.height;
    return mapping;
}

void SdlRenderer::watch(const DrawList& list) {
    for (const RefPtr<Texture>& texture : list.textures) {
        if (m_watched.emplace(texture->uniqueId(), texture.get()).second)
            texture->addObserver(this);
    }
}

void SdlRenderer::textureDestroyed(const Texture& texture) {
    m_watched.erase(texture.uniqueId());
    if (m_deferDrops) {
        std::lock_guard<std::mutex> lock(m_deadMutex);
        m_dead.push_back(texture.uniqueId());
    } else {
        drop(texture.uniqueId());
    }
}

void SdlRenderer::drop(uint64_t id) {
    if (auto it = m_uploads.find(id); it != m_uploads.end()) {
        SDL_DestroyTexture(it->second);
        m_uploads.erase(it);
    }
    m_refused.erase(id);
}

void SdlRenderer::dropDeadTextures() {
    std::vector<uint64_t> dead;
    {
        std::lock_guard<std::mutex> lock(m_deadMutex);
        dead.swap(m_dead);
    }
    for (uint64_t id : dead) drop(id);
}

SDL_Texture* SdlRenderer::upload(const Texture& texture) {
    const uint64_t id = texture.uniqueId();
    if (auto it = m_uploads.find(id); it != m_uploads.end()) return it->second;
    if (texture.width() <= 0 || texture.height() <= 0 || m_refused.count(id)) return nullptr;
    if (texture.width() > m_maxTextureSide || texture.height() > m_maxTextureSide) {
        log("SdlRenderer: texture \"%s\" (%dx%d) exceeds the renderer's limit of %d pixels",
            texture.name().c_str(), texture.width(), texture.height(), m_maxTextureSide);
        m_refused.insert(id);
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
        m_refused.insert(id);
        return nullptr;
    }
    SDL_SetTextureBlendMode(uploaded, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(uploaded, SDL_ScaleModeLinear);
    m_uploads.emplace(id, uploaded);
    return uploaded;
}

void SdlRenderer::outputSize(int& width, int& height) const {
    width = height = 0;
    SDL_GetRendererOutputSize(m_renderer, &width, &height);
}

void SdlRenderer::draw(const DrawList& list) {
    dropDeadTextures();
    m_lastScale = list.mapping.scale;
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    // SDL_Vertex is laid out as DrawVertex: position, colour, texture coordinates.
    static_assert(sizeof(SDL_Vertex) == sizeof(DrawVertex));
    const auto* vertices = reinterpret_cast<const SDL_Vertex*>(list.vertices.data());
    const int vertexCount = static_cast<int>(list.vertices.size());
    PixelRect clip{-1, -1, -1, -1};
    for (const DrawRun& run : list.runs) {
        if (run.clip.empty() || run.indexCount <= 0) continue;
        SDL_Texture* texture = nullptr;
        if (run.texture >= 0) {
            texture = upload(*list.textures[static_cast<size_t>(run.texture)]);
            if (!texture) continue;
        }
        if (!(run.clip == clip)) {
            clip = run.clip;
            const SDL_Rect rect{clip.x0, clip.y0, clip.x1 - clip.x0, clip.y1 - clip.y0};
            SDL_RenderSetClipRect(m_renderer, &rect);
        }
        SDL_RenderGeometry(m_renderer, texture, vertices, vertexCount,
                           list.indices.data() + run.firstIndex, run.indexCount);
    }
    SDL_RenderSetClipRect(m_renderer, nullptr);
}

std::optional<Image> SdlRenderer::readPixels() const {
    Image image;
    outputSize(image.width, image.height);
    image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
    // Reading is relative to the whole output, whatever clip is in force.
    SDL_RenderSetClipRect(m_renderer, nullptr);
    if (SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(),
                             image.width * 4) != 0) {
        log("SdlRenderer: cannot read pixels: %s", SDL_GetError());
        return std::nullopt;
    }
    return image;
}

}  // namespace engine
