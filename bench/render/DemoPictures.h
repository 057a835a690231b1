#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

// Pictures drawn in code for the benchmark and the demo: a shaded disc with a soft edge (like a
// drum pad) and a horizontal gradient (like a background).
namespace demo {

inline engine::RefPtr<engine::Texture> disc(int size, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> p(size_t(size) * size * 4);
    const float c = size / 2.0f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(x + 0.5f - c, y + 0.5f - c) / c;
            const float alpha = std::clamp((1.0f - d) * size / 4.0f, 0.0f, 1.0f);
            const float shade = 1.0f - 0.5f * d;
            uint8_t* q = &p[(size_t(y) * size + x) * 4];
            q[0] = uint8_t(r * shade), q[1] = uint8_t(g * shade), q[2] = uint8_t(b * shade);
            q[3] = uint8_t(255 * alpha);
        }
    }
    return engine::Texture::create(size, size, std::move(p), "disc");
}

inline engine::RefPtr<engine::Texture> gradient(int width, int height) {
    std::vector<uint8_t> p(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* q = &p[(size_t(y) * width + x) * 4];
            q[0] = uint8_t(20 + 40 * x / width), q[1] = uint8_t(24 + 30 * y / height);
            q[2] = uint8_t(60 + 80 * x / width), q[3] = 255;
        }
    }
    return engine::Texture::create(width, height, std::move(p), "gradient");
}

}  // namespace demo
