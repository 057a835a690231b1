/*
 * Stores draw calls in a list instead of drawing them, and offers the bounding box of a quad, so
 * that tests can check what a scene would put on screen. Clips form a stack, and a draw is stored
 * with the clip on top at that moment.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/render/Renderer.h"

// A renderer that writes down what it is asked to draw, in world coordinates.
struct RecordingRenderer : engine::Renderer {
    struct Draw {
        // Not owned: follow it only while the texture is alive.
        const engine::Texture* texture;  // nullptr for a fill
        engine::Rect source;
        bool rotated;
        engine::Quad quad;
        engine::Color4B color;
        engine::Rect clip;  // the clip in force; empty size when none
        // Tells no clip at all from clips that overlap nowhere, which also leave an empty
        // rectangle.
        bool clipped;
    };
    std::vector<Draw> draws;
    std::vector<engine::Rect> clips;
    float density = 1.0f;

    void drawTexturedQuad(const engine::Texture& texture, const engine::Rect& source, bool rotated,
                          const engine::Quad& quad, engine::Color4B color) override {
        draws.push_back({&texture, source, rotated, quad, color, currentClip(), !clips.empty()});
    }
    void fillQuad(const engine::Quad& quad, engine::Color4B color) override {
        draws.push_back({nullptr, {}, false, quad, color, currentClip(), !clips.empty()});
    }
    void pushClip(const engine::Rect& rect) override {
        // Entries are already narrowed by those below, so the top one alone is in force: x from 0
        // to 100, then 50 to 150, stores 50 to 100.
        clips.push_back(clips.empty() ? rect : clips.back().intersection(rect));
    }
    // Needs a matching pushClip before it.
    void popClip() override { clips.pop_back(); }
    float pixelsPerPoint() const override { return density; }

    engine::Rect currentClip() const { return clips.empty() ? engine::Rect() : clips.back(); }
};

// The axis-aligned box of a drawn quad.
inline engine::Rect quadBounds(const engine::Quad& q) {
    // All four corners are compared, since in a turned or mirrored quad any of them can be the
    // leftmost.
    const float x0 = std::min({q.bottomLeft.x, q.bottomRight.x, q.topLeft.x, q.topRight.x});
    const float x1 = std::max({q.bottomLeft.x, q.bottomRight.x, q.topLeft.x, q.topRight.x});
    const float y0 = std::min({q.bottomLeft.y, q.bottomRight.y, q.topLeft.y, q.topRight.y});
    const float y1 = std::max({q.bottomLeft.y, q.bottomRight.y, q.topLeft.y, q.topRight.y});
    return {x0, y0, x1 - x0, y1 - y0};
}
