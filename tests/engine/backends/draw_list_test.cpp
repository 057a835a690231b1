#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/io/Image.h"
#include "engine/render/DrawList.h"
#include "engine/runtime/backends/OffscreenRenderer.h"
#include "engine/runtime/backends/SdlRenderer.h"
#include "engine/runtime/backends/SdlWindow.h"
#include "engine/runtime/backends/WindowLoop.h"
#include "engine/scene/Sprite.h"
#include "support/HeadlessEngine.h"

using namespace engine;

namespace {

PixelMapping plainMapping(int width, int height) {
    PixelMapping m;
    m.outputWidth = width;
    m.outputHeight = height;
    m.designWidth = static_cast<float>(width);
    m.designHeight = static_cast<float>(height);
    return m;
}

Quad square(float x, float y, float side) {
    return {{x, y}, {x + side, y}, {x, y + side}, {x + side, y + side}};
}

}  // namespace

// What one frame's drawing turns into: runs of one texture and one clip, quads that are stored
// turned apart, triangle by triangle, clips in output pixels (y down) inside the design area.
TEST(DrawListRecorder, GroupsQuadsIntoRunsOfOneTextureAndClip) {
    RefPtr<Texture> a = Texture::createSolid(4, 4, 255, 0, 0);
    RefPtr<Texture> b = Texture::createSolid(4, 4, 0, 255, 0);
    const Rect all(0, 0, 4, 4);
    const Color4B opaque{255, 255, 255, 255};
    struct Case {
        const char* name;
        std::function<void(DrawListRecorder&)> draw;
        std::vector<DrawRun> runs;  // texture, clip, first index, index count
        size_t textures;
    };
    const PixelRect whole{0, 0, 100, 50};
    const std::vector<Case> cases = {
        {"two quads of one texture share a run",
         [&](DrawListRecorder& r) {
             r.drawTexturedQuad(*a, all, false, square(0, 0, 10), opaque);
             r.drawTexturedQuad(*a, all, false, square(20, 0, 10), opaque);
         },
         {{0, whole, 0, 12}},
         1},
        {"a second texture starts a run, going back to the first starts another",
         [&](DrawListRecorder& r) {
             r.drawTexturedQuad(*a, all, false, square(0, 0, 10), opaque);
             r.drawTexturedQuad(*b, all, false, square(20, 0, 10), opaque);
             r.drawTexturedQuad(*a, all, false, square(40, 0, 10), opaque);
         },
         {{0, whole, 0, 6}, {1, whole, 6, 6}, {0, whole, 12, 6}},
         2},
        {"a quad stored turned gets a run per triangle",
         [&](DrawListRecorder& r) {
             r.drawTexturedQuad(*a, all, true, square(0, 0, 10), opaque);
             r.drawTexturedQuad(*a, all, false, square(20, 0, 10), opaque);
         },
         {{0, whole, 0, 3}, {0, whole, 3, 3}, {0, whole, 6, 6}},
         1},
        {"a clip (y flipped, cut by the one outside it) starts a run and ends with its pop",
         [&](DrawListRecorder& r) {
             r.fillQuad(square(0, 0, 10), opaque);
             r.pushClip(Rect(10, 10, 200, 20));
             r.fillQuad(square(20, 0, 10), opaque);
             r.pushClip(Rect(0, 0, 15, 100));
             r.fillQuad(square(20, 0, 10), opaque);
             r.popClip();
             r.popClip();
             r.fillQuad(square(40, 0, 10), opaque);
         },
         {{-1, whole, 0, 6},
          {-1, {10, 20, 100, 40}, 6, 6},
          {-1, {10, 20, 15, 40}, 12, 6},
          {-1, whole, 18, 6}},
         0},
        {"nothing is recorded inside an empty clip, nor fully transparent",
         [&](DrawListRecorder& r) {
             r.pushClip(Rect(200, 0, 10, 10));
             r.fillQuad(square(0, 0, 10), opaque);
             r.popClip();
             r.drawTexturedQuad(*a, all, false, square(0, 0, 10), {255, 255, 255, 0});
         },
         {},
         0},
    };
    for (const Case& c : cases) {
        DrawList list;
        DrawListRecorder recorder(list, plainMapping(100, 50));
        c.draw(recorder);
        EXPECT_EQ(list.runs, c.runs) << c.name;
        EXPECT_EQ(list.textures.size(), c.textures) << c.name;
    }
}

