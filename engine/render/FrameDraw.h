#pragma once

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

// Drawing parts of a sprite frame: the one routine that sprites, progress bars and nine-slice
// sprites share to turn "this part of the picture, there" into a textured quad. Main thread.

namespace engine {

class Renderer;
class SpriteFrame;

// Draws the part `sourceInOriginal` of the frame's untrimmed picture (points, origin bottom
// left) stretched onto `destination` (node space), mapped to the world by `nodeToWorld`.
// Transparent trimmed margins are skipped; nothing is drawn when the part holds no pixels.
void drawFramePart(Renderer& renderer, const SpriteFrame& frame, const Rect& sourceInOriginal,
                   const Rect& destination, const AffineTransform& nodeToWorld, Color4B color);

// The world quad of a node-space rectangle.
struct Quad;
Quad worldQuad(const Rect& rect, const AffineTransform& nodeToWorld);

}  // namespace engine
