#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/VisibleOutline.h"

using namespace engine;

namespace {

// A texture whose texels where `shows(x, y)` are opaque, the rest transparent.
template <typename Shows>
RefPtr<Texture> texture(int width, int height, Shows shows) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (shows(x, y)) rgba[(static_cast<size_t>(y) * width + x) * 4 + 3] = 255;
        }
    }
    return Texture::create(width, height, std::move(rgba));
}

// The recorder's corners of the region (x0, y0)-(x1, y1) drawn at (px, py), `scale` pixels a
// texel.
void corners(const Texture& t, int x0, int y0, int x1, int y1, float px, float py, float scale,
             DrawVertex (&c)[4]) {
    const float w = static_cast<float>(t.width()), h = static_cast<float>(t.height());
    const float right = px + static_cast<float>(x1 - x0) * scale;
    const float bottom = py + static_cast<float>(y1 - y0) * scale;
    const float u0 = static_cast<float>(x0) / w, u1 = static_cast<float>(x1) / w;
    const float v0 = static_cast<float>(y0) / h, v1 = static_cast<float>(y1) / h;
    c[0] = {px, bottom, 255, 255, 255, 255, u0, v1};
    c[1] = {right, bottom, 255, 255, 255, 255, u1, v1};
    c[2] = {px, py, 255, 255, 255, 255, u0, v0};
    c[3] = {right, py, 255, 255, 255, 255, u1, v0};
}

}  // namespace

// A quad is cut only where that pays and nothing can show outside the cut: a disc loses its
// corners, an opaque square or a picture beside an opaque neighbour is drawn as it is, a
// transparent one not at all, and a turned or stretched mapping is left alone.
TEST(VisibleOutline, CutsRoundPicturesAndLeavesTheRest) {
    const auto disc = texture(64, 64, [](int x, int y) {
        const float dx = static_cast<float>(x) - 31.5f, dy = static_cast<float>(y) - 31.5f;
        return dx * dx + dy * dy <= 32.0f * 32.0f;
    });
    DrawVertex c[4];
    corners(*disc, 0, 0, 64, 64, 10.5f, 20.25f, 1.5f, c);
    TexelRect region;
    ASSERT_TRUE(quadRegion(c, *disc, region));
    EXPECT_EQ(region, (TexelRect{0, 0, 64, 64}));
    std::vector<DrawVertex> polygon;
    ASSERT_TRUE(visiblePart(c, *disc, region, visibleOctagon(*disc, region), polygon));
    EXPECT_EQ(polygon.size(), 8u) << "an octagon";
    float twiceArea = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const DrawVertex& p = polygon[i];
        const DrawVertex& q = polygon[(i + 1) % polygon.size()];
        twiceArea += p.x * q.y - q.x * p.y;
        // On the quad, with the texture coordinates the quad has there.
        EXPECT_NEAR(p.u * 64, (p.x - 10.5f) / 1.5f, 1e-3f);
        EXPECT_NEAR(p.v * 64, (p.y - 20.25f) / 1.5f, 1e-3f);
    }
    const float quadArea = 96.0f * 96.0f;
    EXPECT_LT(std::abs(twiceArea) / 2, 0.9f * quadArea);
    EXPECT_GT(std::abs(twiceArea) / 2, 0.78f * quadArea) << "the disc itself stays";

    const auto square = texture(32, 32, [](int, int) { return true; });
    corners(*square, 0, 0, 32, 32, 0, 0, 1, c);
    ASSERT_TRUE(quadRegion(c, *square, region));
    EXPECT_FALSE(visiblePart(c, *square, region, visibleOctagon(*square, region), polygon));

    const auto clear = texture(32, 32, [](int, int) { return false; });
    corners(*clear, 0, 0, 32, 32, 0, 0, 1, c);
    ASSERT_TRUE(quadRegion(c, *clear, region));
    ASSERT_TRUE(visiblePart(c, *clear, region, visibleOctagon(*clear, region), polygon));
    EXPECT_TRUE(polygon.empty());

    // An atlas: the region (0, 0)-(8, 8) is clear, the column right of it opaque; filtering
    // reads that column along the region's right edge.
    const auto atlas = texture(16, 8, [](int x, int) { return x == 8; });
    corners(*atlas, 0, 0, 8, 8, 0, 0, 4, c);
    ASSERT_TRUE(quadRegion(c, *atlas, region));
    EXPECT_FALSE(visibleOctagon(*atlas, region).empty);

    corners(*disc, 0, 0, 64, 64, 0, 0, 1, c);
    DrawVertex turned[4] = {c[0], c[1], c[2], c[3]};
    std::swap(turned[1].u, turned[2].u);
    EXPECT_FALSE(quadRegion(turned, *disc, region)) << "stored turned";
    DrawVertex sheared[4] = {c[0], c[1], c[2], c[3]};
    sheared[3].x += 5;
    EXPECT_FALSE(quadRegion(sheared, *disc, region)) << "not a parallelogram";
    DrawVertex halfTexel[4] = {c[0], c[1], c[2], c[3]};
    halfTexel[1].u = halfTexel[3].u = 63.5f / 64;
    EXPECT_FALSE(quadRegion(halfTexel, *disc, region)) << "not whole texels";
}