TEST(DrawListRecorder, MapsDesignPointsToPixelsAndKeepsTexturesAlive) {
    // A 100 x 50 design shown at twice its size with 10 pixels of letterbox on the left.
    PixelMapping mapping = plainMapping(220, 100);
    mapping.scale = 2;
    mapping.offsetX = 10;
    mapping.designWidth = 100;
    mapping.designHeight = 50;
    DrawList list;
    RefPtr<Texture> texture = Texture::createSolid(4, 2, 1, 2, 3);
    const Texture* raw = texture.get();
    {
        DrawListRecorder recorder(list, mapping);
        EXPECT_EQ(recorder.pixelsPerPoint(), 2.0f);
        recorder.drawTexturedQuad(*texture, Rect(1, 0, 2, 2), false, square(0, 0, 5),
                                  {10, 20, 30, 40});
    }
    ASSERT_EQ(list.vertices.size(), 4u);
    const DrawVertex& bottomLeft = list.vertices[0];
    const DrawVertex& topRight = list.vertices[3];
    EXPECT_EQ(bottomLeft.x, 10.0f);
    EXPECT_EQ(bottomLeft.y, 100.0f);
    EXPECT_EQ(topRight.x, 20.0f);
    EXPECT_EQ(topRight.y, 90.0f);
    EXPECT_EQ(bottomLeft.u, 0.25f);
    EXPECT_EQ(topRight.u, 0.75f);
    EXPECT_EQ(bottomLeft.a, 40);
    EXPECT_EQ(list.runs.at(0).clip, (PixelRect{10, 0, 210, 100})) << "the design area";

    // The list holds the texture until it is cleared, whoever else lets go.
    texture.reset();
    ASSERT_EQ(list.textures.size(), 1u);
    EXPECT_EQ(list.textures[0].get(), raw);
    EXPECT_EQ(raw->width(), 4);
    list.clear();
    EXPECT_TRUE(list.textures.empty());
}

