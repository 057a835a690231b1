#include "engine/render/VisibleOutline.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Cut only when the polygon leaves out more than this share of the quad.
constexpr float kWorthCutting = 0.9f;
// Beyond a filter's reach, for rounding in the rasteriser's interpolation.
constexpr float kSafetyTexels = 0.5f;

struct Point {
    float x, y;
};

// Keeps the part of a convex polygon where a * x + b * y >= c.
std::vector<Point> keep(const std::vector<Point>& polygon, float a, float b, float c) {
    std::vector<Point> out;
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const Point& p = polygon[i];
        const Point& q = polygon[(i + 1) % n];
        const float fp = a * p.x + b * p.y - c;
        const float fq = a * q.x + b * q.y - c;
        if (fp >= 0) out.push_back(p);
        if ((fp >= 0) != (fq >= 0)) {
            const float t = fp / (fp - fq);
            out.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
        }
    }
    return out;
}

float area(const std::vector<Point>& polygon) {
    float twice = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Point& p = polygon[i];
        const Point& q = polygon[(i + 1) % polygon.size()];
        twice += p.x * q.y - q.x * p.y;
    }
    return std::abs(twice) / 2;
}

bool near(float a, float b, float tolerance) {
    return std::abs(a - b) <= tolerance;
}

}  // namespace

TexelOctagon visibleOctagon(const Texture& texture, const TexelRect& region) {
    TexelOctagon o;
    const int w = texture.width(), h = texture.height();
    const std::vector<uint8_t>& rgba = texture.pixels();
    // Filtering at the region's edge reads one texel beyond it.
    const int x0 = std::max(region.x0 - 1, 0), x1 = std::min(region.x1 + 1, w);
    const int y0 = std::max(region.y0 - 1, 0), y1 = std::min(region.y1 + 1, h);
    int minX = 0, maxX = 0, minY = 0, maxY = 0, minSum = 0, maxSum = 0, minDiff = 0, maxDiff = 0;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* row = rgba.data() + (static_cast<size_t>(y) * w) * 4;
        for (int x = x0; x < x1; ++x) {
            if (row[x * 4 + 3] == 0) continue;
            if (o.empty) {
                minX = maxX = x;
                minY = maxY = y;
                minSum = maxSum = x + y;
                minDiff = maxDiff = x - y;
                o.empty = false;
                continue;
            }
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            minSum = std::min(minSum, x + y);
            maxSum = std::max(maxSum, x + y);
            minDiff = std::min(minDiff, x - y);
            maxDiff = std::max(maxDiff, x - y);
        }
    }
    if (o.empty) return o;
    // A sample takes the texels whose centres lie within one texel of it along each axis, so
    // along a diagonal it reaches two.
    const float reach = 1 + kSafetyTexels, diagonalReach = 2 + 2 * kSafetyTexels;
    auto f = [](int v) { return static_cast<float>(v); };
    o.xLow = f(minX) + 0.5f - reach;
    o.xHigh = f(maxX) + 0.5f + reach;
    o.yLow = f(minY) + 0.5f - reach;
    o.yHigh = f(maxY) + 0.5f + reach;
    o.sumLow = f(minSum) + 1 - diagonalReach;
    o.sumHigh = f(maxSum) + 1 + diagonalReach;
    o.diffLow = f(minDiff) - diagonalReach;
    o.diffHigh = f(maxDiff) + diagonalReach;
    return o;
}

bool quadRegion(const DrawVertex (&c)[4], const Texture& texture, TexelRect& region) {
    const float w = static_cast<float>(texture.width()), h = static_cast<float>(texture.height());
    if (w <= 0 || h <= 0) return false;
    // Unturned: u changes from left to right only, v from top to bottom only.
    if (c[0].u != c[2].u || c[1].u != c[3].u || c[0].v != c[1].v || c[2].v != c[3].v) return false;
    const float x0 = c[0].u * w, x1 = c[1].u * w, y0 = c[2].v * h, y1 = c[0].v * h;
    const float rx0 = std::round(x0), rx1 = std::round(x1), ry0 = std::round(y0),
                ry1 = std::round(y1);
    constexpr float kTexelTolerance = 1e-3f;
    if (!near(x0, rx0, kTexelTolerance) || !near(x1, rx1, kTexelTolerance) ||
        !near(y0, ry0, kTexelTolerance) || !near(y1, ry1, kTexelTolerance) || rx1 <= rx0 ||
        ry1 <= ry0)
        return false;
    // A parallelogram: the bottom edge is the top edge moved (no NaN passes).
    constexpr float kPixelTolerance = 1e-2f;
    if (!near(c[1].x - c[0].x, c[3].x - c[2].x, kPixelTolerance) ||
        !near(c[1].y - c[0].y, c[3].y - c[2].y, kPixelTolerance))
        return false;
    region = {static_cast<int>(rx0), static_cast<int>(ry0), static_cast<int>(rx1),
              static_cast<int>(ry1)};
    return true;
}

bool visiblePart(const DrawVertex (&c)[4], const Texture& texture, const TexelRect& region,
                 const TexelOctagon& o, std::vector<DrawVertex>& polygon) {
    polygon.clear();
    for (int k = 1; k < 4; ++k) {
        if (c[k].r != c[0].r || c[k].g != c[0].g || c[k].b != c[0].b || c[k].a != c[0].a)
            return false;
    }
    if (o.empty) return true;
    const float x0 = static_cast<float>(region.x0), x1 = static_cast<float>(region.x1);
    const float y0 = static_cast<float>(region.y0), y1 = static_cast<float>(region.y1);
    std::vector<Point> p{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    p = keep(p, 1, 0, o.xLow);
    p = keep(p, -1, 0, -o.xHigh);
    p = keep(p, 0, 1, o.yLow);
    p = keep(p, 0, -1, -o.yHigh);
    p = keep(p, 1, 1, o.sumLow);
    p = keep(p, -1, -1, -o.sumHigh);
    p = keep(p, 1, -1, o.diffLow);
    p = keep(p, -1, 1, -o.diffHigh);
    if (p.size() < 3) return true;
    if (area(p) >= kWorthCutting * (x1 - x0) * (y1 - y0)) return false;
    // Texel space to the output: from the top left corner along the top and the left edges.
    const float w = static_cast<float>(texture.width()), h = static_cast<float>(texture.height());
    const DrawVertex& topLeft = c[2];
    const float acrossX = (c[3].x - topLeft.x) / (x1 - x0),
                acrossY = (c[3].y - topLeft.y) / (x1 - x0);
    const float downX = (c[0].x - topLeft.x) / (y1 - y0), downY = (c[0].y - topLeft.y) / (y1 - y0);
    for (const Point& q : p) {
        DrawVertex v = topLeft;
        v.x = topLeft.x + (q.x - x0) * acrossX + (q.y - y0) * downX;
        v.y = topLeft.y + (q.x - x0) * acrossY + (q.y - y0) * downY;
        v.u = q.x / w;
        v.v = q.y / h;
        polygon.push_back(v);
    }
    return true;
}

}  // namespace engine
