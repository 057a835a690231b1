#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "KeptPictureScenes.h"
#include "app/window/WindowTestKit.h"
#include "engine/runtime/backends/SdlRenderer.h"

using namespace engine;
using namespace keptpicture;

namespace {

// A disc of soft alpha in a square of transparent corners, as a pad's glow is drawn; with
// `neighbour`, an opaque column just right of the square, as the next picture of an atlas.
RefPtr<Texture> softDisc(int side, bool neighbour) {
    const int width = neighbour ? side + 4 : side;
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * side * 4);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            const float dx = static_cast<float>(x) + 0.5f - side / 2.0f;
            const float dy = static_cast<float>(y) + 0.5f - side / 2.0f;
            const float fall = side / 2.0f - std::sqrt(dx * dx + dy * dy);
            p[0] = static_cast<uint8_t>(90 + x * 3);
            p[1] = static_cast<uint8_t>(200 - y * 2);
            p[2] = static_cast<uint8_t>(40 + (x ^ y));
            p[3] = x >= side ? 255 : static_cast<uint8_t>(std::clamp(fall * 40.0f, 0.0f, 255.0f));
        }
    }
    return Texture::create(width, side, std::move(rgba), "disc");
}

// Draws a quad of `region` of the texture at (x, y), `scale` pixels per texel, over a patterned
// background.
DrawList discFrame(const RefPtr<Texture>& background, const RefPtr<Texture>& disc, int side,
                   float x, float y, float scale, uint8_t alpha) {
    DrawList list;
    DrawListRecorder recorder(list, outputMapping());
    const Quad whole{{0, 0}, {kWidth, 0}, {0, kHeight}, {kWidth, kHeight}};
    recorder.drawTexturedQuad(*background, Rect(0, 0, kWidth, kHeight), false, whole,
                              {255, 255, 255, 255});
    const float s = static_cast<float>(side) * scale;
    const Quad quad{{x, y}, {x + s, y}, {x, y + s}, {x + s, y + s}};
    const float sideF = static_cast<float>(side);
    recorder.drawTexturedQuad(*disc, Rect(0, 0, sideF, sideF), false, quad, {255, 230, 200, alpha});
    return list;
}

}  // namespace

// A GL renderer (a software GL) in a window on an X server of the test's own.
class KeptPicture : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!windowtest::onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
        dir =
            std::filesystem::temp_directory_path() / ("drumkit-kept-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        const std::string display = windowtest::startXvfb(xvfb, "640x480x24", dir);
        ASSERT_FALSE(display.empty()) << windowtest::readFile((dir / "xvfb.log").string());
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        videoStarted = true;
        window = SDL_CreateWindow("kept", 0, 0, kWidth, kHeight, SDL_WINDOW_SHOWN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        SDL_RendererInfo info{};
        if (!sdl || SDL_GetRendererInfo(sdl, &info) != 0 ||
            !(info.flags & SDL_RENDERER_TARGETTEXTURE))
            GTEST_SKIP() << "no GL renderer with target textures here";
    }
    void TearDown() override {
        if (sdl) SDL_DestroyRenderer(sdl);
        if (window) SDL_DestroyWindow(window);
        if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }

    std::filesystem::path dir;
    windowtest::Child xvfb;
    bool videoStarted = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
};

// On a GL renderer (a software GL on an X server), a kept picture, in the back buffer or in a
// texture, shows frame after frame what drawing each frame whole into it shows, while drawing
// only a part of it when little changed.
TEST_F(KeptPicture, ShowsWhatWholeFramesShow) {
    for (const auto mode :
         {SdlRenderer::KeptPicture::automatic, SdlRenderer::KeptPicture::inTexture}) {
        SCOPED_TRACE(mode == SdlRenderer::KeptPicture::automatic ? "automatic" : "in a texture");
        SdlRenderer kept(sdl, false, mode);
        // The same kind of picture, drawn whole every frame (a texture target is drawn turned
        // upside down, where a pixel centre on an edge may fall to the other side).
        SdlRenderer whole(sdl, false, mode);
        ASSERT_TRUE(kept.keepsPicture());
        // Every edit away from the base frame and back, one frame after another.
        const Scene base = baseScene();
        std::vector<std::pair<std::string, DrawList>> frames;
        frames.emplace_back("base", base.record());
        for (const Edit& edit : edits()) {
            Scene edited = base;
            edit.apply(edited);
            frames.emplace_back(edit.name, edited.record());
            frames.emplace_back(std::string("back from ") + edit.name, base.record());
        }
        for (size_t i = 0; i < frames.size(); ++i) {
            const auto& [name, list] = frames[i];
            kept.watch(list);
            whole.watch(list);
            kept.draw(list);
            const std::optional<Image> fromKept = kept.readPixels();
            whole.forgetPicture();
            whole.draw(list);
            EXPECT_EQ(whole.lastRedrawnPixels(), kWidth * kHeight);
            const std::optional<Image> fromWhole = whole.readPixels();
            ASSERT_TRUE(fromKept && fromWhole);
            EXPECT_TRUE(fromKept->rgba == fromWhole->rgba) << name;
            if (i > 0 && name.find("moved") != std::string::npos) {
                EXPECT_LT(kept.lastRedrawnPixels(), kWidth * kHeight / 4) << name;
            }
            SDL_RenderPresent(sdl);
        }
    }
}

// On a GL renderer a round picture's quad is cut down to the octagon around what it shows: the
// pixels come out as the whole quad's do (within the last bit of a channel, where the cut
// triangles interpolate the texture coordinates in another order), whatever its scale and
// place, and the opaque picture beside it in the texture still bleeds in at its edge.
TEST_F(KeptPicture, RoundPicturesCutToWhatShowsDrawTheSamePixels) {
    {
        // Quads are cut where frames go into a kept picture, and drawn whole without one.
        SdlRenderer cut(sdl, false, SdlRenderer::KeptPicture::automatic);
        SdlRenderer whole(sdl, false, SdlRenderer::KeptPicture::none);
        const RefPtr<Texture> background = pattern(kWidth, kHeight, 7);
        struct Case {
            const char* name;
            int side;
            bool neighbour;
            float x, y, scale;
            uint8_t alpha;
        };
        const Case cases[] = {
            {"one to one", 64, false, 20, 10, 1.0f, 255},
            {"magnified, off the pixel grid", 40, false, 30.3f, 3.7f, 1.9f, 255},
            {"shrunk, faded", 64, false, 50.6f, 20.2f, 0.83f, 140},
            {"beside an opaque neighbour", 64, true, 40, 8.25f, 1.25f, 255},
            {"partly outside the output", 64, false, 120, 40, 1.2f, 255},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const DrawList list = discFrame(background, softDisc(c.side, c.neighbour), c.side, c.x,
                                            c.y, c.scale, c.alpha);
            cut.watch(list);
            whole.watch(list);
            cut.forgetPicture();
            cut.draw(list);
            const std::optional<Image> fromCut = cut.readPixels();
            whole.draw(list);
            const std::optional<Image> fromWhole = whole.readPixels();
            ASSERT_TRUE(fromCut && fromWhole);
            ASSERT_EQ(fromCut->rgba.size(), fromWhole->rgba.size());
            int worst = 0;
            size_t differing = 0;
            for (size_t i = 0; i < fromCut->rgba.size(); ++i) {
                const int d = std::abs(fromCut->rgba[i] - fromWhole->rgba[i]);
                worst = std::max(worst, d);
                if (d) ++differing;
            }
            EXPECT_LE(worst, 1) << differing << " channels differ";
            SDL_RenderPresent(sdl);
        }
    }
}
