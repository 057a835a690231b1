/*
 * Asks fontconfig which font file draws a family or a single character. A request becomes a
 * pattern, the pattern gives either one best match or a sorted list of fonts, and faceOf reads the
 * file and face index out of the chosen font. The lists are kept per family, language and emoji
 * flag, and the answers per character on top of that, so fontconfig sorts once for each key. The
 * lists belong to the object and are freed in its destructor.
 */
#include "engine/runtime/backends/FontFallback.h"

#include <fontconfig/fontconfig.h>

namespace engine {

namespace {

// The caller owns the returned pattern and must destroy it; null means fontconfig did not start or
// the name did not parse.
FcPattern* patternFor(const std::string& family, const std::string& language) {
    if (!FcInit()) return nullptr;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!pattern) return nullptr;
    if (!language.empty()) {
        FcLangSet* languages = FcLangSetCreate();
        FcLangSetAdd(languages, reinterpret_cast<const FcChar8*>(language.c_str()));
        FcPatternAddLangSet(pattern, FC_LANG, languages);
        FcLangSetDestroy(languages);
    }
    // Matching expects the configuration's substitutions first and then the defaults for whatever
    // is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

std::optional<FontFace> faceOf(FcPattern* font) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) return std::nullopt;
    int index = 0;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    // The file name belongs to the pattern, so it is copied into the FontFace here, before a
    // caller destroys the pattern.
    return FontFace{reinterpret_cast<const char*>(file), index};
}

}  // namespace

FontFallback::~FontFallback() {
    for (auto& [key, fonts] : m_chains) {
        if (fonts) FcFontSetDestroy(fonts);
    }
}

std::optional<FontFace> FontFallback::bestMatch(const std::string& family) {
    FcPattern* pattern = patternFor(family, "");
    if (!pattern) return std::nullopt;
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::optional<FontFace> face = match ? faceOf(match) : std::nullopt;
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return face;
}

_FcFontSet* FontFallback::chain(const ChainKey& key) {
    if (auto it = m_chains.find(key); it != m_chains.end()) return it->second;
    const auto& [family, language, emoji] = key;
    FcFontSet* fonts = nullptr;
    // "emoji" is fontconfig's generic family of emoji fonts, colour ones first.
    if (FcPattern* pattern = patternFor(emoji ? "emoji" : family, language)) {
        FcResult result = FcResultNoMatch;
        // FcTrue trims the list: fonts that add no characters to those before them are left out.
        fonts = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
        FcPatternDestroy(pattern);
    }
    // A null list is stored too, so a failed request is not repeated; the destructor skips it.
    m_chains[key] = fonts;
    return fonts;
}

std::optional<FontFace> FontFallback::faceFor(char32_t codepoint, const std::string& family,
                                              const std::string& language, bool emoji) {
    const ChainKey key(family, language, emoji);
    const auto foundKey = std::make_tuple(key, codepoint);
    if (auto it = m_found.find(foundKey); it != m_found.end()) return it->second;
    std::optional<FontFace> face;
    if (FcFontSet* fonts = chain(key)) {
        for (int i = 0; i < fonts->nfont && !face; ++i) {
            FcCharSet* covered = nullptr;
            if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &covered) == FcResultMatch &&
                FcCharSetHasChar(covered, codepoint)) {
                face = faceOf(fonts->fonts[i]);
            }
        }
    }
    // With no emoji font for the character, the ordinary chain is tried. The recursion goes one
    // level deep, as emoji is then false.
    if (!face && emoji) face = faceFor(codepoint, family, language, false);
    // A character without a font is remembered as nullopt, which saves walking the whole list
    // again.
    m_found[foundKey] = face;
    return face;
}

}  // namespace engine
