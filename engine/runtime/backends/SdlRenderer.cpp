/*
 * Draws lists of textured triangles through SDL, either whole onto the output or, with a kept
 * picture, only where a frame differs from the last. In the second case each changed area starts
 * from a further picture of the leading triangles that stay still, and drawTriangles adds the
 * rest. Textures are uploaded when first drawn, and what is stored for them is keyed by their
 * unique id. Lists have to pass through watch, so that the end of a texture is noticed and its
 * upload released.
 */
#include "engine/runtime/backends/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/render/DrawListDamage.h"
#include "engine/render/VisibleOutline.h"
#include "engine/runtime/backends/SdlPicture.h"

namespace engine {

// Only the automatic setting lets the picture live in the output's back buffer; other settings
// that keep one force a texture.
SdlRenderer::SdlRenderer(SDL_Renderer* renderer, bool deferDrops, KeptPicture picture)
    : m_renderer(renderer), m_deferDrops(deferDrops) {
    if (picture != KeptPicture::none)
        m_picture = std::make_unique<SdlPicture>(renderer, picture == KeptPicture::automatic);
    // One limit serves both sides of a texture, so the smaller wins: 4096 by 2048 allows at most
    // 2048.
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(m_renderer, &info) == 0) {
        // 0 means the renderer sets no limit of its own.
        if (info.max_texture_width > 0)
            m_maxTextureSide = std::min(m_maxTextureSide, info.max_texture_width);
        if (info.max_texture_height > 0)
            m_maxTextureSide = std::min(m_maxTextureSide, info.max_texture_height);
    }
}

// Textures may outlive the renderer, so it stops observing them first. The SDL renderer must still
// exist here, because the SDL textures are destroyed through it.
SdlRenderer::~SdlRenderer() {
    for (auto& [id, texture] : m_watched) texture->removeObserver(this);
    for (auto& [id, uploaded] : m_uploads) SDL_DestroyTexture(uploaded);
    m_picture.reset();
    if (m_stillPicture) SDL_DestroyTexture(m_stillPicture);
}

// Without a view the design size is the output size, and scale and offsets keep their defaults.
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

// The emplace succeeds only for a texture not yet watched, so each is observed once however many
// lists use it, matching the single removal in the destructor.
void SdlRenderer::watch(const DrawList& list) {
    for (const RefPtr<Texture>& texture : list.textures) {
        if (m_watched.emplace(texture->uniqueId(), texture.get()).second)
            texture->addObserver(this);
    }
}

// With m_deferDrops only the id is queued, and the SDL texture is destroyed by the next draw, on
// the thread that may make SDL render calls. The lock covers m_dead alone, not m_watched.
void SdlRenderer::textureDestroyed(const Texture& texture) {
    m_watched.erase(texture.uniqueId());
    if (m_deferDrops) {
        std::lock_guard<std::mutex> lock(m_deadMutex);
        m_dead.push_back(texture.uniqueId());
    } else {
        drop(texture.uniqueId());
    }
}

// Clears the upload, the refusal and the outlines together. An id with none of these is fine, as a
// watched texture may never have been drawn.
void SdlRenderer::drop(uint64_t id) {
    if (auto it = m_uploads.find(id); it != m_uploads.end()) {
        SDL_DestroyTexture(it->second);
        m_uploads.erase(it);
    }
    m_refused.erase(id);
    m_outlines.erase(id);
}

void SdlRenderer::dropDeadTextures() {
    std::vector<uint64_t> dead;
    {
        std::lock_guard<std::mutex> lock(m_deadMutex);
        // Swapping keeps the lock short; the SDL calls run after it is released.
        dead.swap(m_dead);
    }
    for (uint64_t id : dead) drop(id);
}

