/*
 * Measures and draws text that may mix scripts, directions and fonts. Both paths go through
 * layoutText, which splits the text at line feeds and has layout turn each line into runs, every
 * run with one font and its shaped glyphs. The font name gives the base font, and characters it
 * cannot show are sent to fallback faces found by m_fallback. Name lookups and opened fonts are
 * cached in the object, failures included. The runs hold plain pointers to the cached fonts, so a
 * layout must not outlive them.
 */
#include "engine/runtime/backends/FreeTypeTextRenderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/runtime/backends/FreeTypeFont.h"
#include "engine/runtime/backends/TextRuns.h"
#include "engine/runtime/backends/UnicodeText.h"

namespace engine {

// Owns its text and glyphs but not its font, which stays in m_fonts.
struct FreeTypeTextRenderer::Run {
    TextRun text;
    FreeTypeFont* font = nullptr;
    FreeTypeFont::Shaped shaped;
};

struct FreeTypeTextRenderer::Line {
    std::vector<Run> runs;
    std::vector<FontFace> faces;  // indexed by TextRun::face
    double width = 0;
    int ascent = 0;  // baseline from the line's top
    int height = 0;  // 0: no font
    int skip = 0;    // from this line's top to the next one's
};

namespace {

// Always yields at least one line, and keeps empty ones: "a\n\nb" gives "a", "" and "b", and a
// final line feed adds an empty last line.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

bool isFontFile(const std::string& name) {
    auto endsWith = [&](const char* suffix) {
        const size_t n = std::strlen(suffix);
        return name.size() >= n && strcasecmp(name.c_str() + name.size() - n, suffix) == 0;
    };
    return endsWith(".ttf") || endsWith(".otf") || endsWith(".ttc");
}

// Rounds to whole pixels and never goes below 1, so a tiny or zero size still opens a font.
int pixelSizeFor(float points) {
    return std::max(1, static_cast<int>(std::lround(points)));
}

}  // namespace

FreeTypeTextRenderer::FreeTypeTextRenderer(const FileUtils* files) : m_lookup(files) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) == 0) {
        m_library = library;
    } else {
        log("FreeTypeTextRenderer: FreeType cannot start");
    }
}

FreeTypeTextRenderer::~FreeTypeTextRenderer() {
    // The fonts must close while the library still exists. Left to the member destructors, they
    // would be released only after FT_Done_FreeType.
    m_fonts.clear();
    if (m_library) FT_Done_FreeType(m_library);
}

const FontFace* FreeTypeTextRenderer::primaryFace(const std::string& fontName) {
    auto it = m_primary.find(fontName);
    if (it == m_primary.end()) {
        std::optional<FontFace> face;
        if (isFontFile(fontName)) {
            // Without a file lookup the name is used as the path itself.
            const std::string file = m_lookup ? m_lookup->fullPathForFilename(fontName) : fontName;
            if (!file.empty()) face = FontFace{file, 0};
        } else {
            face = FontFallback::bestMatch(fontName);
        }
        if (!face) log("FreeTypeTextRenderer: no font found for \"%s\"", fontName.c_str());
        // A miss is stored as well, so a missing font is searched for and logged once per name.
        it = m_primary.emplace(fontName, face).first;
    }
    return it->second ? &*it->second : nullptr;
}

std::string FreeTypeTextRenderer::fontFileFor(const std::string& fontName) {
    const FontFace* face = primaryFace(fontName);
    return face ? face->file : std::string();
}

FreeTypeFont* FreeTypeTextRenderer::font(const FontFace& face, int pixelSize) {
    const std::pair<FontFace, int> key(face, pixelSize);
    auto it = m_fonts.find(key);
    if (it == m_fonts.end()) {
        // A font that fails to open is kept as null, so later calls return null without trying the
        // file again.
        it = m_fonts.emplace(key, FreeTypeFont::open(m_library, face, pixelSize)).first;
    }
    return it->second.get();
}

size_t FreeTypeTextRenderer::openFontCount() const {
    std::vector<FontFace> faces;
    for (const auto& [key, opened] : m_fonts) {
        // Counts a face once however many sizes of it are open, and leaves out failed opens.
        if (opened && std::find(faces.begin(), faces.end(), key.first) == faces.end()) {
            faces.push_back(key.first);
        }
    }
    return faces.size();
}

