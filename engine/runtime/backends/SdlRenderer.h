#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/io/Image.h"
#include "engine/render/DrawList.h"
#include "engine/runtime/View.h"

struct SDL_Renderer;
struct SDL_Texture;

// Plays draw lists into an SDL_Renderer (a window's or a software one): the output is cleared to
// black, each run goes through SDL_RenderGeometry under its clip rectangle. Textures are
// uploaded on first draw, keyed by their unique id, and dropped when the texture dies or the
// renderer goes.
//
// Two threads may share it: the main thread, which watches the textures of the lists it hands
// over (watch, and the texture's death), and the thread that owns the SDL renderer (draw,
// readPixels, dropDeadTextures). With `deferDrops` a texture's death only queues its upload for
// the drawing thread to destroy at its next draw; without, both sides are one thread and the
// upload goes at once.

namespace engine {

class SdlRenderer final : private TextureObserver {
  public:
    // Does not take ownership of the SDL renderer; it must outlive this object.
    explicit SdlRenderer(SDL_Renderer* renderer, bool deferDrops = false);
    // Main thread, with the drawing thread stopped.
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Main thread: the mapping of the view's design area onto an output of this size
    // (letterboxed or cropped by the view's policy); without a view, one point is one pixel.
    static PixelMapping mappingFor(const View* view, int outputWidth, int outputHeight);
    // Main thread: watches the list's textures, so their uploads go when they die.
    void watch(const DrawList& list);

    // Drawing thread: clears the output and draws the list.
    void draw(const DrawList& list);
    // Drawing thread: the output as RGBA rows, top to bottom; nullopt when SDL cannot read it.
    std::optional<Image> readPixels() const;
    // Drawing thread: the output size in pixels as the renderer reports it.
    void outputSize(int& width, int& height) const;
    // Drawing thread: destroys the uploads of textures that died since.
    void dropDeadTextures();

    // The largest texture side the renderer takes.
    int maxTextureSide() const { return m_maxTextureSide; }
    // Uploaded textures held now (for tests).
    size_t uploadedTextureCount() const { return m_uploads.size(); }
    // Pixels per design point of the last list drawn.
    float pixelsPerPoint() const { return m_lastScale; }

  private:
    void textureDestroyed(const Texture& texture) override;
    void drop(uint64_t textureId);
    SDL_Texture* upload(const Texture& texture);

    SDL_Renderer* m_renderer;
    const bool m_deferDrops;
    int m_maxTextureSide = kMaxImageSide;
    float m_lastScale = 1.0f;
    // Main thread: the textures watched, by id.
    std::unordered_map<uint64_t, const Texture*> m_watched;
    // Drawing thread: uploads and textures too large for this renderer (logged once), by id.
    std::unordered_map<uint64_t, SDL_Texture*> m_uploads;
    std::unordered_set<uint64_t> m_refused;
    std::mutex m_deadMutex;
    std::vector<uint64_t> m_dead;
};

}  // namespace engine
