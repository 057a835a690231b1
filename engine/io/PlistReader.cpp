#include "engine/io/PlistReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "engine/base/Array.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/io/Utf8Repair.h"

namespace engine {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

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

bool isCodePoint(uint32_t code) {
    return code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

// A character XML 1.0 allows in a document: tab, line feed, carriage return, and everything from
// U+0020 on but surrogates, U+FFFE and U+FFFF.
bool isXmlCharacter(uint32_t code) {
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// True when the bytes at `p` (with `left` bytes readable) are U+FFFE or U+FFFF.
bool isNonCharacter(const char* p, size_t left) {
    return left >= 3 && static_cast<uint8_t>(p[0]) == 0xEF && static_cast<uint8_t>(p[1]) == 0xBF &&
           static_cast<uint8_t>(p[2]) >= 0xBE;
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
    const std::string_view declaration = text.substr(0, text.find("?>"));
    const size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) return false;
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
    const size_t units = bytes.size() / static_cast<size_t>(unitSize);
    auto unit = [&](size_t i) -> uint32_t {
        const uint8_t* u = b + i * static_cast<size_t>(unitSize);
        if (unitSize == 2) return bigEndian ? (u[0] << 8 | u[1]) : (u[1] << 8 | u[0]);
        return bigEndian ? (uint32_t{u[0]} << 24 | u[1] << 16 | u[2] << 8 | u[3])
                         : (uint32_t{u[3]} << 24 | u[2] << 16 | u[1] << 8 | u[0]);
    };
    for (size_t i = 0; i < units; ++i) {
        uint32_t code = unit(i);
        if (unitSize == 2 && code >= 0xD800 && code <= 0xDBFF && i + 1 < units) {
            const uint32_t low = unit(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (code == 0 || !isCodePoint(code)) code = 0xFFFD;
        appendUtf8(out, code);
    }
    return out;
}

std::string latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) appendUtf8(out, static_cast<unsigned char>(c));
    return out;
}

// The document as UTF-8: a view of `bytes` when it already is (the usual case), else the
// transcoded text kept in `storage`.
std::string_view asUtf8(std::string_view bytes, std::string& storage) {
    auto at = [&](size_t i) { return i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : 0x100; };
    if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) return bytes.substr(3);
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
    if (at(0) == '<' && at(1) == 0 && at(3) == 0) return storage = wideToUtf8(bytes, 2, false);
    if (at(0) == 0 && at(1) == '<' && at(2) == 0) return storage = wideToUtf8(bytes, 2, true);
    if (declaresLatin1(bytes)) return storage = latin1ToUtf8(bytes);
    return bytes;
}

// --- Values ------------------------------------------------------------------------------

// Short texts repeat a lot in real files (pad numbers, volumes, "true", ""): one String per
// distinct short text and slot is shared by every value of one read. Strings never change, so
// sharing cannot be seen.
class StringPool {
  public:
    RefPtr<Ref> get(std::string_view text) {
        if (text.size() > kMaxPooled) return RefPtr<Ref>::adopt(new String(std::string(text)));
        // The text itself, zero-padded, is the lookup key: no hashing of bytes one by one.
        uint64_t word = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            word |= uint64_t{static_cast<uint8_t>(text[i])} << (8 * i);
        }
        const uint64_t key = word ^ (uint64_t{text.size()} << 59);
        const uint64_t hash = (key * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits);
        Slot& slot = m_slots[hash];
        if (!slot.value || slot.key != key || slot.size != text.size()) {
            slot.value = RefPtr<String>::adopt(new String(std::string(text)));
            slot.key = key;
            slot.size = static_cast<uint8_t>(text.size());
        }
        return RefPtr<Ref>(slot.value.get());
    }

  private:
    static constexpr size_t kMaxPooled = 8;  // texts that fit one 64-bit word
    static constexpr int kSlotBits = 10;
    struct Slot {
        uint64_t key = 0;
        uint8_t size = 0;
        RefPtr<String> value;
    };
    std::array<Slot, size_t{1} << kSlotBits> m_slots;
};