// Lays out one line. Without a usable base font the line is returned with height 0, which callers
// take as the sign that nothing can be drawn.
FreeTypeTextRenderer::Line FreeTypeTextRenderer::layout(const std::string& text,
                                                        const std::string& fontName,
                                                        int pixelSize) {
    Line line;
    const FontFace* primary = primaryFace(fontName);
    FreeTypeFont* base = primary ? font(*primary, pixelSize) : nullptr;
    if (!base) return line;
    line.faces.push_back(*primary);
    // A file name is not a family fontconfig could sort by, so fallback for a font file starts
    // from the generic sans-serif family.
    const std::string family = isFontFile(fontName) ? "sans-serif" : fontName;
    const std::u32string codepoints = decodeUtf8(text);
    // Worked out from the whole line, so all its characters are looked up with the same language.
    const std::string hanLanguage = hanLanguageFor(codepoints);

    // Returns an index into line.faces, where 0 is the base font, and appends a face the first
    // time it is needed.
    auto faceFor = [&](const std::u32string& chars, size_t i, int previous) {
        const char32_t cp = chars[i];
        const bool emoji = showsAsEmoji(cp, i + 1 < chars.size() ? chars[i + 1] : 0);
        // Emoji pass over the base font even if it has the character, so that an emoji font gets
        // the first chance.
        if (!emoji && base->hasGlyph(cp)) return 0;
        // Spaces and punctuation stay in the font of the characters before them.
        if (!emoji && previous > 0 && scriptTag(cp).empty()) {
            if (FreeTypeFont* before = font(line.faces[size_t(previous)], pixelSize);
                before && before->hasGlyph(cp)) {
                return previous;
            }
        }
        const std::optional<FontFace> found = m_fallback.faceFor(cp, family, hanLanguage, emoji);
        // When no font covers the character it stays with the base font, and missingGlyphs can
        // then report it.
        if (!found) return 0;
        const auto known = std::find(line.faces.begin(), line.faces.end(), *found);
        if (known != line.faces.end()) return static_cast<int>(known - line.faces.begin());
        line.faces.push_back(*found);
        return static_cast<int>(line.faces.size() - 1);
    };

    line.ascent = base->ascent();
    int descent = base->descent();
    for (TextRun& textRun : visualRuns(codepoints, faceFor)) {
        Run run;
        run.font = font(line.faces[size_t(textRun.face)], pixelSize);
        // A fallback face that was found may still fail to open; the base font then draws the run.
        if (!run.font) run.font = base;
        run.text = std::move(textRun);
        run.shaped = run.font->shape(run.text.text, run.text.rightToLeft, run.text.script);
        // Runs share one baseline, so the line grows to the largest ascent and the largest
        // descent, each taken separately.
        line.ascent = std::max(line.ascent, run.font->ascent());
        descent = std::max(descent, run.font->descent());
        line.width += run.shaped.width;
        line.runs.push_back(std::move(run));
    }
    line.height = line.ascent + descent;
    // Keeps the base font's spacing and adds whatever fallback fonts made the line taller. With a
    // base height of 30, a line skip of 36 and a line grown to 36, the next line starts 42 pixels
    // down.
    line.skip = base->lineSkip() + (line.height - base->height());
    return line;
}

std::vector<FreeTypeTextRenderer::Line> FreeTypeTextRenderer::layoutText(
    const std::string& text, const std::string& fontName, int pixelSize) {
    std::vector<Line> lines;
    if (text.empty()) return lines;
    for (const std::string& line : splitLines(text)) {
        lines.push_back(layout(line, fontName, pixelSize));
        // One line without a font drops the whole text, so callers get either all the lines or
        // none.
        if (lines.back().height == 0) return {};  // no font
    }
    return lines;
}

std::vector<FreeTypeTextRenderer::RunInfo> FreeTypeTextRenderer::layoutLine(
    const std::string& text, const std::string& fontName, float pointSize) {
    std::vector<RunInfo> runs;
    const Line line = layout(text, fontName, pixelSizeFor(pointSize));
    for (const Run& run : line.runs) {
        std::string utf8;
        for (char32_t cp : run.text.text) appendUtf8(utf8, cp);
        runs.push_back(
            {utf8, line.faces[size_t(run.text.face)], run.text.rightToLeft, run.text.script});
    }
    return runs;
}

std::u32string FreeTypeTextRenderer::missingGlyphs(const std::string& text,
                                                   const std::string& fontName) {
    std::u32string missing;
    for (const std::string& part : splitLines(text)) {
        // The pixel size does not affect the answer, as hasGlyph only asks the face's character
        // map.
        const Line line = layout(part, fontName, 32);
        if (line.height == 0) return decodeUtf8(text);
        for (const Run& run : line.runs) {
            for (char32_t cp : run.text.text) {
                // A missing character is added each time it occurs, in the order of the runs.
                if (!joinsPrevious(cp) && !run.font->hasGlyph(cp)) missing.push_back(cp);
            }
        }
    }
    return missing;
}

namespace {

// Width (whole pixels) and height of laid-out lines.
template <typename Lines>
std::pair<int, int> extent(const Lines& lines) {
    double width = 0;
    int height = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        width = std::max(width, lines[i].width);
        // The last line counts its own height instead of the distance to a next one: three lines
        // of height 30 and skip 36 make 36 + 36 + 30 = 102.
        height += i + 1 < lines.size() ? lines[i].skip : lines[i].height;
    }
    return {static_cast<int>(std::ceil(width)), height};
}

}  // namespace

Size FreeTypeTextRenderer::measureText(const std::string& text, const std::string& fontName,
                                       float pointSize) {
    // Measures at one pixel per point, so the result is in points.
    const std::vector<Line> lines = layoutText(text, fontName, pixelSizeFor(pointSize));
    if (lines.empty()) return {};
    const auto [width, height] = extent(lines);
    return {static_cast<float>(width), static_cast<float>(height)};
}

std::optional<Image> FreeTypeTextRenderer::rasterizeText(const std::string& text,
                                                         const std::string& fontName,
                                                         float pointSize, float pixelsPerPoint) {
    // Scales before rounding: 12.4 points at 2 pixels per point give 24.8 and so a 25 pixel font,
    // where rounding first would give 24.
    const std::vector<Line> lines =
        layoutText(text, fontName, pixelSizeFor(pointSize * pixelsPerPoint));
    const auto [width, height] = extent(lines);
    // Covers empty text and a missing font, which have no lines, and also text of nothing but line
    // feeds, which has height but no width.
    if (width <= 0 || height <= 0) return std::nullopt;
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    int top = 0;
    for (const Line& line : lines) {
        double left = 0;
        for (const Run& run : line.runs) {
            run.font->draw(run.shaped, image, left, top + line.ascent);
            // The run's exact width is added and rounding is left to draw, so fractions of a pixel
            // do not pile up along the line.
            left += run.shaped.width;
        }
        top += line.skip;
    }
    return image;
}

}  // namespace engine
