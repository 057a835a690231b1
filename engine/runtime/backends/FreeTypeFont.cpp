/*
 * Opens a font face at one size, shapes text into positioned glyphs and blends their pictures into
 * an image. open selects the size first, because the line metrics, the scale and the HarfBuzz font
 * are all taken from the sized face. shape returns glyph ids with pixel positions, and draw
 * fetches the picture for each id, which is rendered once and then kept. FreeType and HarfBuzz
 * measure in 1/64 pixel, and m_scale converts from the size a bitmap font really has to the size
 * asked for.
 */
#include "engine/runtime/backends/FreeTypeFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/base/Log.h"

namespace engine {

namespace {

// A FreeType bitmap as straight-alpha RGBA.
GlyphPicture pixelsOf(const FT_Bitmap& bitmap) {
    GlyphPicture out;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.rgba.assign(size_t(out.width) * out.height * 4, 0);
    for (int y = 0; y < out.height; ++y) {
        // Rows are stepped by pitch, not by width, since a row may be padded and pitch is signed.
        const unsigned char* row = bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch;
        for (int x = 0; x < out.width; ++x) {
            unsigned char* p = &out.rgba[(size_t(y) * out.width + x) * 4];
            switch (bitmap.pixel_mode) {
                case FT_PIXEL_MODE_BGRA: {
                    // Premultiplied blue, green, red, alpha.
                    const unsigned char* s = row + x * 4;
                    const int a = s[3];
                    if (a == 0) break;
                    // Dividing by alpha undoes the premultiplication: a stored 64 at alpha 128
                    // becomes 64 * 255 / 128 = 127. Alpha 0 has left the switch already, so there
                    // is no division by zero, and the pixel stays transparent black.
                    p[0] = static_cast<unsigned char>(std::min(255, s[2] * 255 / a));
                    p[1] = static_cast<unsigned char>(std::min(255, s[1] * 255 / a));
                    p[2] = static_cast<unsigned char>(std::min(255, s[0] * 255 / a));
                    p[3] = static_cast<unsigned char>(a);
                    break;
                }
                case FT_PIXEL_MODE_MONO:
                    p[0] = p[1] = p[2] = 255;
                    // Eight pixels share a byte, the leftmost in the highest bit: pixel 10 is bit
                    // 0x20 of byte 1.
                    p[3] = (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
                    break;
                default:  // 8-bit coverage
                    p[0] = p[1] = p[2] = 255;
                    p[3] = row[x];
            }
        }
    }
    return out;
}

// `in` shrunk to `width` by `height` by averaging the pixels each output pixel covers.
GlyphPicture shrunk(const GlyphPicture& in, int width, int height) {
    GlyphPicture out;
    out.width = width;
    out.height = height;
    out.rgba.assign(size_t(width) * height * 4, 0);
    const double sx = double(in.width) / width, sy = double(in.height) / height;
    for (int y = 0; y < height; ++y) {
        // The source rows for output row y. Shrinking 10 rows to 4 gives the ranges 0-2, 2-5, 5-7
        // and 7-10, end excluded, so no row is skipped or counted twice. The outer max keeps at
        // least one row in the range, which the division by the area below relies on.
        const int y0 = int(y * sy), y1 = std::max(y0 + 1, std::min(in.height, int((y + 1) * sy)));
        for (int x = 0; x < width; ++x) {
            const int x0 = int(x * sx),
                      x1 = std::max(x0 + 1, std::min(in.width, int((x + 1) * sx)));
            double r = 0, g = 0, b = 0, a = 0;
            for (int v = y0; v < y1; ++v) {
                for (int u = x0; u < x1; ++u) {
                    const unsigned char* p = &in.rgba[(size_t(v) * in.width + u) * 4];
                    // Colours are weighted by alpha so that transparent black pixels do not darken
                    // the edges: one opaque red pixel averaged with one empty pixel stays fully
                    // red, at alpha 128.
                    r += p[0] * double(p[3]);
                    g += p[1] * double(p[3]);
                    b += p[2] * double(p[3]);
                    a += p[3];
                }
            }
            unsigned char* o = &out.rgba[(size_t(y) * width + x) * 4];
            if (a > 0) {
                o[0] = static_cast<unsigned char>(std::lround(r / a));
                o[1] = static_cast<unsigned char>(std::lround(g / a));
                o[2] = static_cast<unsigned char>(std::lround(b / a));
            }
            o[3] = static_cast<unsigned char>(std::lround(a / (double(x1 - x0) * (y1 - y0))));
        }
    }
    return out;
}

// Draws straight-alpha `src` over `image` with its top-left corner at (left, top), clipped.
void drawOver(Image& image, const GlyphPicture& src, int left, int top) {
    // The loop bounds do the clipping: with top = -3 it starts at source row 3, and it stops at
    // the image's last row.
    for (int y = std::max(0, -top); y < src.height && top + y < image.height; ++y) {
        for (int x = std::max(0, -left); x < src.width && left + x < image.width; ++x) {
            const unsigned char* s = &src.rgba[(size_t(y) * src.width + x) * 4];
            if (s[3] == 0) continue;
            unsigned char* d = &image.rgba[(size_t(top + y) * image.width + left + x) * 4];
            // The "over" operator for straight alpha: what is underneath counts only as far as the
            // source lets it through. A source alpha of 51 over an opaque pixel gives weights 0.2
            // and 0.8. outA cannot be 0, because fully transparent source pixels were skipped.
            const double sa = s[3] / 255.0, da = d[3] / 255.0 * (1 - sa), outA = sa + da;
            for (int c = 0; c < 3; ++c) {
                d[c] = static_cast<unsigned char>(std::lround((s[c] * sa + d[c] * da) / outA));
            }
            d[3] = static_cast<unsigned char>(std::lround(outA * 255));
        }
    }
}

int ceilPixels(long units26dot6, double scale) {
    // Rounds up so that a partly covered pixel row still gets room: 1000 units at scale 1 are
    // 15.625 pixels, hence 16.
    return static_cast<int>(std::ceil(double(units26dot6) / 64.0 * scale));
}

}  // namespace

std::unique_ptr<FreeTypeFont> FreeTypeFont::open(FT_LibraryRec_* library, const FontFace& face,
                                                 int pixelSize) {
    if (!library) return nullptr;
    std::unique_ptr<FreeTypeFont> font(new FreeTypeFont());
    if (FT_New_Face(library, face.file.c_str(), face.index, &font->m_face) != 0) {
        // The destructor runs on the early return and must find no face to release.
        font->m_face = nullptr;
        log("FreeTypeFont: cannot open \"%s\" (face %d)", face.file.c_str(), face.index);
        return nullptr;
    }
    FT_Face f = font->m_face;
    if (FT_IS_SCALABLE(f)) {
        // A width of 0 tells FreeType to use the same size as the height.
        FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(pixelSize));
    } else if (f->num_fixed_sizes > 0) {
        // The smallest size at least as large as asked, else the largest there is.
        int best = 0;
        for (int i = 1; i < f->num_fixed_sizes; ++i) {
            const long size = f->available_sizes[i].y_ppem,
                       bestSize = f->available_sizes[best].y_ppem;
            const long want = long(pixelSize) * 64;
            // With sizes 20, 40 and 128, a request for 32 moves from 20 to 40 and stays there,
            // since 128 is not smaller than 40. A request for 200 climbs to 128 through the second
            // condition.
            if ((size >= want && (bestSize < want || size < bestSize)) ||
                (bestSize < want && size > bestSize)) {
                best = i;
            }
        }
        FT_Select_Size(f, best);
        // Asking for 32 pixels from a bitmap size of 128 gives a scale of 0.25, applied to
        // metrics, positions and pictures alike.
        font->m_scale = pixelSize / (double(f->available_sizes[best].y_ppem) / 64.0);
    }
    const FT_Size_Metrics& metrics = f->size->metrics;
    font->m_ascent = ceilPixels(metrics.ascender, font->m_scale);
    // FreeType gives the descender as a negative number below the baseline; m_descent is kept
    // positive.
    font->m_descent = ceilPixels(-metrics.descender, font->m_scale);
    font->m_lineSkip = ceilPixels(metrics.height, font->m_scale);
    // The HarfBuzz font reads its scale from the face when it is created, so the size must be set
    // before this. It also holds its own reference to the face.
    font->m_shaper = hb_ft_font_create_referenced(f);
    return font;
}

FreeTypeFont::~FreeTypeFont() {
    if (m_shaper) hb_font_destroy(m_shaper);
    if (m_face) FT_Done_Face(m_face);
}

bool FreeTypeFont::hasGlyph(char32_t codepoint) const {
    return FT_Get_Char_Index(m_face, codepoint) != 0;
}

FreeTypeFont::Shaped FreeTypeFont::shape(const std::u32string& text, bool rightToLeft,
                                         const std::string& script) const {
    Shaped shaped;
    hb_buffer_t* buffer = hb_buffer_create();
    const auto length = static_cast<int>(text.size());
    hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(text.data()), length, 0, length);
    hb_buffer_set_direction(buffer, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(
        buffer, script.empty() ? HB_SCRIPT_COMMON : hb_script_from_string(script.c_str(), -1));
    // Fills in only the properties still unset, such as the language; the direction set above is
    // kept.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(m_shaper, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    const double toPixels = m_scale / 64.0;
    int pen = 0;
    for (unsigned i = 0; i < count; ++i) {
        // After shaping, codepoint holds a glyph index, not a character. HarfBuzz returns
        // right-to-left runs in visual order as well, so the pen moves from left to right in both
        // directions.
        shaped.glyphs.push_back({infos[i].codepoint, (pen + positions[i].x_offset) * toPixels,
                                 positions[i].y_offset * toPixels});
        pen += positions[i].x_advance;
    }
    shaped.width = pen * toPixels;
    hb_buffer_destroy(buffer);
    return shaped;
}

const GlyphPicture& FreeTypeFont::picture(unsigned glyphId) const {
    if (auto it = m_pictures.find(glyphId); it != m_pictures.end()) return it->second;
    // The entry is made before loading, so a glyph that fails or has no pixels stays cached as an
    // empty picture, which draw skips. References into a std::map survive later insertions, so
    // returning one is sound.
    GlyphPicture& picture = m_pictures[glyphId];
    if (FT_Load_Glyph(m_face, glyphId, FT_LOAD_DEFAULT | FT_LOAD_COLOR) != 0) return picture;
    FT_GlyphSlot slot = m_face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
        return picture;
    }
    if (slot->bitmap.width == 0 || slot->bitmap.rows == 0) return picture;
    picture = pixelsOf(slot->bitmap);
    if (m_scale != 1.0) {
        picture = shrunk(picture, std::max(1, int(std::lround(picture.width * m_scale))),
                         std::max(1, int(std::lround(picture.height * m_scale))));
    }
    // The offsets are set last because shrunk returns a picture with both at 0.
    picture.left = static_cast<int>(std::lround(slot->bitmap_left * m_scale));
    // FreeType counts bitmap_top upwards from the baseline and the picture's y runs down, so a top
    // of 20 becomes -20.
    picture.top = -static_cast<int>(std::lround(slot->bitmap_top * m_scale));
    return picture;
}

void FreeTypeFont::draw(const Shaped& run, Image& image, double left, int baseline) const {
    for (const Glyph& glyph : run.glyphs) {
        const GlyphPicture& p = picture(glyph.id);
        if (p.rgba.empty()) continue;
        // Subtracting glyph.y turns "above the baseline" into a row: baseline 30, y 2 and picture
        // top -20 give row 8.
        drawOver(image, p, static_cast<int>(std::lround(left + glyph.x)) + p.left,
                 static_cast<int>(std::lround(baseline - glyph.y)) + p.top);
    }
}

}  // namespace engine