// --- The parser --------------------------------------------------------------------------

enum class Tag { other, plist, dict, array, key, string, integer, real, date, data, yes, no };

Tag classify(std::string_view name) {
    auto is = [&](const char* word, size_t length) {
        return name.size() == length && std::memcmp(name.data(), word, length) == 0;
    };
    switch (name.size()) {
        case 3:
            if (is("key", 3)) return Tag::key;
            break;
        case 4:
            if (is("dict", 4)) return Tag::dict;
            if (is("real", 4)) return Tag::real;
            if (is("date", 4)) return Tag::date;
            if (is("data", 4)) return Tag::data;
            if (is("true", 4)) return Tag::yes;
            break;
        case 5:
            if (is("array", 5)) return Tag::array;
            if (is("plist", 5)) return Tag::plist;
            if (is("false", 5)) return Tag::no;
            break;
        case 6:
            if (is("string", 6)) return Tag::string;
            break;
        case 7:
            if (is("integer", 7)) return Tag::integer;
            break;
        default:
            break;
    }
    return Tag::other;
}

// Bytes that end a run of plain text: markup, references, carriage returns, and the starts of
// characters that XML does not allow (control characters, U+FFFE and U+FFFF), which become
// U+FFFD, so that what is read can always be written back as it was read.
constexpr std::array<bool, 256> kTextStops = [] {
    std::array<bool, 256> stops{};
    stops['<'] = stops['&'] = stops['\r'] = true;
    for (int c = 0; c < 0x20; ++c) stops[c] = c != '\t' && c != '\n';
    stops[0xEF] = true;
    return stops;
}();

// Bytes that end a name.
constexpr std::array<bool, 256> kNameStops = [] {
    std::array<bool, 256> stops{};
    for (unsigned char c : std::string_view(" \t\n\r/><=\"'&")) stops[c] = true;
    return stops;
}();

// One open container. Its finished children wait in the parser's shared scratch vectors from
// `start` on, and become the container's own storage, in one block, when it ends. A key is
// stored in the scratch as soon as it is read, with no value until its value element ends.
struct Frame {
    bool isDictionary = false;
    size_t start = 0;
};

class Parser {
  public:
    Parser(std::string_view text, Dictionary& root)
        : m_p(text.data()), m_end(text.data() + text.size()), m_root(root) {
        m_repair = !isValidUtf8(text);
        // Room for the entries of a document made of small dictionaries (a recording's entry
        // takes about 170 bytes), so the scratch seldom has to move: at most a third of the
        // input's size.
        m_entries.reserve(text.size() / 128);
    }

    bool parseDocument();
    // Ends every open container at the point reached, keeping what was whole.
    void closeEverything() {
        while (!m_stack.empty()) {
            // A key whose value never ended goes, with the value's own open containers.
            if (m_stack.back().isDictionary && m_haveKey) m_entries.pop_back();
            m_haveKey = false;
            closeTop();
        }
    }

  private:
    size_t left() const { return static_cast<size_t>(m_end - m_p); }
    template <size_t N>
    bool at(const char (&token)[N]) const {
        return left() >= N - 1 && std::memcmp(m_p, token, N - 1) == 0;
    }
    void skipSpace() {
        while (m_p < m_end && isSpace(*m_p)) ++m_p;
    }
    bool skipPast(std::string_view token) {
        const std::string_view rest(m_p, left());
        const size_t found = rest.find(token);
        if (found == std::string_view::npos) return false;
        m_p += found + token.size();
        return true;
    }
    bool skipDoctype();
    bool skipMisc();
    std::string_view readName();
    bool readStartTag(std::string_view& name, bool& empty);
    bool readEndTag(std::string_view name);
    bool readText(std::string_view name, std::string_view& text);
    void appendEntity(std::string& out);
    bool parseContainers();
    bool scalarValue(Tag tag, std::string_view name, bool empty, RefPtr<Ref>& value);
    void openContainer(bool isDictionary);
    void closeTop();
    void addValue(RefPtr<Ref> value);
    std::string_view checked(std::string_view text) {
        if (!m_repair || isValidUtf8(text)) return text;
        m_repaired = repairUtf8(text);
        return m_repaired;
    }

