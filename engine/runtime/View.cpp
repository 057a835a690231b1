/*
 * Fits a design area into a pixel frame with one uniform scale and centring offsets, recomputed
 * from the stored sizes and policy on each call, so a changed size or policy takes effect at once.
 */
#include "engine/runtime/View.h"

#include <algorithm>

namespace engine {

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    m_designSize = {width, height};
    m_policy = policy;
}

Viewport View::getViewport() const {
    Viewport v;
    // An empty design size would divide by zero below, so the default viewport (scale 1, no
    // offset) is returned.
    if (m_designSize.width <= 0 || m_designSize.height <= 0) return v;
    const float sx = m_frameSize.width / m_designSize.width;
    const float sy = m_frameSize.height / m_designSize.height;
    // A 1280x960 design in a 1920x1080 frame gives ratios 1.5 and 1.125. NoBorder takes 1.5, so
    // the design is 1440 pixels high and offsetY is -180; ShowAll takes 1.125, so offsetX is 240.
    v.scale = m_policy == ResolutionPolicy::NoBorder ? std::max(sx, sy) : std::min(sx, sy);
    v.offsetX = (m_frameSize.width - m_designSize.width * v.scale) / 2.0f;
    v.offsetY = (m_frameSize.height - m_designSize.height * v.scale) / 2.0f;
    return v;
}

Size View::getVisibleSize() const {
    if (m_policy == ResolutionPolicy::ShowAll) return m_designSize;
    // Float division leaves crumbs (719.99994 for 720): snap sizes within a hundredth of a point.
    const Viewport v = getViewport();
    auto visible = [](float design, float shown) {
        return shown >= design - 0.01f ? design : shown;
    };
    return {visible(m_designSize.width, m_frameSize.width / v.scale),
            visible(m_designSize.height, m_frameSize.height / v.scale)};
}

Vec2 View::getVisibleOrigin() const {
    const Size visible = getVisibleSize();
    return {(m_designSize.width - visible.width) / 2.0f,
            (m_designSize.height - visible.height) / 2.0f};
}

Vec2 View::framePixelToDesign(Vec2 pixel) const {
    const Viewport v = getViewport();
    // The flip comes first because offsetY is measured from the bottom edge.
    const float yUp = m_frameSize.height - pixel.y;
    return {(pixel.x - v.offsetX) / v.scale, (yUp - v.offsetY) / v.scale};
}

bool View::followDrawable(Size pixels) {
    if (pixels.width < 1 || pixels.height < 1) return false;
    if (m_frameSize.width == pixels.width && m_frameSize.height == pixels.height) return false;
    m_policy = ResolutionPolicy::ShowAll;
    m_frameSize = pixels;
    return true;
}

}  // namespace engine
