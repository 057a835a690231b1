/*
 * Turns the raw bytes of an XML document into UTF-8 and replaces the characters XML does not
 * allow. Encoding comes first: utf8Of judges it from the leading bytes or the XML declaration and
 * transcodes only when it must. XmlTextRepair then walks that UTF-8 text in pieces, keeping its
 * position, the section it is in and whether it replaced anything between calls of copy(). The
 * final check runs the same walk into a scratch buffer and keeps only the last of these.
 */
#include "engine/io/XmlText.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/io/Utf8Repair.h"

namespace engine {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Does not check its argument, so callers filter first. U+00E9 takes the two-byte branch: 0xC0 | 3
// gives C3, 0x80 | 0x29 gives A9.
void appendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Wider than isXmlCharacter: control characters and U+FFFE pass here and are left for
// XmlTextRepair to replace.
bool isCodePoint(uint32_t code) {
    return code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

// A character XML 1.0 allows in a document: tab, line feed, carriage return, and everything from
// U+0020 on but surrogates, U+FFFE and U+FFFF.
bool isXmlCharacter(uint32_t code) {
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// --- Input encodings ---------------------------------------------------------------------

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// True when the XML declaration at the start of `text` names Latin-1.
bool declaresLatin1(std::string_view text) {
    if (!startsWith(text, "<?xml")) return false;
    // Without a "?>", find gives npos and the whole text is searched.
    const std::string_view declaration = text.substr(0, text.find("?>"));
    const size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) return false;
    // Searching from "encoding" on skips the quotes around the version. The value must close with
    // the same quote character that opened it.
    size_t i = declaration.find_first_of("\"'", at);
    if (i == std::string_view::npos) return false;
    const size_t close = declaration.find(declaration[i], i + 1);
    if (close == std::string_view::npos) return false;
    const std::string_view name = declaration.substr(i + 1, close - i - 1);
    for (std::string_view latin1 : {"ISO-8859-1", "ISO8859-1", "ISO_8859-1", "latin1", "latin-1",
                                    "l1", "IBM819", "CP819", "csISOLatin1"}) {
        if (equalsIgnoringCase(name, latin1)) return true;
    }
    return false;
}

// UTF-16 or UTF-32 code units to UTF-8; broken surrogates become U+FFFD.
std::string wideToUtf8(std::string_view bytes, int unitSize, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size() / static_cast<size_t>(unitSize) * 3 / 2 + 16);
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    // Bytes left over after the last full unit are dropped: 5 bytes of UTF-16 are 2 units.
    const size_t units = bytes.size() / static_cast<size_t>(unitSize);
    auto unit = [&](size_t i) -> uint32_t {
        const uint8_t* u = b + i * static_cast<size_t>(unitSize);
        if (unitSize == 2) return bigEndian ? (u[0] << 8 | u[1]) : (u[1] << 8 | u[0]);
        // The top byte is widened before the shift, since as an int it could be shifted into the
        // sign bit.
        return bigEndian ? (uint32_t{u[0]} << 24 | u[1] << 16 | u[2] << 8 | u[3])
                         : (uint32_t{u[3]} << 24 | u[2] << 16 | u[1] << 8 | u[0]);
    };
    for (size_t i = 0; i < units; ++i) {
        uint32_t code = unit(i);
        if (unitSize == 2 && code >= 0xD800 && code <= 0xDBFF && i + 1 < units) {
            const uint32_t low = unit(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The extra step of i
                // consumes the low half.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        // A surrogate without its partner is still in the surrogate range here, so it is replaced
        // alone and the unit after it is read on its own.
        if (code == 0 || !isCodePoint(code)) code = 0xFFFD;
        appendUtf8(out, code);
    }
    return out;
}

std::string latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    // Latin-1 byte values are the code points. Without the cast, a negative char would become a
    // huge code.
    for (char c : bytes) appendUtf8(out, static_cast<unsigned char>(c));
    return out;
}

// The document as UTF-8: a view of `bytes` when it already is (the usual case), else the
// transcoded text kept in `storage`.
std::string_view utf8Of(std::string_view bytes, std::string& storage) {
    // 0x100 equals no byte, so input too short for a pattern simply fails to match it.
    auto at = [&](size_t i) { return i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : 0x100; };
    if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) return bytes.substr(3);
    // Must come before the UTF-16 test, because FF FE is also the start of this mark.
    if (at(0) == 0xFF && at(1) == 0xFE && at(2) == 0 && at(3) == 0) {
        return storage = wideToUtf8(bytes.substr(4), 4, false);
    }
    if (at(0) == 0 && at(1) == 0 && at(2) == 0xFE && at(3) == 0xFF) {
        return storage = wideToUtf8(bytes.substr(4), 4, true);
    }
    if (at(0) == 0xFF && at(1) == 0xFE) return storage = wideToUtf8(bytes.substr(2), 2, false);
    if (at(0) == 0xFE && at(1) == 0xFF) return storage = wideToUtf8(bytes.substr(2), 2, true);
    // No byte-order mark: the first '<' tells the width.
    if (at(0) == '<' && at(1) == 0 && at(2) == 0 && at(3) == 0) {
        return storage = wideToUtf8(bytes, 4, false);
    }
    if (at(0) == 0 && at(1) == 0 && at(2) == 0 && at(3) == '<') {
        return storage = wideToUtf8(bytes, 4, true);
    }
    // The third byte is not tested: it is the second character's low byte, as in 3C 00 3F 00 for
    // "<?".
    if (at(0) == '<' && at(1) == 0 && at(3) == 0) return storage = wideToUtf8(bytes, 2, false);
    if (at(0) == 0 && at(1) == '<' && at(2) == 0) return storage = wideToUtf8(bytes, 2, true);
    if (declaresLatin1(bytes)) return storage = latin1ToUtf8(bytes);
    // Everything else is taken for UTF-8 unchecked; malformed bytes are left to XmlTextRepair.
    return bytes;
}

// Bytes the repair looks at closely: '&' and '<' (references, and the sections in which
// references are text), the first bytes of those sections' ends, control characters but tab,
// line feed and carriage return, and every byte from 0x80 on.
constexpr std::array<bool, 256> kLookCloser = [] {
    std::array<bool, 256> closer{};
    closer['&'] = closer['<'] = closer[']'] = closer['-'] = closer['?'] = true;
    for (int c = 0; c < 0x20; ++c) closer[c] = c != '\t' && c != '\n' && c != '\r';
    for (int c = 0x80; c < 0x100; ++c) closer[c] = true;
    return closer;
}();

// Where references are not read: from an opening to its end.
struct Section {
    std::string_view open;
    std::string_view end;
};
constexpr std::array<Section, 3> kSections = {
    {{"<![CDATA[", "]]>"}, {"<!--", "-->"}, {"<?", "?>"}}};

// `at` must not be past the end, or substr throws. A token cut off by the end of the text does not
// match.
bool startsAt(std::string_view text, size_t at, std::string_view token) {
    return text.substr(at, token.size()) == token;
}

int digitValue(char c, bool hex) {
    if (c >= '0' && c <= '9') return c - '0';
    if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// The result points into `bytes` or `storage`, so both must stay alive and unchanged while it is
// used.
std::string_view xmlTextAsUtf8(std::string_view bytes, std::string& storage) {
    return utf8Of(bytes, storage);
}

// At '&': a character reference in its one form, U+FFFD for one to a character XML does not
// allow, or the '&' alone for anything else (the parser judges it).
size_t XmlTextRepair::copyReference(char* out, size_t& written) {
    const std::string_view text = m_text;
    size_t j = m_at + 1;
    if (j < text.size() && text[j] == '#') {
        ++j;
        // Only a lower-case x counts: "&#X41;" yields no digits, and its '&' is copied as it
        // stands.
        const bool hex = j < text.size() && text[j] == 'x';
        if (hex) ++j;
        const size_t digits = j;
        uint32_t code = 0;
        for (int digit; j < text.size() && (digit = digitValue(text[j], hex)) >= 0; ++j) {
            // Capped one past the last code point, so a long run of digits cannot wrap around to
            // an allowed character. The largest step, 0x110000 * 16 + 15, still fits 32 bits.
            code =
                std::min<uint32_t>(code * (hex ? 16 : 10) + static_cast<uint32_t>(digit), 0x110000);
        }
        if (j > digits && j < text.size() && text[j] == ';') {
            if (isXmlCharacter(code)) {
                // "&#65;" becomes "&#x41;", so output can be longer than input. The longest form,
                // "&#x10FFFF;", is 10 characters plus a terminator, within the 16 bytes copy()
                // keeps free; the terminator is not counted and the next write covers it.
                written += static_cast<size_t>(std::snprintf(out + written, 16, "&#x%X;", code));
            } else {
                std::memcpy(out + written, kReplacement.data(), kReplacement.size());
                written += kReplacement.size();
                // Set only for a real replacement; rewriting a reference in the one form does not
                // count.
                m_replaced = true;
            }
            return j + 1;
        }
    }
    out[written++] = '&';
    // Only the '&' is consumed, so what follows goes through copy()'s own checks.
    return m_at + 1;
}

// Resumes where the last call stopped, even inside a section. With less than 16 bytes of room it
// writes nothing and does not advance, so a loop waiting for done() would never end.
size_t XmlTextRepair::copy(char* out, size_t room) {
    const std::string_view text = m_text;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    size_t written = 0;
    // Every step writes at most 16 bytes.
    while (m_at < text.size() && written + 16 <= room) {
        const uint8_t b = bytes[m_at];
        if (!kLookCloser[b]) {
            out[written++] = static_cast<char>(b);
            ++m_at;
            continue;
        }
        // Only the marked ASCII punctuation gets here: '&', '<', ']', '-' and '?'.
        if (b < 0x80 && b >= 0x20) {
            if (!m_sectionEnd.empty()) {
                // Inside a section, up to its end.
                if (startsAt(text, m_at, m_sectionEnd)) {
                    std::memcpy(out + written, m_sectionEnd.data(), m_sectionEnd.size());
                    written += m_sectionEnd.size();
                    m_at += m_sectionEnd.size();
                    // An empty m_sectionEnd means references are read again.
                    m_sectionEnd = {};
                    continue;
                }
            } else if (b == '&') {
                m_at = copyReference(out, written);
                continue;
            } else if (b == '<') {
                for (const Section& section : kSections) {
                    if (startsAt(text, m_at, section.open)) {
                        m_sectionEnd = section.end;
                        // The opening is consumed whole so that its own characters cannot count
                        // towards the end: in "<!-->" the "-->" overlaps the opening and does not
                        // close the comment.
                        std::memcpy(out + written, section.open.data(), section.open.size());
                        written += section.open.size();
                        m_at += section.open.size();
                        break;
                    }
                }
                // Set by the loop above when an opening was copied; otherwise this is an ordinary
                // '<', written below.
                if (!m_sectionEnd.empty()) continue;
            }
            out[written++] = static_cast<char>(b);
            ++m_at;
            continue;
        }
        // A byte below 0x80 is a control character by now, and length 0 sends it to the
        // replacement as it does a malformed byte.
        int length = b < 0x80 ? 0 : utf8SequenceLength(text.substr(m_at));
        // U+FFFE is EF BF BE and U+FFFF is EF BF BF. Testing the length first keeps the two reads
        // ahead inside the text.
        const bool nonCharacter =
            length == 3 && b == 0xEF && bytes[m_at + 1] == 0xBF && bytes[m_at + 2] >= 0xBE;
        if (length == 0 || nonCharacter) {
            std::memcpy(out + written, kReplacement.data(), kReplacement.size());
            written += kReplacement.size();
            m_replaced = true;
            // After a bad byte only that byte is skipped, so a good character right behind it
            // survives.
            m_at += length == 0 ? 1 : 3;
            continue;
        }
        std::memcpy(out + written, text.data() + m_at, static_cast<size_t>(length));
        written += static_cast<size_t>(length);
        m_at += static_cast<size_t>(length);
    }
    return written;
}

// Walks the whole text even when the first character is already replaced, and throws the output
// away.
bool holdsNonXmlCharacters(std::string_view text) {
    XmlTextRepair repair(text);
    std::array<char, 16384> scratch;
    while (!repair.done()) repair.copy(scratch.data(), scratch.size());
    return repair.replacedAny();
}

}  // namespace engine