    const char* m_p;
    const char* m_end;
    Dictionary& m_root;
    bool m_repair = false;
    std::vector<Frame> m_stack;
    std::vector<Dictionary::Entry> m_entries;
    std::vector<RefPtr<Ref>> m_values;
    bool m_haveKey = false;  // the innermost dictionary's last key awaits its value
    std::string m_text;
    std::string m_repaired;
    StringPool m_pool;
};

std::string_view Parser::readName() {
    const char* start = m_p;
    while (m_p < m_end && !kNameStops[static_cast<uint8_t>(*m_p)]) ++m_p;
    return {start, static_cast<size_t>(m_p - start)};
}

// At '<' of a start tag: reads its name and skips its attributes.
bool Parser::readStartTag(std::string_view& name, bool& empty) {
    ++m_p;
    name = readName();
    if (name.empty()) return false;
    for (;;) {
        skipSpace();
        if (m_p >= m_end) return false;
        if (*m_p == '>') {
            ++m_p;
            empty = false;
            return true;
        }
        if (*m_p == '/') {
            if (left() < 2 || m_p[1] != '>') return false;
            m_p += 2;
            empty = true;
            return true;
        }
        if (readName().empty()) return false;
        skipSpace();
        if (m_p >= m_end || *m_p != '=') return false;
        ++m_p;
        skipSpace();
        if (m_p >= m_end || (*m_p != '"' && *m_p != '\'')) return false;
        const void* close = std::memchr(m_p + 1, *m_p, left() - 1);
        if (!close) return false;
        m_p = static_cast<const char*>(close) + 1;
    }
}

// At "</": reads the end tag, which must close `name`.
bool Parser::readEndTag(std::string_view name) {
    m_p += 2;
    if (left() <= name.size()) return false;
    for (char c : name) {
        if (*m_p++ != c) return false;
    }
    if (*m_p != '>') {
        if (!isSpace(*m_p)) return false;  // a longer name
        skipSpace();
    }
    if (m_p >= m_end || *m_p != '>') return false;
    ++m_p;
    return true;
}

// At '&': appends the character it stands for. An unknown or broken reference stays as it is
// written (and nothing defined in a DOCTYPE is ever expanded).
void Parser::appendEntity(std::string& out) {
    const std::string_view rest(m_p + 1, std::min<size_t>(left() - 1, 12));
    const size_t semicolon = rest.find(';');
    if (semicolon != std::string_view::npos) {
        const std::string_view name = rest.substr(0, semicolon);
        char plain = 0;
        if (name == "lt") plain = '<';
        if (name == "gt") plain = '>';
        if (name == "amp") plain = '&';
        if (name == "quot") plain = '"';
        if (name == "apos") plain = '\'';
        if (plain) {
            out += plain;
            m_p += semicolon + 2;
            return;
        }
        if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            uint32_t code = 0;
            bool valid = !digits.empty() && digits.size() <= 8;
            for (char c : digits) {
                int digit = -1;
                if (c >= '0' && c <= '9') digit = c - '0';
                if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
                if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
                if (digit < 0) valid = false;
                if (!valid) break;
                code = code * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
            }
            if (valid) {
                if (isXmlCharacter(code)) {
                    appendUtf8(out, code);
                } else {
                    out += kReplacement;
                }
                m_p += semicolon + 2;
                return;
            }
        }
    }
    out += '&';
    ++m_p;
}