// Returns the stored SDL texture, or makes it on first use; null means the run cannot be drawn.
// Pixels are sent once per id, so later changes to them under the same id are not picked up.
// Failures go into m_refused, so that they are logged once rather than every frame.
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
        // Creation may have worked and only the pixel copy failed, so the half-made texture is
        // released.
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
    // Zeros remain if SDL cannot tell the size, and SdlPicture::resize refuses those.
    width = height = 0;
    SDL_GetRendererOutputSize(m_renderer, &width, &height);
}

void SdlRenderer::draw(const DrawList& list) {
    // Comes first so that uploads of dead textures are gone before new ones are made.
    dropDeadTextures();
    m_lastScale = list.mapping.scale;
    // The first frame is drawn whole straight away: making the picture takes two presents.
    if (m_picture && m_drewFirstFrame && drawIntoPicture(list)) return;
    // Reached without a picture, on the first frame, or when the picture could not be made. An
    // earlier draw may have left another target or clip in force.
    SDL_SetRenderTarget(m_renderer, nullptr);
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    drawTriangles(list, nullptr, 0, SIZE_MAX);
    SDL_RenderSetClipRect(m_renderer, nullptr);
    int width = 0, height = 0;
    outputSize(width, height);
    m_lastRedrawnPixels = static_cast<int64_t>(width) * height;
    // The first frame's triangles and size are kept so that, if the back buffer turns out to hold
    // its pixels, the second frame can already be drawn as a difference.
    if (m_picture && !m_drewFirstFrame) {
        m_drewFirstFrame = true;
        m_firstFrame = drawnTriangles(list);
        m_firstFrameWidth = width;
        m_firstFrameHeight = height;
    }
}

// Returns false without drawing when there is no picture of this size; draw then does the whole
// frame itself.
bool SdlRenderer::drawIntoPicture(const DrawList& list) {
    int width = 0, height = 0;
    outputSize(width, height);
    // Has to be read before resize, which may make the picture.
    const bool made = m_picture->target() || m_picture->isTheOutput();
    if (!m_picture->resize(width, height)) return false;
    if (!made && width == m_firstFrameWidth && height == m_firstFrameHeight)
        m_picture->outputShows(std::move(m_firstFrame));
    m_firstFrame.clear();
    // Reads and clears the flag in one step, so a loss reported meanwhile is kept for the next
    // frame. Both pictures are forgotten, since both may have lost their contents.
    if (m_pictureLost.exchange(false)) {
        m_picture->forget();
        m_still.forget();
    }
    std::vector<DrawnTriangle> frame = drawnTriangles(list);
    const std::vector<PixelRect> areas = m_picture->areasToDraw(frame);
    m_lastRedrawnPixels = areaOf(areas);
    if (!areas.empty()) {
        // Comes before the target is set, because it may switch the target to the still picture.
        const size_t still = stillLayersFor(list, frame, width, height);
        SDL_SetRenderTarget(m_renderer, m_picture->target());
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        for (const PixelRect& area : areas) {
            // Started from the still layers, or cleared, as a whole frame starts cleared.
            const SDL_Rect rect{area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0};
            // Set again for each area, because drawTriangles leaves blending on and its last clip
            // in force.
            SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
            SDL_RenderSetClipRect(m_renderer, nullptr);
            if (still > 0) {
                // Both pictures have the output's size, so one rectangle serves as source and
                // destination.
                SDL_RenderCopy(m_renderer, m_stillPicture, &rect, &rect);
            } else {
                SDL_RenderFillRect(m_renderer, &rect);
            }
            drawTriangles(list, &area, still, SIZE_MAX);
        }
    }
    m_picture->nowShows(std::move(frame));
    // Needed even when no area changed: a picture in a texture must reach the output for every
    // present.
    m_picture->copyToOutput();
    return true;
}

