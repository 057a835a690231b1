#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/DrawList.h"

// Which pixels of a frame can differ from the frame drawn before it, so a backend that keeps
// its last picture redraws only those. A list is reduced to its triangles in drawing order, kept
// as plain data (texture ids, not references), so the drawing thread can hold what it drew last.
//
// A pixel outside every changed area is covered, in the same order, by the same triangles in
// both frames (same corners, colours, texture and clip; a texture's pixels never change under
// its id), so drawing the new frame there would give the pixel it has. Any thread.

namespace engine {

struct DrawnTriangle {
    uint64_t textureId = 0;  // 0: untextured (filled)
    PixelRect clip;
    DrawVertex corners[3];
    bool operator==(const DrawnTriangle& other) const;
};

// The list's triangles in drawing order; runs with an empty clip draw nothing and are left out.
// The list's indices must point at its vertices (as a recorder makes them).
std::vector<DrawnTriangle> drawnTriangles(const DrawList& list);

// The pixels the triangle can touch: its corners' bounds, widened to whole pixels and one
// more for rounding, inside its clip. Empty when it draws nothing.
PixelRect triangleCoverage(const DrawnTriangle& triangle);

// Rectangles, inside a width x height output, that together hold every pixel where `after`
// may draw differently from `before`. Nearby rectangles are merged, so the result stays short.
std::vector<PixelRect> changedAreas(const std::vector<DrawnTriangle>& before,
                                    const std::vector<DrawnTriangle>& after, int width, int height);

// The rectangles of both lists, merged as changedAreas merges them.
std::vector<PixelRect> mergedAreas(std::vector<PixelRect> a, const std::vector<PixelRect>& b);

// Pixels inside the rectangles (which changedAreas leaves apart).
int64_t areaOf(const std::vector<PixelRect>& rects);

}  // namespace engine