TEST(DrawList, SameDrawingOnlyWhenEveryPixelSourceIsTheSame) {
    RefPtr<Texture> a = Texture::createSolid(4, 4, 255, 0, 0);
    RefPtr<Texture> twin = Texture::createSolid(4, 4, 255, 0, 0);
    auto record = [&](const Texture& t, float x, Color4B c, int width = 100) {
        DrawList list;
        DrawListRecorder recorder(list, plainMapping(width, 50));
        recorder.drawTexturedQuad(t, Rect(0, 0, 4, 4), false, square(x, 0, 10), c);
        return list;
    };
    const Color4B white{255, 255, 255, 255};
    const DrawList base = record(*a, 0, white);
    struct Case {
        const char* name;
        DrawList other;
        bool same;
    };
    const Case cases[] = {
        {"recorded again", record(*a, 0, white), true},
        {"moved by a hundredth of a point", record(*a, 0.01f, white), false},
        {"another texture of the same pixels", record(*twin, 0, white), false},
        {"another opacity", record(*a, 0, {255, 255, 255, 254}), false},
        {"another output size", record(*a, 0, white, 101), false},
        {"nothing drawn", DrawList{}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(base.sameDrawingAs(c.other), c.same) << c.name;
}

// With drawing on a thread of its own, a texture that dies on the main thread only queues its
// upload; the drawing thread destroys it at its next draw.
TEST(SdlRendererDrops, DeferredDropsWaitForTheDrawingThread) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr);
    for (const bool deferred : {false, true}) {
        SdlRenderer renderer(sdl, deferred);
        DrawList list;
        {
            RefPtr<Texture> texture = Texture::createSolid(2, 2, 0, 0, 255);
            DrawListRecorder recorder(list, plainMapping(16, 16));
            recorder.drawTexturedQuad(*texture, Rect(0, 0, 2, 2), false, square(0, 0, 16),
                                      {255, 255, 255, 255});
        }
        renderer.watch(list);
        renderer.draw(list);
        EXPECT_EQ(renderer.uploadedTextureCount(), 1u);
        const Image image = *renderer.readPixels();
        EXPECT_EQ(image.rgba[2], 255) << "blue drawn";
        list.clear();  // the last reference: the texture dies here
        EXPECT_EQ(renderer.uploadedTextureCount(), deferred ? 1u : 0u);
        renderer.draw(list);
        EXPECT_EQ(renderer.uploadedTextureCount(), 0u);
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}

// A window (SDL's dummy driver) hands a frame to its render thread only when its drawing
// changed or a redraw was asked for, and its screenshot is the offscreen one, pixel for pixel.
TEST(WindowFrames, OnlyChangedFramesAreDrawnAndScreenshotsMatchOffscreen) {
    HeadlessEngine engine{Size(160, 90)};
    WindowOptions options;
    options.width = 160;
    options.height = 90;
    std::unique_ptr<SdlWindow> window = SdlWindow::open(options, engine.director);
    ASSERT_TRUE(window) << "the dummy video driver should open a window";
    Scene* scene = engine.stage();
    Sprite* sprite = Sprite::createWithTexture(Texture::createSolid(20, 20, 0, 200, 0).get());
    sprite->setPosition(40, 40);
    sprite->setRotation(30);
    scene->addChild(sprite);

    // Each frame handed over is waited for: a newer one would replace it before it is drawn.
    auto present = [&] {
        const bool handedOver = window->present(engine.director);
        window->waitUntilShown();
        return handedOver;
    };
    EXPECT_TRUE(present()) << "the first frame";
    EXPECT_FALSE(present()) << "nothing changed";
    sprite->setPosition(41, 40);
    EXPECT_TRUE(present()) << "moved";
    EXPECT_FALSE(present());
    window->requestRedraw();
    EXPECT_TRUE(present()) << "asked for";
    EXPECT_EQ(window->framesShown(), 3);

    const std::string dir = ::testing::TempDir();
    ASSERT_TRUE(window->screenshot(engine.director, dir + "/window.png"));
    OffscreenRenderer offscreen(160, 90);
    ASSERT_TRUE(offscreen.screenshot(engine.director, dir + "/offscreen.png"));
    const ImageResult a = decodeImageFile(dir + "/window.png");
    const ImageResult b = decodeImageFile(dir + "/offscreen.png");
    ASSERT_TRUE(a.image && b.image);
    EXPECT_EQ(a.image->rgba, b.image->rgba);
}

// Frames keep to their grid: a late frame does not move the next one, a stall skips the slots
// already gone.
TEST(WindowLoopGrid, NextFrameStaysOnTheGrid) {
    const double t = 1.0 / 60.0;
    struct Case {
        double due, now, expected;
    };
    const Case cases[] = {
        {0.0, 0.0, t},          // on time
        {0.0, 0.0009, t},       // started 0.9 ms late: the next is not pushed back
        {0.0, t - 1e-6, t},     // nearly a frame late
        {0.0, t, 2 * t},        // exactly one late: that slot is gone
        {0.0, 3.5 * t, 4 * t},  // a stall: the next slot ahead on the same grid
        {10 * t, 10 * t + 0.002, 11 * t},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(nextFrameDue(c.due, t, c.now), c.expected, 1e-9)
            << "due " << c.due << " now " << c.now;
    }
}

// A frame advances the stage from slot to slot, however late in its slot it woke, so a wait of
// 120 frames' time ends on the 120th slot.
TEST(WindowLoopGrid, FramesAdvanceFromSlotToSlot) {
    const double t = 1.0 / 60.0;
    struct Case {
        double due, now, slot;
    };
    const Case cases[] = {
        {0.0, 0.0, 0.0},        // on time
        {0.0, 0.0009, 0.0},     // late within its slot
        {0.0, 3.5 * t, 3 * t},  // a stall: the last slot gone by
        {10 * t, 10 * t + 0.002, 10 * t},
        {1.0, 0.9, 0.9},  // not due yet: its own time
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(frameSlot(c.due, t, c.now), c.slot, 1e-9)
            << "due " << c.due << " now " << c.now;
    }
    EXPECT_DOUBLE_EQ(frameSlot(1.0, 0.0, 1.5), 1.5) << "no grid";

    // Far from the clock's origin (a machine up for weeks) the slots carry rounding; a step is
    // still the interval itself, so 120 of them, as the stage adds them, make two seconds.
    double slot = 2.0e6;
    double elapsed = 0;
    for (int i = 0; i < 120; ++i) {
        const double next = nextFrameDue(slot, t, slot + 0.0005);
        elapsed += static_cast<float>(slotStep(slot, frameSlot(next, t, next + 0.0003), t));
        slot = next;
    }
    EXPECT_GE(elapsed, 2.0);
    EXPECT_DOUBLE_EQ(slotStep(5.0, 5.0 + 2 * t, t), 2 * t);
    EXPECT_DOUBLE_EQ(slotStep(5.0, 5.004, t), 5.004 - 5.0) << "off the grid (input after rest)";
}
