#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

// A progress display of bar type: it shows the part of a sprite's picture that the percentage
// uncovers. Along each axis whose change rate is 1, the visible part grows from the midpoint
// (0 = left/bottom edge, 1 = right/top edge, between: both ways); an axis with rate 0 is always
// shown whole. Midpoint (0, 0) with rate (1, 0) fills from the left. The content size is the
// sprite's; the sprite's colour and opacity tint the bar together with the node's own.
// Main thread only.

namespace engine {

class Sprite;

class ProgressBar : public Node {
  public:
    enum class Type { Bar };

    // A bar over the sprite; nullptr (asserted) when the sprite is null.
    static ProgressBar* create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return m_sprite.get(); }
    void setType(Type type) { m_type = type; }
    Type getType() const { return m_type; }
    // Each coordinate is clamped to 0..1.
    void setMidpoint(Vec2 midpoint);
    Vec2 getMidpoint() const { return m_midpoint; }
    // Each coordinate is clamped to 0..1.
    void setBarChangeRate(Vec2 rate);
    Vec2 getBarChangeRate() const { return m_changeRate; }
    // Percentage shown, clamped to 0..100.
    void setPercentage(float percentage);
    float getPercentage() const { return m_percentage; }
    // The node-space rectangle that is shown at the current percentage.
    Rect visibleRect() const;

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, Color4B color) override;
    const char* typeName() const override { return "ProgressBar"; }
    // Adds "percentage".
    void describe(NodeFields& out) const override;

  private:
    RefPtr<Sprite> m_sprite;
    Type m_type = Type::Bar;
    Vec2 m_midpoint{0.5f, 0.5f};
    Vec2 m_changeRate{1.0f, 1.0f};
    float m_percentage = 0.0f;
};

}  // namespace engine