// Right after a start tag: the character data up to the matching end tag, pieces of text and
// CDATA joined as written, comments and processing instructions left out. False when an
// element starts inside, or the end tag is missing or wrong. `text` views the input when it
// holds nothing to decode, else the parser's text buffer.
bool Parser::readText(std::string_view name, std::string_view& text) {
    auto special = [](char c) { return kTextStops[static_cast<uint8_t>(c)]; };
    const char* start = m_p;
    while (m_p < m_end && !special(*m_p)) ++m_p;
    if (left() >= 2 && m_p[0] == '<' && m_p[1] == '/') {
        text = checked({start, static_cast<size_t>(m_p - start)});
        return readEndTag(name);
    }
    m_text.assign(start, m_p);
    for (;;) {
        if (m_p >= m_end) return false;
        const char c = *m_p;
        if (c == '&') {
            appendEntity(m_text);
        } else if (c == '\r') {
            m_text += '\n';
            ++m_p;
            if (m_p < m_end && *m_p == '\n') ++m_p;
        } else if (c == '<') {
            if (at("</")) {
                text = checked(m_text);
                return readEndTag(name);
            }
            if (at("<!--")) {
                if (!skipPast("-->")) return false;
            } else if (at("<![CDATA[")) {
                m_p += 9;
                const std::string_view rest(m_p, left());
                const size_t close = rest.find("]]>");
                if (close == std::string_view::npos) return false;
                for (size_t i = 0; i < close; ++i) {
                    const char b = rest[i];
                    if (b == '\r') {
                        if (i + 1 >= close || rest[i + 1] != '\n') m_text += '\n';
                    } else if (b != '\t' && b != '\n' && static_cast<uint8_t>(b) < 0x20) {
                        m_text += kReplacement;
                    } else if (isNonCharacter(rest.data() + i, close - i)) {
                        m_text += kReplacement;
                        i += 2;
                    } else {
                        m_text += b;
                    }
                }
                m_p += close + 3;
            } else if (at("<?")) {
                if (!skipPast("?>")) return false;
            } else {
                return false;
            }
        } else if (static_cast<uint8_t>(c) < 0x20 && c != '\t' && c != '\n') {
            m_text += kReplacement;  // a control character
            ++m_p;
        } else if (isNonCharacter(m_p, left())) {
            m_text += kReplacement;
            m_p += 3;
        } else {
            const char* run = m_p;
            ++m_p;  // past a byte that only looked like a stop (0xEF starting another character)
            while (m_p < m_end && !special(*m_p)) ++m_p;
            m_text.append(run, m_p);
        }
    }
}

// At "<!DOCTYPE": skips the declaration with any internal subset.
bool Parser::skipDoctype() {
    m_p += 9;
    while (m_p < m_end) {
        const char c = *m_p;
        if (c == '"' || c == '\'') {
            const void* close = std::memchr(m_p + 1, c, left() - 1);
            if (!close) return false;
            m_p = static_cast<const char*>(close) + 1;
        } else if (c == '[') {
            ++m_p;
            while (m_p < m_end && *m_p != ']') {
                if (*m_p == '"' || *m_p == '\'') {
                    const void* close = std::memchr(m_p + 1, *m_p, left() - 1);
                    if (!close) return false;
                    m_p = static_cast<const char*>(close) + 1;
                } else if (at("<!--")) {
                    if (!skipPast("-->")) return false;
                } else {
                    ++m_p;
                }
            }
            if (m_p >= m_end) return false;
            ++m_p;
        } else if (c == '>') {
            ++m_p;
            return true;
        } else {
            ++m_p;
        }
    }
    return false;
}

// Skips white space, comments, processing instructions and a DOCTYPE; stops at anything else.
bool Parser::skipMisc() {
    for (;;) {
        skipSpace();
        if (at("<!--")) {
            if (!skipPast("-->")) return false;
        } else if (at("<?")) {
            if (!skipPast("?>")) return false;
        } else if (at("<!DOCTYPE")) {
            if (!skipDoctype()) return false;
        } else {
            return true;
        }
    }
}

