#pragma once

#include <optional>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/io/Image.h"

// Text rasterising for labels (engine::context().textRenderer). A backend implements it with a
// font library; without one, labels keep working with an empty size. Main thread only.

namespace engine {

class TextRenderer {
  public:
    virtual ~TextRenderer() = default;

    // The size in points of the text set in the font at `pointSize` (lines stacked); (0, 0)
    // for empty text or a font that cannot be found.
    virtual Size measureText(const std::string& text, const std::string& fontName,
                             float pointSize) = 0;
    // The text as white glyphs over transparency (coverage in alpha), set at
    // pointSize * pixelsPerPoint pixels so it stays sharp when the view scales it; nullopt for
    // empty text or a failure.
    virtual std::optional<Image> rasterizeText(const std::string& text, const std::string& fontName,
                                               float pointSize, float pixelsPerPoint) = 0;
};

}  // namespace engine
