#pragma once

#include <gtest/gtest.h>

#include "RecordingRenderer.h"
#include "engine/base/Context.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "support/HeadlessEngine.h"

// A stage on the headless services, with their texture and sprite-frame caches at hand.
class SceneFixture : public ::testing::Test {
  protected:
    // Registers a frame cut from a fresh texture and returns the texture.
    engine::Texture* addFrame(const std::string& name, engine::Size textureSize,
                              const engine::Rect& rect, bool rotated = false,
                              engine::Vec2 offset = {}, engine::Size original = {}) {
        engine::RefPtr<engine::Texture> texture =
            engine::Texture::createSolid(static_cast<int>(textureSize.width),
                                         static_cast<int>(textureSize.height), 255, 255, 255);
        if (original.width == 0) original = rect.size;
        frames.addSpriteFrame(
            engine::SpriteFrame::create(texture.get(), rect, rotated, offset, original, name).get(),
            name);
        return texture.get();
    }

    // Draws a node tree as the director would draw a scene.
    void render(engine::Node& root) {
        root.visit(recorder, engine::AffineTransform::identity(), 255, engine::Color3B::white());
    }

    HeadlessEngine engine;
    engine::TextureCache& textures = engine.services.textures();
    engine::SpriteFrameCache& frames = engine.services.frames();
    RecordingRenderer recorder;
};

inline void expectNear(engine::Vec2 p, float x, float y) {
    EXPECT_NEAR(p.x, x, 1e-3) << "x of (" << p.x << ", " << p.y << ")";
    EXPECT_NEAR(p.y, y, 1e-3) << "y of (" << p.x << ", " << p.y << ")";
}

inline void expectRect(const engine::Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.origin.x, x, 1e-3);
    EXPECT_NEAR(r.origin.y, y, 1e-3);
    EXPECT_NEAR(r.size.width, w, 1e-3);
    EXPECT_NEAR(r.size.height, h, 1e-3);
}
