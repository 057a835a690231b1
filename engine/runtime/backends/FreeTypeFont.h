#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/Image.h"
#include "engine/runtime/backends/FontFallback.h"

// One font face at one pixel size, through FreeType, shaped by HarfBuzz: its line metrics, which
// characters it has, a run of text turned into positioned glyphs, and those glyphs drawn. A
// font of bitmaps in fixed sizes (colour emoji) opens at its nearest size and is drawn scaled
// to the size asked for; metrics and positions are given at that size. Main thread only.

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct hb_font_t;

namespace engine {

// A glyph drawn at its font's size: straight-alpha RGBA and where its top-left corner lies from
// the glyph's origin (pixels, y down).
struct GlyphPicture {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    std::vector<unsigned char> rgba;
};

class FreeTypeFont {
  public:
    struct Glyph {
        unsigned id = 0;
        double x = 0;  // origin from the run's left edge, pixels
        double y = 0;  // origin above the baseline, pixels
    };
    struct Shaped {
        std::vector<Glyph> glyphs;  // left to right
        double width = 0;           // sum of advances, pixels
    };

    // The face at `pixelSize`; nullptr (logged) when it cannot be opened.
    static std::unique_ptr<FreeTypeFont> open(FT_LibraryRec_* library, const FontFace& face,
                                              int pixelSize);
    ~FreeTypeFont();
    FreeTypeFont(const FreeTypeFont&) = delete;
    FreeTypeFont& operator=(const FreeTypeFont&) = delete;

    bool hasGlyph(char32_t codepoint) const;
    // Pixels above and below the baseline, the height of a line and the distance between lines.
    int ascent() const { return m_ascent; }
    int descent() const { return m_descent; }
    int height() const { return m_ascent + m_descent; }
    int lineSkip() const { return m_lineSkip; }

    // Shapes `text` (logical order) as one run in the given direction and script (an ISO 15924
    // tag, "" for none).
    Shaped shape(const std::u32string& text, bool rightToLeft, const std::string& script) const;
    // Draws the glyphs as white coverage (colour glyphs in their colours) over `image`, the
    // run's left edge at `left` and its baseline at `baseline` (pixels from the top).
    void draw(const Shaped& run, Image& image, double left, int baseline) const;

  private:
    FreeTypeFont() = default;
    // The glyph's picture, drawn on first use and kept (labels redraw the same letters).
    const GlyphPicture& picture(unsigned glyphId) const;

    FT_FaceRec_* m_face = nullptr;
    hb_font_t* m_shaper = nullptr;
    double m_scale = 1.0;  // below 1 for a bitmap font drawn smaller than its size
    int m_ascent = 0;
    int m_descent = 0;
    int m_lineSkip = 0;
    mutable std::map<unsigned, GlyphPicture> m_pictures;
};

}  // namespace engine