bool Parser::parseDocument() {
    std::string_view name;
    bool empty = false;
    if (!skipMisc() || !at("<") || !readStartTag(name, empty)) return false;
    const bool wrapped = name == "plist";
    if (wrapped) {
        if (empty || !skipMisc() || !at("<") || at("</") || !readStartTag(name, empty)) {
            return false;
        }
    }
    if (name != "dict") return false;
    if (!empty) {
        openContainer(true);
        if (!parseContainers()) return false;
    }
    if (wrapped) {
        if (!skipMisc() || !at("</") || !readEndTag("plist")) return false;
    }
    return skipMisc() && m_p == m_end;
}

void Parser::addValue(RefPtr<Ref> value) {
    if (m_stack.back().isDictionary) {
        m_entries.back().value = std::move(value);
        m_haveKey = false;
    } else {
        m_values.push_back(std::move(value));
    }
}

void Parser::openContainer(bool isDictionary) {
    Frame frame;
    frame.isDictionary = isDictionary;
    frame.start = isDictionary ? m_entries.size() : m_values.size();
    m_haveKey = false;
    m_stack.push_back(frame);
}

void Parser::closeTop() {
    const Frame frame = m_stack.back();
    m_stack.pop_back();
    RefPtr<Ref> made;
    if (frame.isDictionary) {
        if (m_stack.empty()) {
            // The root: the document is read, so the scratch itself becomes its storage.
            m_root.assignEntries(std::move(m_entries));
            m_entries.clear();
            return;
        }
        const auto first = m_entries.begin() + static_cast<ptrdiff_t>(frame.start);
        std::vector<Dictionary::Entry> own(std::make_move_iterator(first),
                                           std::make_move_iterator(m_entries.end()));
        m_entries.erase(first, m_entries.end());
        auto* dictionary = new Dictionary();
        dictionary->assignEntries(std::move(own));
        made = RefPtr<Ref>::adopt(dictionary);
    } else {
        const auto first = m_values.begin() + static_cast<ptrdiff_t>(frame.start);
        std::vector<RefPtr<Ref>> own(std::make_move_iterator(first),
                                     std::make_move_iterator(m_values.end()));
        m_values.erase(first, m_values.end());
        auto* array = new Array();
        array->assignObjects(std::move(own));
        made = RefPtr<Ref>::adopt(array);
    }
    if (m_stack.back().isDictionary) {
        // Its key is the last entry now that its own children are gone from the scratch.
        m_entries.back().value = std::move(made);
    } else {
        m_values.push_back(std::move(made));
    }
}

// The value of a scalar element whose start tag was just read.
bool Parser::scalarValue(Tag tag, std::string_view name, bool empty, RefPtr<Ref>& value) {
    std::string_view text;
    switch (tag) {
        case Tag::string:
            if (!empty && !readText(name, text)) return false;
            value = m_pool.get(text);
            return true;
        case Tag::integer:
        case Tag::real:
        case Tag::date:
            if (!empty && !readText(name, text)) return false;
            value = m_pool.get(trimmed(text));
            return true;
        case Tag::yes:
        case Tag::no:
            if (!empty && !readText(name, text)) return false;
            value = m_pool.get(name);
            return true;
        case Tag::data: {
            if (!empty && !readText(name, text)) return false;
            std::string base64;
            for (char c : text) {
                if (!isSpace(c)) base64 += c;
            }
            value = m_pool.get(base64);
            return true;
        }
        default:
            return false;
    }
}

