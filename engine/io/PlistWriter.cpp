/*
 * Turns a tree of Dictionary, Array and String values into XML property list text and saves it.
 * The walk uses an explicit stack instead of recursion: opening a container writes its start tag
 * and pushes a frame, the loop then takes one child at a time, and an exhausted frame writes its
 * end tag and is popped. Dictionary entries come out sorted by plistKeyLess, not in stored order.
 * A tree nested too deeply, or a key XML cannot carry, yields an empty string and a reason, and
 * then no file is written.
 */
#include "engine/io/PlistWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <unordered_set>
#include <vector>

#include "engine/base/Array.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/io/AtomicFileWriter.h"
#include "engine/io/PlistReader.h"
#include "engine/io/PlistScalar.h"
#include "engine/io/SaveFailures.h"
#include "engine/io/Utf8Repair.h"

namespace engine {

namespace {

// Every finished document starts with this text, so an empty result from toXml() can only mean a
// refusal; writeFile() depends on that.
constexpr std::string_view kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
// Deeper levels are written at this indentation; the document stays valid, only flatter.
constexpr size_t kMaxIndent = 64;

// An empty key does not count as digits, so significant() never receives an empty string, for
// which size() - 1 would wrap around.
bool isDigits(const std::string& key) {
    return !key.empty() &&
           std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Digits without their leading zeros (keeping one zero for "0", "00", ...).
std::string_view significant(const std::string& digits) {
    size_t first = digits.find_first_not_of('0');
    // For "000" nothing but zeros is found, so the last index, 2, is taken and "0" remains.
    if (first == std::string::npos) first = digits.size() - 1;
    return std::string_view(digits).substr(first);
}

// Appends `text` as XML character data.
void appendEscaped(std::string& out, std::string_view text) {
    // Bytes from runStart up to i need no change and are copied in one append when something must
    // be replaced. For "a<b", the run "a" is flushed, "&lt;" is added, runStart becomes 2, and the
    // final flush adds "b".
    size_t runStart = 0;
    size_t i = 0;
    auto flushRun = [&] { out.append(text.data() + runStart, i - runStart); };
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x80 && byte != '&' && byte != '<' && byte != '>') {
            ++i;
            continue;
        }
        if (byte == '\t' || byte == '\n') {
            ++i;
            continue;
        }
        size_t length = 1;
        std::string_view replacement;
        if (byte == '&') {
            replacement = "&amp;";
        } else if (byte == '<') {
            replacement = "&lt;";
        } else if (byte == '>') {
            replacement = "&gt;";
        } else if (byte == '\r') {
            // A raw carriage return would be normalised to a line feed by an XML parser; as a
            // character reference it survives reading.
            replacement = "&#13;";
        } else if (byte < 0x20) {
            replacement = kReplacement;
        } else {
            // The length is 0 for bytes that are not valid UTF-8. The test for 3 must come before
            // text[i + 1] and text[i + 2] are read, as it ensures that they exist.
            const int sequence = utf8SequenceLength(text.substr(i));
            // U+FFFE and U+FFFF are not XML characters either.
            const bool nonCharacter = sequence == 3 && byte == 0xEF &&
                                      static_cast<unsigned char>(text[i + 1]) == 0xBF &&
                                      static_cast<unsigned char>(text[i + 2]) >= 0xBE;
            if (sequence > 0 && !nonCharacter) {
                i += static_cast<size_t>(sequence);
                continue;
            }
            // A valid but forbidden character is replaced whole, three bytes by one U+FFFD. For
            // invalid bytes the length stays 1, so each gets its own replacement and decoding
            // resumes at the very next byte.
            if (sequence > 0) length = static_cast<size_t>(sequence);
            replacement = kReplacement;
        }
        flushRun();
        out += replacement;
        i += length;
        runStart = i;
    }
    flushRun();
}

// Where `key` holds a character that XML 1.0 cannot carry (a control character other than tab,
// line feed and carriage return, invalid UTF-8, U+FFFE or U+FFFF); npos when it holds none.
size_t unwritableAt(std::string_view key) {
    // Returns the byte offset of the first such character. The cases match those for which
    // appendEscaped() substitutes U+FFFD, so the two must change together.
    size_t i = 0;
    while (i < key.size()) {
        const auto byte = static_cast<unsigned char>(key[i]);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') return i;
        if (byte < 0x80) {
            ++i;
            continue;
        }
        const int sequence = utf8SequenceLength(key.substr(i));
        if (sequence == 0) return i;
        if (sequence == 3 && byte == 0xEF && static_cast<unsigned char>(key[i + 1]) == 0xBF &&
            static_cast<unsigned char>(key[i + 2]) >= 0xBE) {
            return i;
        }
        i += static_cast<size_t>(sequence);
    }
    return std::string_view::npos;
}

// The key as a C-escaped quote for an error message.
std::string quoted(std::string_view key) {
    std::string out = "\"";
    // The cut at 64 bytes may split a UTF-8 sequence, which does no harm because each byte outside
    // printable ASCII is escaped separately.
    for (char c : key.substr(0, 64)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        } else {
            out += c;
        }
    }
    if (key.size() > 64) out += "...";
    return out + "\"";
}

