#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/io/Image.h"
#include "engine/render/DrawList.h"
#include "engine/render/StillLayers.h"
#include "engine/render/VisibleOutline.h"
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
//
// With a kept picture the frame is drawn into a picture of the output's size that stays from
// one frame to the next (SdlPicture): only the areas where the new list can differ from the one
// drawn before are drawn again, starting from a copy of the still layers under them (the
// leading triangles that stay the same, StillLayers) instead of drawing those again. A
// software rasteriser spends its time filling pixels, most of which a playing kit leaves as
// they were. There, too, a round picture's quad is drawn cut down to the octagon around what it
// shows (VisibleOutline), a sixth fewer pixels for a pad or a glow.

namespace engine {

class SdlPicture;

class SdlRenderer final : private TextureObserver {
  public:
    enum class KeptPicture {
        none,       // every frame drawn whole
        automatic,  // in the output's back buffer when it keeps its pixels, else in a texture
        inTexture,  // always in a texture copied to the output
    };

    // Does not take ownership of the SDL renderer; it must outlive this object.
    explicit SdlRenderer(SDL_Renderer* renderer, bool deferDrops = false,
                         KeptPicture picture = KeptPicture::none);
    // Main thread, with the drawing thread stopped.
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Main thread: the mapping of the view's design area onto an output of this size
    // (letterboxed or cropped by the view's policy); without a view, one point is one pixel.
    static PixelMapping mappingFor(const View* view, int outputWidth, int outputHeight);
    // Main thread: watches the list's textures, so their uploads go when they die.
    void watch(const DrawList& list);

    // Drawing thread: clears the output and draws the list (with a kept picture: updates it
    // and copies it to the output).
    void draw(const DrawList& list);
    // Any thread: the next draw redraws the whole kept picture (its contents were lost).
    void forgetPicture() { m_pictureLost = true; }
    // Whether frames are drawn into a kept picture, and the pixels the last draw filled anew
    // (for tests and benches).
    bool keepsPicture() const { return m_picture != nullptr; }
    int64_t lastRedrawnPixels() const { return m_lastRedrawnPixels; }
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
    // Draws the list's triangles first to end - 1 (in drawing order), clipped to `area` too
    // when there is one.
    void drawTriangles(const DrawList& list, const PixelRect* area, size_t first, size_t end);
    // Whether the six indices are the two triangles of a quad as the recorder stores one.
    static bool isQuad(const int* indices);
    // Adds the triangles of the quad at these six indices, cut down to the part of its picture
    // that shows, to the run's vertices.
    void addVisiblePart(const DrawList& list, const Texture& texture, const int* indices);
    // Brings the still layers' picture up to the frame; the number of leading triangles it
    // holds (0: none).
    size_t stillLayersFor(const DrawList& list, const std::vector<DrawnTriangle>& frame, int width,
                          int height);
    // Updates the kept picture to the list; false when the picture cannot be had.
    bool drawIntoPicture(const DrawList& list);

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
    // Drawing thread: the kept picture, what it shows, and the vertices (GL) or indices
    // (software) of one run inside an area.
    std::unique_ptr<SdlPicture> m_picture;
    std::atomic<bool> m_pictureLost{false};
    int64_t m_lastRedrawnPixels = 0;
    std::vector<DrawVertex> m_runVertices;
    std::vector<int> m_areaIndices;
    std::vector<DrawVertex> m_polygon;
    // The outlines of the pictures' visible parts, by texture id and region.
    std::unordered_map<uint64_t, std::unordered_map<uint64_t, TexelOctagon>> m_outlines;
    StillLayers m_still;
    SDL_Texture* m_stillPicture = nullptr;
    int m_stillWidth = 0;
    int m_stillHeight = 0;
    bool m_stillFailed = false;
    // The first frame, drawn whole before there was a picture, and the output's size then.
    bool m_drewFirstFrame = false;
    std::vector<DrawnTriangle> m_firstFrame;
    int m_firstFrameWidth = 0;
    int m_firstFrameHeight = 0;
};

}  // namespace engine
