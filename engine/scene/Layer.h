#pragma once

#include "engine/scene/Node.h"

// A full-screen node: its content size is the design size and it ignores its anchor for
// position, so it covers the visible area from the origin.

namespace engine {

class Layer : public Node {
  public:
    static Layer* create();
    bool init() override;
    const char* typeName() const override { return "Layer"; }
};

// A layer filled with one colour.
class ColorLayer : public Layer {
  public:
    static ColorLayer* create(Color4B color);
    static ColorLayer* create(Color4B color, float width, float height);
    bool init(Color4B color, float width, float height);
    bool init() override { return init({0, 0, 0, 0}, -1, -1); }
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, Color4B color) override;
    const char* typeName() const override { return "ColorLayer"; }
};

}  // namespace engine
