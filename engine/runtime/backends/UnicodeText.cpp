/*
 * Converts between UTF-8 and code points and classifies characters for text layout. Decoding
 * relies on utf8SequenceLength to accept a sequence before its bits are unpacked. The classifiers
 * combine fixed code point ranges with HarfBuzz's default Unicode tables, and keep no state
 * between calls.
 */
#include "engine/runtime/backends/UnicodeText.h"

#include <hb.h>

#include "engine/io/Utf8Repair.h"

namespace engine {

std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const int length = utf8SequenceLength(text.substr(i));
        // Skips a single byte, so decoding picks up again at the next well-formed sequence and a
        // bad byte costs no valid text after it.
        if (length == 0) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        const auto byte = [&](int k) { return static_cast<unsigned char>(text[i + k]); };
        char32_t cp = 0;
        switch (length) {
            case 1:
                cp = byte(0);
                break;
            case 2:
                cp = (byte(0) & 0x1Fu) << 6 | (byte(1) & 0x3Fu);
                break;
            case 3:
                // Bytes E2 82 AC give 0x2000 | 0x80 | 0x2C, which is U+20AC.
                cp = (byte(0) & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
                break;
            default:
                cp = (byte(0) & 0x07u) << 18 | (byte(1) & 0x3Fu) << 12 | (byte(2) & 0x3Fu) << 6 |
                     (byte(3) & 0x3Fu);
        }
        out.push_back(cp);
        i += static_cast<size_t>(length);
    }
    return out;
}

// The lead byte holds the bits left over after six go to each continuation byte. U+00E9 takes the
// second branch: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string scriptTag(char32_t cp) {
    const hb_script_t script = hb_unicode_script(hb_unicode_funcs_get_default(), cp);
    // An empty tag lets visualRuns keep such a character in the run around it instead of splitting
    // there.
    if (script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED ||
        script == HB_SCRIPT_UNKNOWN) {
        return {};
    }
    // hb_tag_to_string writes four characters and no terminator; the zeroed fifth ends the string.
    char tag[5] = {};
    hb_tag_to_string(hb_script_to_iso15924_tag(script), tag);
    return tag;
}

bool joinsPrevious(char32_t cp) {
    if (cp == 0x200C || cp == 0x200D || cp == 0x20E3) return true;  // joiners, keycap
    if ((cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF)) return true;
    // Unicode classes skin tones as modifier symbols and tags as format characters, so the mark
    // categories tested below would miss both ranges.
    if (cp >= 0x1F3FB && cp <= 0x1F3FF) return true;  // skin tones
    if (cp >= 0xE0020 && cp <= 0xE007F) return true;  // tags (flag sequences)
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), cp)) {
        case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
            return true;
        default:
            return false;
    }
}

// Tests run from the most specific to the most general: an explicit selector in `next` overrides
// the character's own default, so U+2764 is an emoji before U+FE0F and, being absent from the
// table, text without it.
bool showsAsEmoji(char32_t cp, char32_t next) {
    if (next == 0xFE0F) return true;
    if (next == 0xFE0E) return false;
    if (cp >= 0x1F1E6 && cp <= 0x1F1FF) return true;  // regional indicators (flags)
    if (cp >= 0x1F300 && cp <= 0x1FAFF) {
        // The pictograph blocks; their letter-like symbols (category other than So) stay text.
        return hb_unicode_general_category(hb_unicode_funcs_get_default(), cp) ==
               HB_UNICODE_GENERAL_CATEGORY_OTHER_SYMBOL;
    }
    // In the tile and card blocks just two characters default to emoji: the red dragon tile and
    // the joker.
    if (cp >= 0x1F000 && cp <= 0x1F0FF) return cp == 0x1F004 || cp == 0x1F0CF;
    // Characters below the pictograph blocks that show as emoji without a selector.
    static constexpr char32_t kBmpEmoji[] = {
        0x231A, 0x231B, 0x23E9, 0x23EA, 0x23EB, 0x23EC, 0x23F0, 0x23F3, 0x25FD, 0x25FE,
        0x2614, 0x2615, 0x2648, 0x2649, 0x264A, 0x264B, 0x264C, 0x264D, 0x264E, 0x264F,
        0x2650, 0x2651, 0x2652, 0x2653, 0x267F, 0x2693, 0x26A1, 0x26AA, 0x26AB, 0x26BD,
        0x26BE, 0x26C4, 0x26C5, 0x26CE, 0x26D4, 0x26EA, 0x26F2, 0x26F3, 0x26F5, 0x26FA,
        0x26FD, 0x2705, 0x270A, 0x270B, 0x2728, 0x274C, 0x274E, 0x2753, 0x2754, 0x2755,
        0x2757, 0x2795, 0x2796, 0x2797, 0x27B0, 0x27BF, 0x2B1B, 0x2B1C, 0x2B50, 0x2B55};
    for (char32_t e : kBmpEmoji) {
        if (e == cp) return true;
    }
    return false;
}

// Kana decides at once, while Hangul is merely remembered until the end, so a text with both gives
// "ja" whichever comes first.
std::string hanLanguageFor(std::u32string_view text) {
    bool hangul = false;
    for (char32_t cp : text) {
        if ((cp >= 0x3040 && cp <= 0x30FF) || (cp >= 0x31F0 && cp <= 0x31FF)) return "ja";
        if ((cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0x1100 && cp <= 0x11FF) ||
            (cp >= 0x3130 && cp <= 0x318F)) {
            hangul = true;
        }
    }
    return hangul ? "ko" : "";
}

}  // namespace engine
