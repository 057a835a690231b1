#pragma once

#include <optional>
#include <vector>

#include "engine/io/Image.h"
#include "engine/render/DrawListDamage.h"

struct SDL_Renderer;
struct SDL_Texture;

// A picture of the renderer's output that stays from one frame to the next, and the triangles
// drawn into it, so the next frame needs drawing only where it differs. Where the output's back
// buffer keeps its pixels across a present (a software GL on an X server does), the back buffer
// is the picture; elsewhere it is a target texture, copied to the output every frame. Which one
// is found out whenever the picture is made (at the second frame and after a size change) by
// presenting the output twice with two corner pixels changed and reading them back. Drawing
// thread only.

namespace engine {

class SdlPicture {
  public:
    // Does not take ownership of the renderer, which must outlive the picture. Without
    // `mayBeTheOutput` the picture is always a texture.
    explicit SdlPicture(SDL_Renderer* renderer, bool mayBeTheOutput = true)
        : m_renderer(renderer), m_mayBeTheOutput(mayBeTheOutput) {}
    ~SdlPicture();
    SdlPicture(const SdlPicture&) = delete;
    SdlPicture& operator=(const SdlPicture&) = delete;

    // Gives the picture this size; a picture made anew shows nothing known. False (logged
    // once) when the renderer cannot keep one.
    bool resize(int width, int height);
    // The render target to draw the picture into: nullptr when it is the output itself.
    SDL_Texture* target() const { return m_texture; }
    // Whether the picture is kept in the output's back buffer.
    bool isTheOutput() const { return m_inOutput; }

    // The areas to draw to turn the picture into a frame of these triangles: none when nothing
    // changed, the whole picture when what it shows is not known or most of it changed.
    std::vector<PixelRect> areasToDraw(const std::vector<DrawnTriangle>& frame) const;
    // The picture now shows these triangles.
    void nowShows(std::vector<DrawnTriangle> frame);
    // When the picture is the output: the output holds a whole frame of these triangles, drawn
    // before the picture was made (nothing otherwise).
    void outputShows(std::vector<DrawnTriangle> frame);
    // What the picture shows is no longer known (its contents were lost).
    void forget() { m_known = false; }

    // Puts the picture on the renderer's output, pixel for pixel.
    void copyToOutput();
    // The picture as RGBA rows, top to bottom; nullopt when SDL cannot read it.
    std::optional<Image> read() const;

  private:
    // Presents the output twice with different corner pixels and reads the second back.
    bool outputKeepsPixels();

    SDL_Renderer* m_renderer;
    const bool m_mayBeTheOutput;
    SDL_Texture* m_texture = nullptr;
    bool m_inOutput = false;
    int m_width = 0;
    int m_height = 0;
    bool m_known = false;
    bool m_failed = false;
    std::vector<DrawnTriangle> m_shown;
    std::vector<PixelRect> m_stale;  // pixels the probe changed
};

}  // namespace engine
