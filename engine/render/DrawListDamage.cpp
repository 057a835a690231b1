#include "engine/render/DrawListDamage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

namespace engine {

namespace {

// More rectangles than this cost more in passes over the list than the pixels they save.
constexpr size_t kMaxAreas = 8;
// Two rectangles are merged when their union wastes no more than this many pixels.
constexpr int64_t kMergeSlackPixels = 64 * 64;
// How far ahead a triangle that came or went is looked for (a quad is two triangles).
constexpr size_t kLookAhead = 16;

int64_t pixels(const PixelRect& r) {
    return r.empty() ? 0 : static_cast<int64_t>(r.x1 - r.x0) * (r.y1 - r.y0);
}

PixelRect unite(const PixelRect& a, const PixelRect& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// Far outside any output is as good as its edge.
constexpr float kFar = 1 << 24;

int toPixel(float v, bool up) {
    return static_cast<int>(std::clamp(up ? std::ceil(v) : std::floor(v), -kFar, kFar));
}

// Grows `rects` by `r`, merging rectangles whose union wastes little.
void add(std::vector<PixelRect>& rects, PixelRect r) {
    if (r.empty()) return;
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size(); ++i) {
            const PixelRect u = unite(rects[i], r);
            const bool overlap = !intersect(rects[i], r).empty();
            if (overlap || pixels(u) <= pixels(rects[i]) + pixels(r) + kMergeSlackPixels) {
                r = u;
                rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(i));
                merged = true;
                break;
            }
        }
    }
    rects.push_back(r);
}

// Merges the pair that grows least until at most kMaxAreas remain.
void limit(std::vector<PixelRect>& rects) {
    while (rects.size() > kMaxAreas) {
        size_t bestI = 0, bestJ = 1;
        int64_t bestGrowth = std::numeric_limits<int64_t>::max();
        for (size_t i = 0; i < rects.size(); ++i) {
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const int64_t growth =
                    pixels(unite(rects[i], rects[j])) - pixels(rects[i]) - pixels(rects[j]);
                if (growth < bestGrowth) {
                    bestGrowth = growth;
                    bestI = i;
                    bestJ = j;
                }
            }
        }
        const PixelRect u = unite(rects[bestI], rects[bestJ]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bestJ));
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bestI));
        add(rects, u);
    }
}

}  // namespace

namespace {

// Positions and texture coordinates compare by their bits, so a NaN equals itself and a
// triangle that did not change is never taken for a changed one.
bool sameBits(float a, float b) {
    // memcpy, not std::bit_cast: not every standard library has the latter yet.
    uint32_t bitsA = 0, bitsB = 0;
    std::memcpy(&bitsA, &a, sizeof a);
    std::memcpy(&bitsB, &b, sizeof b);
    return bitsA == bitsB;
}

bool sameVertex(const DrawVertex& a, const DrawVertex& b) {
    return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.u, b.u) && sameBits(a.v, b.v) &&
           a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

bool DrawnTriangle::operator==(const DrawnTriangle& other) const {
    return textureId == other.textureId && clip == other.clip &&
           std::equal(std::begin(corners), std::end(corners), std::begin(other.corners),
                      sameVertex);
}

std::vector<DrawnTriangle> drawnTriangles(const DrawList& list) {
    std::vector<DrawnTriangle> triangles;
    triangles.reserve(list.indices.size() / 3);
    for (const DrawRun& run : list.runs) {
        if (run.clip.empty()) continue;
        DrawnTriangle t;
        t.textureId =
            run.texture >= 0 ? list.textures[static_cast<size_t>(run.texture)]->uniqueId() : 0;
        t.clip = run.clip;
        for (int i = 0; i + 3 <= run.indexCount; i += 3) {
            for (int k = 0; k < 3; ++k) {
                const auto index =
                    static_cast<size_t>(list.indices[static_cast<size_t>(run.firstIndex + i + k)]);
                t.corners[k] = list.vertices[index];
            }
            triangles.push_back(t);
        }
    }
    return triangles;
}

PixelRect triangleCoverage(const DrawnTriangle& t) {
    float x0 = t.corners[0].x, x1 = x0, y0 = t.corners[0].y, y1 = y0;
    for (const DrawVertex& v : t.corners) {
        // A corner that is not a number could put the triangle anywhere.
        if (std::isnan(v.x) || std::isnan(v.y)) return t.clip;
        x0 = std::min(x0, v.x);
        x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y);
        y1 = std::max(y1, v.y);
    }
    const PixelRect bounds{toPixel(x0, false) - 1, toPixel(y0, false) - 1, toPixel(x1, true) + 1,
                           toPixel(y1, true) + 1};
    const PixelRect inside = intersect(bounds, t.clip);
    return inside.empty() ? PixelRect{} : inside;
}

std::vector<PixelRect> changedAreas(const std::vector<DrawnTriangle>& before,
                                    const std::vector<DrawnTriangle>& after, int width,
                                    int height) {
    const PixelRect output{0, 0, width, height};
    // The same triangles at the start and at the end draw the same.
    size_t head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
    size_t tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    const size_t beforeEnd = before.size() - tail;
    const size_t afterEnd = after.size() - tail;
    std::vector<PixelRect> rects;
    auto mark = [&](const DrawnTriangle& t) { add(rects, intersect(triangleCoverage(t), output)); };
    // Between them the frames are matched in order: a triangle that came or went a few places
    // ahead is stepped over, others are taken as the same triangle changed.
    size_t i = head, j = head;
    while (i < beforeEnd && j < afterEnd) {
        if (before[i] == after[j]) {
            ++i;
            ++j;
            continue;
        }
        size_t gone = 0, came = 0;
        for (size_t k = 1; k <= kLookAhead && !gone && !came; ++k) {
            if (i + k < beforeEnd && before[i + k] == after[j])
                gone = k;
            else if (j + k < afterEnd && before[i] == after[j + k])
                came = k;
        }
        if (gone) {
            for (; gone > 0; --gone) mark(before[i++]);
        } else if (came) {
            for (; came > 0; --came) mark(after[j++]);
        } else {
            mark(before[i++]);
            mark(after[j++]);
        }
    }
    while (i < beforeEnd) mark(before[i++]);
    while (j < afterEnd) mark(after[j++]);
    limit(rects);
    return rects;
}

std::vector<PixelRect> mergedAreas(std::vector<PixelRect> a, const std::vector<PixelRect>& b) {
    for (const PixelRect& r : b) add(a, r);
    limit(a);
    return a;
}

int64_t areaOf(const std::vector<PixelRect>& rects) {
    int64_t total = 0;
    for (const PixelRect& r : rects) total += pixels(r);
    return total;
}

}  // namespace engine
