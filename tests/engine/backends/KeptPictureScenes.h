#pragma once

// Small frames for the kept-picture tests: a patterned background and see-through pictures,
// and edits of the kinds a playing kit makes (a bounce, a fade, a glow that comes and goes).

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/DrawList.h"

namespace keptpicture {

using namespace engine;

constexpr int kWidth = 160;
constexpr int kHeight = 90;

// A picture with a colour gradient and alpha falling off towards its edges.
inline RefPtr<Texture> pattern(int width, int height, uint8_t seed) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>(seed + x * 7);
            p[1] = static_cast<uint8_t>(seed * 3 + y * 11);
            p[2] = static_cast<uint8_t>((x ^ y) * 5 + seed);
            const int edge = std::min(std::min(x, width - 1 - x), std::min(y, height - 1 - y));
            p[3] = static_cast<uint8_t>(std::min(255, 60 + edge * 40));
        }
    }
    return Texture::create(width, height, std::move(rgba), "pattern");
}

struct Item {
    RefPtr<Texture> texture;  // none: filled
    float x, y, width, height;
    float turnRadians = 0;
    uint8_t alpha = 255;
    std::optional<Rect> clip;
};

// One design point per output pixel.
inline PixelMapping outputMapping() {
    PixelMapping mapping;
    mapping.outputWidth = kWidth;
    mapping.outputHeight = kHeight;
    mapping.designWidth = kWidth;
    mapping.designHeight = kHeight;
    return mapping;
}

struct Scene {
    std::vector<Item> items;

    DrawList record() const {
        DrawList list;
        DrawListRecorder recorder(list, outputMapping());
        for (const Item& item : items) {
            const float cx = item.x + item.width / 2, cy = item.y + item.height / 2;
            const float c = std::cos(item.turnRadians), s = std::sin(item.turnRadians);
            auto corner = [&](float dx, float dy) {
                return Vec2(cx + dx * c - dy * s, cy + dx * s + dy * c);
            };
            const float hw = item.width / 2, hh = item.height / 2;
            const Quad quad{corner(-hw, -hh), corner(hw, -hh), corner(-hw, hh), corner(hw, hh)};
            if (item.clip) recorder.pushClip(*item.clip);
            if (item.texture) {
                recorder.drawTexturedQuad(*item.texture,
                                          Rect(0, 0, static_cast<float>(item.texture->width()),
                                               static_cast<float>(item.texture->height())),
                                          false, quad, {255, 255, 255, item.alpha});
            } else {
                recorder.fillQuad(quad, {40, 200, 90, item.alpha});
            }
            if (item.clip) recorder.popClip();
        }
        return list;
    }
};

// The background, a rug on it, three pads, a glow over the middle one and a clipped bar.
inline Item item(RefPtr<Texture> texture, float x, float y, float width, float height,
                 uint8_t alpha = 255) {
    Item i{std::move(texture), x, y, width, height, 0, alpha, std::nullopt};
    return i;
}

inline Scene baseScene() {
    Scene scene;
    scene.items.push_back(item(pattern(kWidth, kHeight, 1), 0, 0, kWidth, kHeight));
    // The left pad lies partly over the middle one.
    scene.items.push_back(item(pattern(64, 32, 9), 30, 20, 100, 50));
    scene.items.push_back(item(pattern(32, 32, 40), 45, 40, 30, 30));
    scene.items.push_back(item(pattern(32, 32, 80), 65, 30, 30, 30));
    scene.items.push_back(item(pattern(32, 32, 120), 118, 45, 30, 30));
    scene.items.push_back(item(pattern(16, 16, 200), 60, 25, 40, 40, 158));
    scene.items.push_back({nullptr, 5, 2, 20, 8, 0, 200, Rect(0, 0, 18, 90)});
    return scene;
}

struct Edit {
    const char* name;
    std::function<void(Scene&)> apply;
    int64_t maxChangedPixels;  // what a tight answer stays within
};

inline std::vector<Edit> edits() {
    return {
        {"nothing", [](Scene&) {}, 0},
        {"a pad moved by a pixel and a third", [](Scene& s) { s.items[3].x += 1.33f; }, 40 * 40},
        {"a pad bounced (scaled about its centre)",
         [](Scene& s) {
             Item& pad = s.items[3];
             pad.x += 1.5f;
             pad.y += 1.5f;
             pad.width -= 3;
             pad.height -= 3;
         },
         40 * 40},
        {"the glow faded", [](Scene& s) { s.items[5].alpha = 90; }, 46 * 46},
        {"a pad turned", [](Scene& s) { s.items[2].turnRadians = 0.2f; }, 44 * 44},
        {"the glow went", [](Scene& s) { s.items.erase(s.items.begin() + 5); }, 46 * 46},
        {"a second glow came under the right pad",
         [](Scene& s) {
             s.items.insert(s.items.begin() + 4, item(pattern(16, 16, 33), 112, 40, 40, 40));
         },
         46 * 46},
        {"two pads far apart bounced",
         [](Scene& s) {
             s.items[2].y -= 2;
             s.items[4].y -= 2;
         },
         // Two areas this close are one (the gap wastes less than 64 x 64 pixels).
         110 * 50},
        {"the left pad went over the middle one",
         [](Scene& s) { std::swap(s.items[2], s.items[3]); }, 2 * 40 * 40},
        {"the clip narrowed", [](Scene& s) { s.items[6].clip = Rect(0, 0, 12, 90); }, 26 * 14},
        {"a pad's picture changed", [](Scene& s) { s.items[4].texture = pattern(32, 32, 121); },
         36 * 36},
        {"a pad left the output", [](Scene& s) { s.items[4].x = 150; }, 50 * 36},
    };
}

}  // namespace keptpicture
