/*
 * Draws a cut-out of a sprite's picture whose extent follows a percentage. The setters store
 * clamped values; draw() asks visibleRect() for the shown part of the content box, maps it onto
 * the picture and passes both rectangles to drawFramePart(). The sprite serves as a source of
 * frame, colour and opacity and is not added as a child here.
 */
#include "engine/scene/ProgressBar.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/render/FrameDraw.h"
#include "engine/scene/NodeDump.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {
float clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}
}  // namespace

ProgressBar* ProgressBar::create(Sprite* sprite) {
    auto* bar = new ProgressBar();
    if (!bar->initWithSprite(sprite)) {
        // Deleted directly because the bar has not been handed to autorelease() yet.
        delete bar;
        return nullptr;
    }
    bar->autorelease();
    return bar;
}

bool ProgressBar::initWithSprite(Sprite* sprite) {
    if (!sprite) {
        logAssert("ProgressBar::initWithSprite()", "sprite is null");
        return false;
    }
    if (!init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    setSprite(sprite);
    return true;
}

void ProgressBar::setSprite(Sprite* sprite) {
    // The size is copied here, but the frame is read at each draw: if the sprite later changes
    // frame, the new picture is stretched to the bar's existing size. A null sprite gives size 0
    // and draws nothing.
    m_sprite = sprite;
    setContentSize(sprite ? sprite->getContentSize() : Size());
}

void ProgressBar::setMidpoint(Vec2 midpoint) {
    m_midpoint = {clamp01(midpoint.x), clamp01(midpoint.y)};
}

void ProgressBar::setBarChangeRate(Vec2 rate) {
    m_changeRate = {clamp01(rate.x), clamp01(rate.y)};
}

void ProgressBar::setPercentage(float percentage) {
    m_percentage = std::clamp(percentage, 0.0f, 100.0f);
}

Rect ProgressBar::visibleRect() const {
    const float shown = m_percentage / 100.0f;
    // Along an axis the shown fraction is 1 - rate * (1 - shown): rate 0 keeps the axis whole.
    auto span = [shown](float midpoint, float rate, float length, float& start, float& extent) {
        const float fraction = 1.0f - rate * (1.0f - shown);
        // With midpoint 0.5, rate 1, length 200 and 40 percent, fraction is 0.4, start is (0.5 -
        // 0.2) * 200 = 60 and extent is 80, so 60 to 140 shows. With midpoint 1, start is 120.
        start = (midpoint - midpoint * fraction) * length;
        extent = fraction * length;
    };
    const Size& size = getContentSize();
    Rect r;
    span(m_midpoint.x, m_changeRate.x, size.width, r.origin.x, r.size.width);
    span(m_midpoint.y, m_changeRate.y, size.height, r.origin.y, r.size.height);
    return r;
}

void ProgressBar::draw(Renderer& renderer, const AffineTransform& nodeToWorld, Color4B color) {
    if (!m_sprite || !m_sprite->getSpriteFrame()) return;
    const Rect shown = visibleRect();
    if (shown.size.width <= 0 || shown.size.height <= 0) return;
    const SpriteFrame& frame = *m_sprite->getSpriteFrame();
    const Size original = frame.getOriginalSize();
    const Size& size = getContentSize();
    if (size.width <= 0 || size.height <= 0) return;
    // The shown rectangle in the picture's own points (the content may be sized differently).
    const float kx = original.width / size.width;
    const float ky = original.height / size.height;
    // For a picture 100 wide in a bar 200 wide, kx is 0.5: shown x 60 and width 80 become source x
    // 30 and width 40.
    const Rect source(shown.minX() * kx, shown.minY() * ky, shown.size.width * kx,
                      shown.size.height * ky);
    const Color3B tint = m_sprite->getColor();
    // The products are computed as int, so 200 * 128 does not wrap at a byte; divided by 255 it
    // gives 100.
    const Color4B c{static_cast<uint8_t>(color.r * tint.r / 255),
                    static_cast<uint8_t>(color.g * tint.g / 255),
                    static_cast<uint8_t>(color.b * tint.b / 255),
                    static_cast<uint8_t>(color.a * m_sprite->getOpacity() / 255)};
    drawFramePart(renderer, frame, source, shown, nodeToWorld, c);
}

void ProgressBar::describe(NodeFields& out) const {
    out.setNumber("percentage", m_percentage);
}

}  // namespace engine
