#include <gtest/gtest.h>

#include <filesystem>

#include "engine/base/Context.h"
#include "engine/io/Image.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/backends/OffscreenRenderer.h"
#include "engine/runtime/backends/SdlRenderer.h"
#include "engine/scene/ClipNode.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/Sprite.h"
#include "support/HeadlessEngine.h"

using namespace engine;

namespace {

struct Rgba {
    int r, g, b, a;
};

// A texture whose left half is one colour and right half another.
RefPtr<Texture> halves(int width, int height, Rgba left, Rgba right) {
    std::vector<uint8_t> p(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba c = x < width / 2 ? left : right;
            uint8_t* q = &p[(size_t(y) * width + x) * 4];
            q[0] = uint8_t(c.r), q[1] = uint8_t(c.g), q[2] = uint8_t(c.b), q[3] = uint8_t(c.a);
        }
    }
    return Texture::create(width, height, std::move(p), "halves");
}

// A texture whose top half is one colour and bottom half another.
RefPtr<Texture> topBottom(int width, int height, Rgba top, Rgba bottom) {
    std::vector<uint8_t> p(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba c = y < height / 2 ? top : bottom;
            uint8_t* q = &p[(size_t(y) * width + x) * 4];
            q[0] = uint8_t(c.r), q[1] = uint8_t(c.g), q[2] = uint8_t(c.b), q[3] = uint8_t(c.a);
        }
    }
    return Texture::create(width, height, std::move(p), "top-bottom");
}

Sprite* solidSprite(int w, int h, Rgba c, Vec2 bottomLeft) {
    Sprite* s = Sprite::createWithTexture(
        Texture::createSolid(w, h, uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), uint8_t(c.a)).get());
    s->setAnchorPoint({0, 0});
    s->setPosition(bottomLeft);
    return s;
}

constexpr Rgba kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255},
    kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255}, kYellow{255, 255, 0, 255},
    kMagenta{255, 0, 255, 255}, kCyan{0, 255, 255, 255};

}  // namespace

class ScreenshotTest : public ::testing::Test {
  protected:
    static constexpr int kWidth = 160, kHeight = 90;

