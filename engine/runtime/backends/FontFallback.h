#pragma once

#include <map>
#include <optional>
#include <string>
#include <tuple>

// Which installed font draws a character that a label's own font lacks, asked of fontconfig. For
// a family, fontconfig's sorted list of fonts (each with the characters it covers) is built on
// the first character that needs it and kept; a font file is named only when a character needs
// it, so fallback fonts are opened lazily by the caller. Main thread only.

struct _FcFontSet;

namespace engine {

// One face of a font file (a collection such as a .ttc holds several).
struct FontFace {
    std::string file;
    int index = 0;
    // Spelled out: not every standard library's std::string has a three-way comparison.
    bool operator==(const FontFace& other) const {
        return file == other.file && index == other.index;
    }
    bool operator<(const FontFace& other) const {
        return std::tie(file, index) < std::tie(other.file, other.index);
    }
};

class FontFallback {
  public:
    FontFallback() = default;
    ~FontFallback();
    FontFallback(const FontFallback&) = delete;
    FontFallback& operator=(const FontFallback&) = delete;

    // The best face for `family` (a fontconfig name such as "Arial"); nullopt when none matches.
    static std::optional<FontFace> bestMatch(const std::string& family);

    // The first face in fontconfig's order for `family` that covers `codepoint`, with the glyph
    // forms of `language` ("ja", "ko", ... or "" for the user's locale); with `emoji`, colour
    // emoji fonts come first. Nullopt when no installed font covers it.
    std::optional<FontFace> faceFor(char32_t codepoint, const std::string& family,
                                    const std::string& language, bool emoji);

  private:
    using ChainKey = std::tuple<std::string, std::string, bool>;  // family, language, emoji
    _FcFontSet* chain(const ChainKey& key);

    std::map<ChainKey, _FcFontSet*> m_chains;
    std::map<std::tuple<ChainKey, char32_t>, std::optional<FontFace>> m_found;
};

}  // namespace engine
