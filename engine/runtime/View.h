#pragma once

#include <string>

#include "engine/base/Geometry.h"

// The drawing surface as the app sees it: the frame size in pixels and the design resolution
// that maps design points onto it. Plain data kept by the director; the backend reads it.

namespace engine {

enum class ResolutionPolicy {
    NoBorder,  // scale uniformly until the frame is covered, crop what overflows
    ShowAll,   // scale uniformly until the design fits, letterbox the rest
};

// Where design points land in the frame: pixel = origin + point * scale (y flipped by the backend).
struct Viewport {
    float scale = 1.0f;
    float offsetX = 0.0f;  // pixels from the frame's left edge to design x = 0
    float offsetY = 0.0f;  // pixels from the frame's bottom edge to design y = 0
};

class View {
  public:
    explicit View(std::string title = "drumkit", Size frameSizePixels = {1280, 720})
        : m_title(std::move(title)), m_frameSize(frameSizePixels), m_designSize(frameSizePixels) {}

    const std::string& getTitle() const { return m_title; }
    Size getFrameSize() const { return m_frameSize; }
    void setFrameSize(Size pixels) { m_frameSize = pixels; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return m_designSize; }
    ResolutionPolicy getResolutionPolicy() const { return m_policy; }
    void setResolutionPolicy(ResolutionPolicy policy) { m_policy = policy; }
    // A window's drawable is now `pixels`: the frame takes that size with the whole design
    // shown in it. False when nothing changed (the same size, or an empty drawable).
    bool followDrawable(Size pixels);
    // The visible part of the design area, and its origin.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Viewport getViewport() const;
    // Converts a point in frame pixels (origin top left, y down) into design points.
    Vec2 framePixelToDesign(Vec2 pixel) const;

  private:
    std::string m_title;
    Size m_frameSize;
    Size m_designSize;
    ResolutionPolicy m_policy = ResolutionPolicy::NoBorder;
};

}  // namespace engine