// A text value as its element and a line break: a PlistScalar in the element it was read from,
// any other String as <string>.
void appendScalar(std::string& out, const String& text) {
    const auto* scalar = dynamic_cast<const PlistScalar*>(&text);
    std::string_view tag = "string";
    if (scalar) {
        switch (scalar->element()) {
            case PlistElement::integer:
                tag = "integer";
                break;
            case PlistElement::real:
                tag = "real";
                break;
            case PlistElement::boolean:
                // The element itself carries the value, so there is no text to escape; any text
                // other than "true" is written as false.
                out += text.getString() == "true" ? "<true/>\n" : "<false/>\n";
                return;
            case PlistElement::date:
                tag = "date";
                break;
            case PlistElement::data:
                tag = "data";
                break;
        }
    }
    out += '<';
    out += tag;
    out += '>';
    appendEscaped(out, text.getString());
    out += "</";
    out += tag;
    out += ">\n";
}

void appendIndent(std::string& out, size_t depth) {
    out.append(std::min(depth, kMaxIndent), '\t');
}

// One container being written: its values in writing order and how far the writer got.
struct Frame {
    const Ref* container = nullptr;
    bool isDictionary = false;
    // These point into the dictionary's own storage, so the dictionary must not change while it is
    // being written.
    std::vector<const Dictionary::Entry*> entries;  // dictionaries, in key order
    const Array* array = nullptr;
    size_t next = 0;
};

Frame openFrame(const Dictionary& dictionary) {
    Frame frame;
    frame.container = &dictionary;
    frame.isDictionary = true;
    frame.entries.reserve(dictionary.count());
    for (const Dictionary::Entry& entry : dictionary.entries()) frame.entries.push_back(&entry);
    // Only the pointers are sorted; the dictionary keeps its own order.
    std::sort(frame.entries.begin(), frame.entries.end(),
              [](const Dictionary::Entry* a, const Dictionary::Entry* b) {
                  return plistKeyLess(a->key, b->key);
              });
    return frame;
}

Frame openFrame(const Array& array) {
    Frame frame;
    frame.container = &array;
    frame.array = &array;
    return frame;
}

}  // namespace

// Keys made of digits come before all others and compare by value, the rest by bytes: "2", "10",
// "abc". The result is a strict order in which only identical keys are equivalent, as std::sort
// requires.
bool plistKeyLess(const std::string& a, const std::string& b) {
    const bool aDigits = isDigits(a);
    const bool bDigits = isDigits(b);
    if (aDigits != bDigits) return aDigits;
    if (aDigits) {
        const std::string_view av = significant(a);
        const std::string_view bv = significant(b);
        // Without leading zeros, the longer number is the larger, so "9" precedes "10". Nothing is
        // converted to an integer, so keys of any length compare without overflow.
        if (av.size() != bv.size()) return av.size() < bv.size();
        if (av != bv) return av < bv;
        // Equal values ("7" and "007"): fall back to the bytes, which still orders them.
    }
    return a < b;
}