// Returns how many leading triangles m_stillPicture already holds. With 40 of 100, the caller
// copies that picture and draws triangles 40 to 99; 0 means starting from black. After one failed
// creation it is not tried again.
size_t SdlRenderer::stillLayersFor(const DrawList& list, const std::vector<DrawnTriangle>& frame,
                                   int width, int height) {
    if (m_stillFailed) return 0;
    if (m_stillPicture && (m_stillWidth != width || m_stillHeight != height)) {
        SDL_DestroyTexture(m_stillPicture);
        m_stillPicture = nullptr;
    }
    if (!m_stillPicture) {
        m_stillPicture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_TARGET, width, height);
        if (!m_stillPicture) {
            m_stillFailed = true;  // frames are drawn whole under what changes, as before
            return 0;
        }
        SDL_SetTextureBlendMode(m_stillPicture, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(m_stillPicture, SDL_ScaleModeNearest);
        m_stillWidth = width;
        m_stillHeight = height;
        // The new texture holds nothing yet, so what m_still knew of the old one no longer
        // applies.
        m_still.forget();
    }
    if (m_still.update(frame)) {
        SDL_SetRenderTarget(m_renderer, m_stillPicture);
        SDL_RenderSetClipRect(m_renderer, nullptr);
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        SDL_RenderClear(m_renderer);
        drawTriangles(list, nullptr, 0, m_still.count());
    }
    return m_still.count();
}

// Draws the triangles numbered from first up to, but not including, end, counted across the runs;
// a null area means no limit but the runs' own clips.
void SdlRenderer::drawTriangles(const DrawList& list, const PixelRect* area, size_t first,
                                size_t end) {
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    // SDL_Vertex is laid out as DrawVertex: position, colour, texture coordinates.
    static_assert(sizeof(SDL_Vertex) == sizeof(DrawVertex));
    PixelRect clip{-1, -1, -1, -1};
    size_t runFirst = 0;  // the number in drawing order of the run's first triangle
    for (const DrawRun& run : list.runs) {
        // Skipped runs do not advance the count, so drawnTriangles has to number triangles the
        // same way for the still count to fit.
        if (run.clip.empty() || run.indexCount <= 0) continue;
        const size_t runTriangles = static_cast<size_t>(run.indexCount / 3);
        // Turns the range into positions within this run, without going below zero in unsigned
        // numbers. For a run of 10 starting at 3, first 5 and end 8 give from 2 and to 5; an end
        // of 2 gives to 0, and the run is skipped.
        const size_t from = std::max(first, runFirst) - runFirst;
        const size_t to = std::min(end, runFirst + runTriangles) - std::min(end, runFirst);
        runFirst += runTriangles;
        if (from >= to) continue;
        PixelRect runClip = run.clip;
        const int* indices = list.indices.data() + run.firstIndex;
        if (area) {
            runClip = {std::max(runClip.x0, area->x0), std::max(runClip.y0, area->y0),
                       std::min(runClip.x1, area->x1), std::min(runClip.y1, area->y1)};
            if (runClip.empty()) continue;
        }
        const Texture* texture =
            run.texture >= 0 ? list.textures[static_cast<size_t>(run.texture)].get() : nullptr;
        auto reaches = [&](const int* corners) {
            if (!area) return true;
            DrawnTriangle triangle;
            triangle.clip = runClip;
            for (int k = 0; k < 3; ++k)
                triangle.corners[k] = list.vertices[static_cast<size_t>(corners[k])];
            return !triangleCoverage(triangle).empty();
        };
        // Only the triangles asked for that reach into the area. A GL output gets them as
        // vertices, with the quads of pictures that have transparent margins cut down to what
        // shows; a software one gets the list's own quads, whose rectangles it copies.
        m_runVertices.clear();
        m_areaIndices.clear();
        for (size_t t = from; t < to; ++t) {
            const int* corners = indices + 3 * t;
            // isQuad reads six indices, so a second triangle must remain in the range. A quad
            // split by the range is drawn as single triangles.
            if (m_picture && texture && t + 1 < to && isQuad(corners)) {
                if (reaches(corners) || reaches(corners + 3))
                    addVisiblePart(list, *texture, corners);
                ++t;
                continue;
            }
            if (!reaches(corners)) continue;
            if (!m_picture) {
                m_areaIndices.insert(m_areaIndices.end(), corners, corners + 3);
                continue;
            }
            for (int k = 0; k < 3; ++k)
                m_runVertices.push_back(list.vertices[static_cast<size_t>(corners[k])]);
        }
        if (m_runVertices.empty() && m_areaIndices.empty()) continue;
        // Uploaded only once some triangle is known to need it; a texture that cannot be uploaded
        // skips its run.
        SDL_Texture* uploaded = nullptr;
        if (texture) {
            uploaded = upload(*texture);
            if (!uploaded) continue;
        }
        // The clip is set only when it changes. The starting value is an empty rectangle, which no
        // run gets this far with, so the first run drawn sets it.
        if (!(runClip == clip)) {
            clip = runClip;
            const SDL_Rect rect{clip.x0, clip.y0, clip.x1 - clip.x0, clip.y1 - clip.y0};
            SDL_RenderSetClipRect(m_renderer, &rect);
        }
        if (m_picture) {
            SDL_RenderGeometry(m_renderer, uploaded,
                               reinterpret_cast<const SDL_Vertex*>(m_runVertices.data()),
                               static_cast<int>(m_runVertices.size()), nullptr, 0);
        } else {
            SDL_RenderGeometry(m_renderer, uploaded,
                               reinterpret_cast<const SDL_Vertex*>(list.vertices.data()),
                               static_cast<int>(list.vertices.size()), m_areaIndices.data(),
                               static_cast<int>(m_areaIndices.size()));
        }
    }
}

