#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "KeptPictureScenes.h"
#include "app/window/WindowTestKit.h"
#include "engine/runtime/backends/SdlRenderer.h"

using namespace engine;
using namespace keptpicture;

// On a GL renderer (a software GL on an X server), a kept picture, in the back buffer or in a
// texture, shows frame after frame what drawing each frame whole into it shows, while drawing
// only a part of it when little changed.
TEST(KeptPicture, ShowsWhatWholeFramesShow) {
    if (!windowtest::onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("drumkit-kept-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    windowtest::Child xvfb;
    const std::string display = windowtest::startXvfb(xvfb, "640x480x24", dir);
    ASSERT_FALSE(display.empty()) << windowtest::readFile((dir / "xvfb.log").string());
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("kept", 0, 0, kWidth, kHeight, SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_Renderer* sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    SDL_RendererInfo info{};
    if (!sdl || SDL_GetRendererInfo(sdl, &info) != 0 ||
        !(info.flags & SDL_RENDERER_TARGETTEXTURE)) {
        if (sdl) SDL_DestroyRenderer(sdl);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        GTEST_SKIP() << "no GL renderer with target textures here";
    }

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
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    std::filesystem::remove_all(dir);
}