    // The colour of the pixel that holds design point (x, y) (origin bottom left).
    Rgba at(const Image& image, int x, int y) const {
        const int row = image.height - 1 - y;
        const uint8_t* p = &image.rgba[(size_t(row) * image.width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    void expectColour(const Image& image, int x, int y, Rgba expected, int tolerance = 0) {
        const Rgba got = at(image, x, y);
        EXPECT_NEAR(got.r, expected.r, tolerance) << "red at (" << x << ", " << y << ")";
        EXPECT_NEAR(got.g, expected.g, tolerance) << "green at (" << x << ", " << y << ")";
        EXPECT_NEAR(got.b, expected.b, tolerance) << "blue at (" << x << ", " << y << ")";
    }

    HeadlessEngine engine{Size(kWidth, kHeight)};
    TextureCache& textures = engine.services.textures();
    SpriteFrameCache& frames = engine.services.frames();
};

TEST_F(ScreenshotTest, SmallSceneMatchesTheExpectedPattern) {
    Scene* scene = engine.stage();
    // A red colour layer in the bottom-left corner.
    scene->addChild(ColorLayer::create({255, 0, 0, 255}, 40, 30));
    // A green picture.
    scene->addChild(solidSprite(20, 20, kGreen, {60, 10}));
    // A blue 40 x 40 picture cut by a clip 20 wide.
    Node* stencil = Node::create();
    stencil->setPosition(100, 0);
    stencil->setContentSize({20, 90});
    ClipNode* clip = ClipNode::create(stencil);
    clip->addChild(solidSprite(40, 40, kBlue, {90, 20}));
    scene->addChild(clip);
    // White at half opacity over black.
    Sprite* faded = solidSprite(10, 10, kWhite, {140, 70});
    faded->setOpacity(128);
    scene->addChild(faded);
    // A 20 x 10 picture, magenta left and cyan right, turned 90 degrees clockwise about its
    // centre (30, 60): its left half now points up.
    Sprite* turned = Sprite::createWithTexture(halves(20, 10, kMagenta, kCyan).get());
    turned->setPosition(30, 60);
    turned->setRotation(90);
    scene->addChild(turned);
    // The same picture stored turned in an atlas (10 x 20 texture: magenta on top), shown
    // upright at (50, 60).
    RefPtr<Texture> atlas = topBottom(10, 20, kMagenta, kCyan);
    RefPtr<SpriteFrame> frame =
        SpriteFrame::create(atlas.get(), Rect(0, 0, 20, 10), true, {}, {20, 10}, "turned.png");
    Sprite* fromAtlas = Sprite::createWithSpriteFrame(frame.get());
    fromAtlas->setAnchorPoint({0, 0});
    fromAtlas->setPosition(50, 60);
    scene->addChild(fromAtlas);
    // Draw order: the red square is added first but has the higher z.
    scene->addChild(solidSprite(10, 10, kRed, {85, 45}), 1);
    scene->addChild(solidSprite(15, 15, kYellow, {80, 40}), 0);
    // A white bar at half its length.
    ProgressBar* bar = ProgressBar::create(solidSprite(40, 5, kWhite, {0, 0}));
    bar->setMidpoint({0, 0});
    bar->setBarChangeRate({1, 0});
    bar->setPercentage(50);
    bar->setAnchorPoint({0, 0});
    bar->setPosition(0, 80);
    scene->addChild(bar);

    OffscreenRenderer offscreen(kWidth, kHeight);
    ASSERT_TRUE(offscreen.isValid());
    const std::string path = (std::filesystem::current_path() / "render_screenshot.png").string();
    ASSERT_TRUE(offscreen.screenshot(engine.director, path));
    std::printf("screenshot: %s\n", path.c_str());
    const std::optional<Image> shot = offscreen.pixels();
    ASSERT_TRUE(shot);
    const Image& image = *shot;

    expectColour(image, 5, 5, kRed);
    expectColour(image, 39, 29, kRed);
    expectColour(image, 41, 5, kBlack);
    expectColour(image, 70, 20, kGreen);
    expectColour(image, 59, 20, kBlack);
    // The clip keeps x 100..120 of the blue picture's 90..130.
    expectColour(image, 95, 40, kBlack);
    expectColour(image, 100, 40, kBlue);
    expectColour(image, 119, 40, kBlue);
    expectColour(image, 121, 40, kBlack);
    expectColour(image, 110, 61, kBlack);
    // Half opacity halves the colour.
    expectColour(image, 145, 75, {128, 128, 128, 255}, 2);
    // Rotation: magenta above the centre, cyan below.
    expectColour(image, 30, 66, kMagenta);
    expectColour(image, 30, 54, kCyan);
    expectColour(image, 22, 60, kBlack);
    // The turned atlas picture shows upright: magenta left, cyan right.
    expectColour(image, 53, 65, kMagenta);
    expectColour(image, 67, 65, kCyan);
    // Every pixel of both turned pictures, so no seam between their triangles goes unseen. The
    // software renderer samples turned triangles half a texel early, so the one column where
    // the colours meet may show either.
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x) {
            if (x == 10) continue;
            const Rgba expected = x < 10 ? kMagenta : kCyan;
            expectColour(image, 50 + x, 60 + y, expected);
            expectColour(image, 25 + y, 50 + (19 - x), expected);
        }
    }
    // Higher z on top where they overlap.
    expectColour(image, 90, 50, kRed);
    expectColour(image, 82, 42, kYellow);
    // The bar shows its left half.
    expectColour(image, 10, 82, kWhite);
    expectColour(image, 30, 82, kBlack);

    // The written file holds the same pixels.
    const ImageResult reread = decodeImageFile(path);
    ASSERT_TRUE(reread.image);
    EXPECT_EQ(reread.image->width, kWidth);
    EXPECT_EQ(reread.image->height, kHeight);
    EXPECT_TRUE(reread.image->rgba == image.rgba);
}

TEST_F(ScreenshotTest, LetterboxKeepsTheDesignAreaAndBlackBars) {
    Scene* scene = engine.stage();
    // Far larger than the design area: only the design area may show.
    ColorLayer* layer = ColorLayer::create({0, 255, 0, 255}, 1000, 1000);
    layer->setPosition(-500, -500);
    scene->addChild(layer);
    scene->addChild(solidSprite(10, 10, kRed, {0, 0}));

    // A window of twice the width: the 160 x 90 design is scaled 1 and centred (bars of 80).
    engine.director.getOpenGLView()->setResolutionPolicy(ResolutionPolicy::ShowAll);
    engine.director.getOpenGLView()->setFrameSize({320, 90});
    OffscreenRenderer wide(320, 90);
    wide.renderStage(engine.director);
    const Image image = *wide.pixels();
    expectColour(image, 79, 45, kBlack);
    expectColour(image, 80, 45, kGreen);
    expectColour(image, 85, 5, kRed);
    expectColour(image, 239, 45, kGreen);
    expectColour(image, 240, 45, kBlack);

    // Twice the size in both directions: everything doubles, still crisp edges.
    engine.director.getOpenGLView()->setFrameSize({320, 180});
    OffscreenRenderer large(320, 180);
    large.renderStage(engine.director);
    const Image big = *large.pixels();
    expectColour(big, 19, 19, kRed);
    expectColour(big, 21, 21, kGreen);
    EXPECT_EQ(large.renderer()->pixelsPerPoint(), 2.0f);
}

TEST_F(ScreenshotTest, UploadsAreDroppedWithTheirTextures) {
    Scene* scene = engine.stage();
    OffscreenRenderer offscreen(kWidth, kHeight);
    RefPtr<Sprite> sprite(solidSprite(8, 8, kBlue, {0, 0}));
    scene->addChild(sprite.get());
    offscreen.renderStage(engine.director);
    EXPECT_EQ(offscreen.renderer()->uploadedTextureCount(), 1u);
    offscreen.renderStage(engine.director);
    EXPECT_EQ(offscreen.renderer()->uploadedTextureCount(), 1u) << "uploaded once";
    sprite->removeFromParent();
    sprite.reset();
    AutoreleasePool::drain();
    EXPECT_EQ(offscreen.renderer()->uploadedTextureCount(), 0u);
}

TEST_F(ScreenshotTest, TexturesBeyondTheRendererLimitAreRefused) {
    Scene* scene = engine.stage();
    OffscreenRenderer offscreen(kWidth, kHeight);
    const int side = offscreen.renderer()->maxTextureSide() + 1;
    RefPtr<Texture> huge = Texture::createSolid(side, 1, 255, 0, 0);
    Sprite* sprite = Sprite::createWithTexture(huge.get());
    sprite->setAnchorPoint({0, 0});
    scene->addChild(sprite);
    offscreen.renderStage(engine.director);
    offscreen.renderStage(engine.director);
    EXPECT_EQ(offscreen.renderer()->uploadedTextureCount(), 0u);
    expectColour(*offscreen.pixels(), 0, 0, kBlack);
}
