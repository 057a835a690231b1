/*
 * Builds nodes sized to the stage and, for the coloured kind, paints the content rectangle as one
 * quad. The factories go through createNode, and ColorLayer's init runs Layer's first, so the
 * stage size and anchor settings are in place before an explicit size replaces them.
 */
#include "engine/scene/Layer.h"

#include "engine/base/Context.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Stage.h"

namespace engine {

Layer* Layer::create() {
    return createNode<Layer>();
}

bool Layer::init() {
    if (Stage* stage = context().stage) setContentSize(stage->getWinSize());
    setAnchorPoint({0.5f, 0.5f});
    setIgnoreAnchorPointForPosition(true);
    return true;
}

ColorLayer* ColorLayer::create(Color4B color) {
    return createNode<ColorLayer>(color, -1.0f, -1.0f);
}

ColorLayer* ColorLayer::create(Color4B color, float width, float height) {
    return createNode<ColorLayer>(color, width, height);
}

bool ColorLayer::init(Color4B color, float width, float height) {
    if (!Layer::init()) return false;
    // Both sizes must be non-negative to take effect: (-1, -1) or (100, -1) keeps the size
    // Layer::init set.
    if (width >= 0 && height >= 0) setContentSize({width, height});
    setColor({color.r, color.g, color.b});
    setOpacity(color.a);
    return true;
}

void ColorLayer::draw(Renderer& renderer, const AffineTransform& nodeToWorld, Color4B color) {
    const Size& s = getContentSize();
    const Quad quad{nodeToWorld.apply({0, 0}), nodeToWorld.apply({s.width, 0}),
                    nodeToWorld.apply({0, s.height}), nodeToWorld.apply({s.width, s.height})};
    if (color.a > 0) renderer.fillQuad(quad, color);
}

}  // namespace engine