bool SdlRenderer::isQuad(const int* c) {
    // As the recorder stores a quad: corners b..b+3, triangles (b, b+1, b+2), (b+2, b+1, b+3).
    const int b = c[0];
    return c[1] == b + 1 && c[2] == b + 2 && c[3] == b + 2 && c[4] == b + 1 && c[5] == b + 3;
}

// Adds the quad's visible part to m_runVertices, or all six corners when nothing can be cut. The
// outline is worked out once per texture and region and kept until drop.
void SdlRenderer::addVisiblePart(const DrawList& list, const Texture& texture, const int* c) {
    const auto base = static_cast<size_t>(c[0]);
    const DrawVertex corners[4] = {list.vertices[base], list.vertices[base + 1],
                                   list.vertices[base + 2], list.vertices[base + 3]};
    TexelRect region;
    bool cut = false;
    if (quadRegion(corners, texture, region)) {
        auto& outlines = m_outlines[texture.uniqueId()];
        // Packs four coordinates at 16 bits each, so 1, 2, 3, 4 gives 0x0001000200030004. Each
        // must stay below 65536 for keys to be distinct.
        const uint64_t key =
            (static_cast<uint64_t>(region.x0) << 48) | (static_cast<uint64_t>(region.y0) << 32) |
            (static_cast<uint64_t>(region.x1) << 16) | static_cast<uint64_t>(region.y1);
        auto it = outlines.find(key);
        if (it == outlines.end()) it = outlines.emplace(key, visibleOctagon(texture, region)).first;
        cut = visiblePart(corners, texture, region, it->second, m_polygon);
    }
    if (!cut) {
        for (int k = 0; k < 6; ++k)
            m_runVertices.push_back(list.vertices[static_cast<size_t>(c[k])]);
        return;
    }
    // Splits the polygon into a fan around its first corner: five corners give (0, 1, 2), (0, 2,
    // 3) and (0, 3, 4). Fewer than three corners add nothing.
    for (size_t k = 1; k + 1 < m_polygon.size(); ++k) {
        m_runVertices.push_back(m_polygon[0]);
        m_runVertices.push_back(m_polygon[k]);
        m_runVertices.push_back(m_polygon[k + 1]);
    }
}

// A picture kept in a texture is read from there; otherwise the pixels come from the current
// target, which draw leaves as the output.
std::optional<Image> SdlRenderer::readPixels() const {
    if (m_picture && m_picture->target()) return m_picture->read();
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