std::string PlistWriter::toXml(const Dictionary& root, std::string* error) {
    std::string refusal;
    std::string out(kHeader);
    // Only a rough guess to save reallocations; the string grows beyond it when needed.
    out.reserve(64 + root.count() * 160);
    std::vector<Frame> stack;
    // Containers on the current path, to refuse cycles: the first levels are checked by scanning
    // the stack, deeper ones through a set, so neither shallow nor deep documents pay much.
    constexpr size_t kScanDepth = 16;
    std::unordered_set<const Ref*> deepOpen;
    auto isOpen = [&](const Ref* value) {
        // Stack positions 0 to 15 are scanned here; containers at position 16 and beyond are found
        // through deepOpen.
        const size_t scanned = std::min(stack.size(), kScanDepth);
        for (size_t i = 0; i < scanned; ++i) {
            if (stack[i].container == value) return true;
        }
        return deepOpen.count(value) > 0;
    };

    auto openContainer = [&](const Ref* value, size_t depth) {
        const auto* dictionary = dynamic_cast<const Dictionary*>(value);
        const auto* array = dictionary ? nullptr : dynamic_cast<const Array*>(value);
        const std::string_view tag = dictionary ? "dict" : "array";
        // The stack holds the ancestors, so 512 nested containers pass and the next is refused,
        // even an empty one, since PlistBuilder would reject it on reading.
        if (stack.size() >= static_cast<size_t>(PlistReader::kMaxDepth)) {
            refusal = "containers are nested deeper than " +
                      std::to_string(PlistReader::kMaxDepth) + " levels";
            return;
        }
        appendIndent(out, depth);
        // Only containers still open on the current path count. One shared by two branches is not
        // a cycle and is written in full at both places.
        if (isOpen(value)) {
            logAssert("PlistWriter::toXml()", "a container holds itself; written empty");
            out += '<';
            out += tag;
            out += "/>\n";
            return;
        }
        if ((dictionary && dictionary->count() == 0) || (array && array->count() == 0)) {
            out += '<';
            out += tag;
            out += "/>\n";
            return;
        }
        out += '<';
        out += tag;
        out += ">\n";
        // Tested before the push, so a size of 16 means the new container takes position 16. The
        // erase below tests size > 16 before its pop, which selects the same containers.
        if (stack.size() >= kScanDepth) deepOpen.insert(value);
        stack.push_back(dictionary ? openFrame(*dictionary) : openFrame(*array));
    };

    // An empty root is written as a single tag without a push, so the loop does not run at all.
    openContainer(&root, 0);
    while (!stack.empty() && refusal.empty()) {
        Frame& frame = stack.back();
        const size_t depth = stack.size();
        const size_t total = frame.isDictionary ? frame.entries.size() : frame.array->count();
        if (frame.next == total) {
            appendIndent(out, depth - 1);
            out += frame.isDictionary ? "</dict>\n" : "</array>\n";
            if (stack.size() > kScanDepth) deepOpen.erase(frame.container);
            stack.pop_back();
            continue;
        }
        // Advanced before the child is handled, so that after a nested container closes, this
        // frame resumes at the following child.
        const size_t index = frame.next++;
        const Ref* value = frame.isDictionary ? frame.entries[index]->value.get()
                                              : frame.array->objects()[index].get();
        const auto* text = dynamic_cast<const String*>(value);
        const bool isContainer =
            !text && (dynamic_cast<const Dictionary*>(value) || dynamic_cast<const Array*>(value));
        // A null value fails every cast and is skipped here too. This has to happen before the key
        // is written, or the document would hold a key without a value.
        if (!text && !isContainer) {
            logAssert("PlistWriter::toXml()",
                      "a value that is not text, dictionary or array "
                      "was skipped");
            continue;
        }
        if (frame.isDictionary) {
            const std::string& key = frame.entries[index]->key;
            // A key is refused rather than repaired, because replacing characters could make two
            // different keys equal.
            if (const size_t at = unwritableAt(key); at != std::string_view::npos) {
                refusal = "the key " + quoted(key) +
                          " holds a character XML cannot hold (at byte " + std::to_string(at) + ")";
                break;
            }
            appendIndent(out, depth);
            out += "<key>";
            appendEscaped(out, frame.entries[index]->key);
            out += "</key>\n";
        }
        if (text) {
            appendIndent(out, depth);
            appendScalar(out, *text);
        } else {
            openContainer(value, depth);  // may reallocate the stack: `frame` is not used after
        }
    }
    // The partly written text is dropped, so callers get a whole document or nothing.
    if (!refusal.empty()) {
        if (error) *error = refusal;
        return {};
    }
    out += "</plist>\n";
    return out;
}

bool PlistWriter::writeFile(const Dictionary& root, const std::string& path) {
    std::string error;
    const std::string document = toXml(root, &error);
    if (document.empty()) {
        log("PlistWriter: \"%s\" not saved: %s", path.c_str(), error.c_str());
        reportSaveFailure(path, error);
        return false;
    }
    return writeFileAtomically(path, document);
}

}  // namespace engine
