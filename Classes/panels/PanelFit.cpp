/*
 * Works out how far a laid-out panel must shrink and move to stay in its allowed area. panelArea
 * gives the area, outlineIn the box the parts cover, and PanelFit turns the two into one scale and
 * one offset, so that a point p lands on offset + p * scale. The same fit is then applied to each
 * top part of the panel, which keeps their places relative to each other.
 */
#include "panels/PanelFit.h"

#include <algorithm>

#include "engine/base/Context.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"

using namespace engine;

namespace {

// The pictures of the play surface a panel stays clear of.
constexpr const char* kMenuBarFrame = "home_tab_bg.jpg";
constexpr const char* kLogoBoardImage = "ad_logo.png";

// A missing cache or frame counts as height 0, so the area then starts at the bottom of the
// screen.
float menuBarHeight() {
    SpriteFrameCache* frames = context().spriteFrameCache;
    SpriteFrame* bar = frames ? frames->getSpriteFrameByName(kMenuBarFrame) : nullptr;
    return bar ? bar->getOriginalSize().height : 0.0f;
}

float logoBoardHeight() {
    TextureCache* textures = context().textureCache;
    Texture* board = textures ? textures->addImage(kLogoBoardImage) : nullptr;
    return board ? static_cast<float>(board->height()) : 0.0f;
}

Rect unite(const Rect& a, const Rect& b) {
    const float x0 = std::min(a.minX(), b.minX());
    const float y0 = std::min(a.minY(), b.minY());
    return Rect(x0, y0, std::max(a.maxX(), b.maxX()) - x0, std::max(a.maxY(), b.maxY()) - y0);
}

}  // namespace

Rect panelArea(Size visible) {
    // Half a point under the bar, where the panels tuck their lower edge so that no seam shows.
    const float bottom = std::max(0.0f, menuBarHeight() - 0.5f);
    // With a 110-point bar, a 90-point board and a 960 x 720 screen, the area runs from 109.5 to
    // 630 and is 520.5 high.
    const float top = visible.height - logoBoardHeight();
    if (top <= bottom) return Rect(0, 0, visible.width, visible.height);
    return Rect(0, bottom, visible.width, top - bottom);
}

Rect outlineIn(const Node& panel, std::initializer_list<const Node*> parts) {
    Rect outline;
    bool first = true;
    for (const Node* part : parts) {
        if (!part) continue;
        AffineTransform toPanel = part->getNodeToParentTransform();
        // Stops below the panel, so the panel's own position, which a slide may be changing, does
        // not enter the result.
        for (const Node* up = part->getParent(); up && up != &panel; up = up->getParent()) {
            toPanel = toPanel.then(up->getNodeToParentTransform());
        }
        const Size size = part->getContentSize();
        const Rect box = toPanel.applyToRect(Rect(0, 0, size.width, size.height));
        // The first box replaces the default rectangle; joining them would stretch the outline to
        // the origin.
        outline = first ? box : unite(outline, box);
        first = false;
    }
    return outline;
}

PanelFit::PanelFit(const Rect& outline, const Rect& area, Vec2 pivot) {
    // An outline without extent would divide by zero below; the fit then keeps scale 1 and changes
    // nothing.
    if (outline.size.width <= 0 || outline.size.height <= 0) return;
    m_scale = std::min(
        {1.0f, area.size.width / outline.size.width, area.size.height / outline.size.height});
    const Vec2 fixed(outline.minX() + pivot.x * outline.size.width,
                     outline.minY() + pivot.y * outline.size.height);
    // Solves offset + fixed * scale = fixed. With the pivot at y = 109.5 and scale 2/3, the offset
    // is 36.5, and 73 + 36.5 is 109.5 again.
    m_offset = fixed * (1.0f - m_scale);
    // Then the least move that brings the scaled outline inside the area.
    const Rect scaled = map(outline);
    // The scaled outline is no larger than the area, so at most one side sticks out on each axis.
    auto shift = [](float low, float high, float areaLow, float areaHigh) {
        if (low < areaLow) return areaLow - low;
        if (high > areaHigh) return areaHigh - high;
        return 0.0f;
    };
    m_offset.x += shift(scaled.minX(), scaled.maxX(), area.minX(), area.maxX());
    m_offset.y += shift(scaled.minY(), scaled.maxY(), area.minY(), area.maxY());
}

Rect PanelFit::map(const Rect& rect) const {
    return Rect(map(rect.origin), Size(rect.size.width * m_scale, rect.size.height * m_scale));
}

// Multiplies the scale the part already has, so it must run once per part, and not on children of
// a part already fitted.
void PanelFit::apply(Node& part) const {
    part.setPosition(map(part.getPosition()));
    part.setScale(part.getScaleX() * m_scale, part.getScaleY() * m_scale);
}
