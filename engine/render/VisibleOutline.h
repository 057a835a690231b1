#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"

// Where a textured quad can change the pixels under it. A round pad or a glow drawn as a square
// leaves its corners transparent, and a software rasteriser pays for every pixel of the square
// all the same; cut down to the outline of what its picture shows, the quad fills a sixth fewer.
//
// The outline is an octagon (bounds across, down and along both diagonals) around the texels
// that are not fully transparent, widened by the reach of linear filtering (a sample takes the
// four texels around it), so every pixel left outside it samples only transparent texels and
// a blended draw leaves it as it was. Any thread (the texture's pixels never change).

namespace engine {

// A region of a texture in texels: [x0, x1) x [y0, y1), rows from the top.
struct TexelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const TexelRect&) const = default;
};

// Bounds of the points that can sample a visible texel of a region, in texel coordinates (a
// texel's centre is at +0.5): x, y, x + y and x - y each between a low and a high value.
struct TexelOctagon {
    bool empty = true;  // no texel of the region shows
    float xLow = 0, xHigh = 0, yLow = 0, yHigh = 0;
    float sumLow = 0, sumHigh = 0;    // x + y
    float diffLow = 0, diffHigh = 0;  // x - y
};

// The octagon of the region's visible texels; texels just outside the region count too, as
// filtering reads them at its edges.
TexelOctagon visibleOctagon(const Texture& texture, const TexelRect& region);

// The region of whole texels a quad maps, unturned and undistorted, from its corners as the
// recorder stores them (bottom left, bottom right, top left, top right); false when it maps none.
bool quadRegion(const DrawVertex (&corners)[4], const Texture& texture, TexelRect& region);

// Cuts the quad of `region` down to the part that can show: true with the convex polygon, in
// order around it, of vertices with the position, colour and texture coordinates the quad has
// there (empty when nothing shows); false when the quad is best drawn as it is (cutting would
// save little, or its corners do not share one colour).
bool visiblePart(const DrawVertex (&corners)[4], const Texture& texture, const TexelRect& region,
                 const TexelOctagon& octagon, std::vector<DrawVertex>& polygon);

}  // namespace engine
