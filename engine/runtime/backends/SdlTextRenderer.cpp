/*
 * Turns text into a size or an RGBA image. Both public text calls take the same path: the font
 * name becomes a file, the file an open font at a whole pixel size, and the text a list of lines
 * stacked by the font's line skip. Two maps remember the outcome of each step, failures included,
 * so a bad name costs one lookup and one log line. The SDL_ttf start in the constructor gates the
 * opening of fonts, and a null font is how failure reaches the callers.
 */
#include "engine/runtime/backends/SdlTextRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

namespace engine {

namespace {

// Yields at least one entry and keeps empty ones, since blank lines still take up height: "a\n\nb"
// gives "a", "", "b", and "a\n" gives "a", "".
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

// The name is parsed as a fontconfig pattern, then filled in by the configuration's rules and the
// defaults, which FcFontMatch expects to have been applied. The match is the nearest font, so an
// unknown family usually still gives a file.
std::string fontconfigMatch(const std::string& family) {
    if (!FcInit()) return {};
    std::string file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!pattern) return {};
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* path = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
        // The path belongs to the match, so it is copied before the pattern is destroyed.
        file = reinterpret_cast<const char*>(path);
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return file;
}

// Rounds to the nearest whole size, at least 1: 12.5 gives 13 and 0.3 gives 1.
int pixelSizeFor(float points) {
    return std::max(1, static_cast<int>(std::lround(points)));
}

}  // namespace

SdlTextRenderer::SdlTextRenderer(const FileUtils* files) : m_lookup(files) {
    m_ready = TTF_Init() == 0;
    if (!m_ready) log("SdlTextRenderer: SDL_ttf cannot start: %s", TTF_GetError());
}

SdlTextRenderer::~SdlTextRenderer() {
    // Fonts must be closed while SDL_ttf is still running, so this comes before TTF_Quit. Failed
    // opens are stored as null and skipped.
    for (auto& [key, font] : m_fonts) {
        if (font) TTF_CloseFont(font);
    }
    if (m_ready) TTF_Quit();
}

std::string SdlTextRenderer::fontFileFor(const std::string& fontName) {
    if (auto it = m_files.find(fontName); it != m_files.end()) return it->second;
    std::string file;
    if (isFontFile(fontName)) {
        file = m_lookup ? m_lookup->fullPathForFilename(fontName) : fontName;
    } else {
        file = fontconfigMatch(fontName);
    }
    if (file.empty()) log("SdlTextRenderer: no font found for \"%s\"", fontName.c_str());
    m_files[fontName] = file;
    return file;
}

_TTF_Font* SdlTextRenderer::font(const std::string& fontName, int pixelSize) {
    if (!m_ready) return nullptr;
    const std::pair<std::string, int> key(fontName, pixelSize);
    if (auto it = m_fonts.find(key); it != m_fonts.end()) return it->second;
    const std::string file = fontFileFor(fontName);
    TTF_Font* opened = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), pixelSize);
    if (!file.empty() && !opened) {
        log("SdlTextRenderer: cannot open \"%s\": %s", file.c_str(), TTF_GetError());
    }
    // A null is stored too, so a file that failed to open is not tried again at this size.
    m_fonts[key] = opened;
    return opened;
}

Size SdlTextRenderer::measureText(const std::string& text, const std::string& fontName,
                                  float pointSize) {
    TTF_Font* f = text.empty() ? nullptr : font(fontName, pixelSizeFor(pointSize));
    if (!f) return {};
    const std::vector<std::string> lines = splitLines(text);
    int width = 0;
    for (const std::string& line : lines) {
        int w = 0, h = 0;
        if (!line.empty() && TTF_SizeUTF8(f, line.c_str(), &w, &h) == 0) width = std::max(width, w);
    }
    // The last line takes the full font height and each one before it a line skip: with height 20
    // and skip 22, three lines take 20 + 2 * 22 = 64.
    const int height = TTF_FontHeight(f) + static_cast<int>(lines.size() - 1) * TTF_FontLineSkip(f);
    return {static_cast<float>(width), static_cast<float>(height)};
}

std::optional<Image> SdlTextRenderer::rasterizeText(const std::string& text,
                                                    const std::string& fontName, float pointSize,
                                                    float pixelsPerPoint) {
    // The scale goes into the font size, so glyphs are rendered at output resolution rather than
    // enlarged: 12 points at 2 pixels per point opens size 24.
    TTF_Font* f = text.empty() ? nullptr : font(fontName, pixelSizeFor(pointSize * pixelsPerPoint));
    if (!f) return std::nullopt;
    const std::vector<std::string> lines = splitLines(text);
    std::vector<SDL_Surface*> rendered;
    int width = 0;
    for (const std::string& line : lines) {
        SDL_Surface* surface = nullptr;
        if (!line.empty()) {
            SDL_Surface* glyphs = TTF_RenderUTF8_Blended(f, line.c_str(), {255, 255, 255, 255});
            if (glyphs) {
                // RGBA32 means the bytes R, G, B, A in memory on either endianness, the layout of
                // the image, so rows can be copied unchanged.
                surface = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_RGBA32, 0);
                SDL_FreeSurface(glyphs);
            }
        }
        if (surface) width = std::max(width, surface->w);
        // Empty or failed lines are kept as null so that an index here remains the line number
        // that sets its top.
        rendered.push_back(surface);
    }
    const int lineSkip = TTF_FontLineSkip(f);
    const int height = TTF_FontHeight(f) + static_cast<int>(lines.size() - 1) * lineSkip;
    std::optional<Image> image;
    // Text whose lines are all blank has no width and gives no image, though measureText still
    // reports its height.
    if (width > 0 && height > 0) {
        image.emplace();
        image->width = width;
        image->height = height;
        image->rgba.assign(static_cast<size_t>(width) * height * 4, 0);
        for (size_t i = 0; i < rendered.size(); ++i) {
            SDL_Surface* s = rendered[i];
            if (!s) continue;
            const int top = static_cast<int>(i) * lineSkip;
            // Keeps a surface taller than the space left from writing past the image: at height 64
            // and skip 22, the third line starts at 44 and has 20 rows.
            const int rows = std::min(s->h, height - top);
            for (int y = 0; y < rows; ++y) {
                // Source rows step by the pitch, which may include padding, and destination rows
                // by the image width. Pixels right of a shorter line stay transparent.
                std::memcpy(image->rgba.data() + (size_t(top + y) * width) * 4,
                            static_cast<const unsigned char*>(s->pixels) + size_t(y) * s->pitch,
                            size_t(s->w) * 4);
            }
        }
    }
    for (SDL_Surface* s : rendered) {
        if (s) SDL_FreeSurface(s);
    }
    return image;
}

}  // namespace engine
