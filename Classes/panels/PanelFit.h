#pragma once

#include <initializer_list>

#include "engine/base/Geometry.h"

namespace engine {
class Node;
}  // namespace engine

// Keeps a panel inside the part of the screen it may cover, at every window shape.
//
// The panels are laid out in design points that suit a 16:9 screen. A wider screen has a lower
// visible area (1280 x 540 at 2.37:1) and a squarer one a narrower area (960 x 720 at 4:3), where
// that layout would reach under the logo board, above the top or past a side. A PanelFit scales
// a panel's parts down (never up) about the point of the panel that is anchored (its bottom
// centre, or a bottom corner), then moves them just enough to lie inside the area. A panel that
// already fits is left exactly where its layout put it. Main thread only.

// The part of a visible area of `visible` (origin bottom left) that a panel may cover: above the
// menu bar and below the logo board that hangs from the top edge, the full width. When those two
// leave no room between them, the whole visible area.
engine::Rect panelArea(engine::Size visible);

// The union of the boxes of `parts` (each drawn over its content size), in the space of
// `panel`, which holds them at any depth.
engine::Rect outlineIn(const engine::Node& panel, std::initializer_list<const engine::Node*> parts);

class PanelFit {
  public:
    // Fits `outline` (a panel's drawn extent, in the panel's space) into `area`; `pivot` is the
    // point of the outline, in fractions of its size, that stays in place while it scales.
    PanelFit(const engine::Rect& outline, const engine::Rect& area, engine::Vec2 pivot);

    float scale() const { return m_scale; }
    engine::Vec2 map(engine::Vec2 point) const { return m_offset + point * m_scale; }
    engine::Rect map(const engine::Rect& rect) const;
    // Moves and scales one part (a child of the panel) as the fit says.
    void apply(engine::Node& part) const;

  private:
    float m_scale = 1.0f;
    engine::Vec2 m_offset;
};