// Inside the root dictionary: reads elements until the root ends.
bool Parser::parseContainers() {
    while (!m_stack.empty()) {
        // Character data between the elements of a container carries nothing (it is mostly a
        // line break and a few tabs).
        while (m_p < m_end && *m_p != '<') ++m_p;
        if (m_p == m_end) return false;
        if (left() >= 2 && m_p[1] == '/') {
            const bool isDictionary = m_stack.back().isDictionary;
            if (isDictionary && m_haveKey) return false;  // a key without a value
            if (!readEndTag(isDictionary ? "dict" : "array")) return false;
            closeTop();
            continue;
        }
        if (left() >= 2 && (m_p[1] == '!' || m_p[1] == '?')) {
            if (at("<!--")) {
                if (!skipPast("-->")) return false;
            } else if (at("<![CDATA[")) {
                if (!skipPast("]]>")) return false;
            } else if (at("<?")) {
                if (!skipPast("?>")) return false;
            } else {
                return false;
            }
            continue;
        }
        std::string_view name;
        bool empty = false;
        Tag tag = Tag::other;
        // The usual start tags, written without attributes, are known at a glance.
        if (at("<key>")) {
            tag = Tag::key;
            name = std::string_view(m_p + 1, 3);
            m_p += 5;
        } else if (at("<string>")) {
            tag = Tag::string;
            name = std::string_view(m_p + 1, 6);
            m_p += 8;
        } else if (at("<dict>")) {
            tag = Tag::dict;
            m_p += 6;
        } else {
            if (!readStartTag(name, empty)) return false;
            tag = classify(name);
        }
        if (m_stack.back().isDictionary && !m_haveKey) {
            if (tag != Tag::key) return false;
            std::string_view text;
            if (!empty && !readText(name, text)) return false;
            m_entries.push_back({std::string(text), nullptr});
            m_haveKey = true;
            continue;
        }
        if (tag == Tag::dict || tag == Tag::array) {
            if (static_cast<int>(m_stack.size()) >= PlistReader::kMaxDepth) return false;
            openContainer(tag == Tag::dict);
            if (empty) closeTop();
            continue;
        }
        RefPtr<Ref> value;
        if (!scalarValue(tag, name, empty, value)) return false;
        addValue(std::move(value));
    }
    return true;
}

PlistReadResult parseText(std::string_view bytes, Dictionary& root, PlistDamage damage) {
    root.removeAllObjects();
    std::string transcoded;
    const std::string_view text = asUtf8(bytes, transcoded);
    Parser parser(text, root);
    if (parser.parseDocument()) return PlistReadResult::ok;
    if (damage == PlistDamage::keepReadable) {
        parser.closeEverything();
    } else {
        root.removeAllObjects();
    }
    return PlistReadResult::malformed;
}

}  // namespace

PlistReadResult PlistReader::parse(std::string_view bytes, Dictionary& root, PlistDamage damage) {
    if (bytes.size() > kMaxBytes) {
        root.removeAllObjects();
        return PlistReadResult::tooLarge;
    }
    return parseText(bytes, root, damage);
}

PlistReadResult PlistReader::readFile(const std::string& path, Dictionary& root,
                                      PlistDamage damage) {
    root.removeAllObjects();
    // Non-blocking, so a FIFO in place of the file cannot stall the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return PlistReadResult::missing;
        log("PlistReader: cannot open \"%s\": %s", path.c_str(), std::strerror(errno));
        return PlistReadResult::unreadable;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        log("PlistReader: \"%s\" is not a readable file", path.c_str());
        return PlistReadResult::missing;
    }
    if (static_cast<unsigned long long>(status.st_size) > kMaxBytes) {
        ::close(fd);
        log("PlistReader: \"%s\" is too large (%lld bytes)", path.c_str(),
            static_cast<long long>(status.st_size));
        return PlistReadResult::tooLarge;
    }
    const size_t size = static_cast<size_t>(status.st_size);
    const std::unique_ptr<char[]> bytes = std::make_unique_for_overwrite<char[]>(size + 1);
    size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, bytes.get() + done, size - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            log("PlistReader: cannot read \"%s\": %s", path.c_str(), std::strerror(error));
            return PlistReadResult::unreadable;
        }
        if (got == 0) break;  // the file shrank while being read: parse what is there
        done += static_cast<size_t>(got);
    }
    ::close(fd);
    const PlistReadResult result = parseText({bytes.get(), done}, root, damage);
    if (result == PlistReadResult::malformed && damage == PlistDamage::empty) {
        log("PlistReader: \"%s\" is not a property list with a dictionary root", path.c_str());
    }
    return result;
}

}  // namespace engine
