/*
 * Checks and repairs UTF-8 by walking the text one sequence at a time. The validator and the
 * repairer both rely on the same sequence test, whose zero result means the first byte starts
 * nothing well formed. The validator stops there, while the repairer substitutes that byte and
 * goes on.
 */
#include "engine/io/Utf8Repair.h"

#include <cstdint>
#include <cstring>

namespace engine {

int utf8SequenceLength(std::string_view text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const size_t n = text.size();
    const uint8_t b0 = s[0];
    if (b0 < 0x80) return 1;
    // The bounds test makes a sequence cut off by the end of the text count as malformed.
    auto cont = [&](size_t i) { return i < n && (s[i] & 0xC0) == 0x80; };
    if (b0 >= 0xC2 && b0 <= 0xDF) return cont(1) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (!cont(1) || !cont(2)) return 0;
        // For example, E0 9F BF would give U+07FF, which fits in two bytes.
        if (b0 == 0xE0 && s[1] < 0xA0) return 0;   // overlong
        if (b0 == 0xED && s[1] >= 0xA0) return 0;  // surrogate
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3)) return 0;
        if (b0 == 0xF0 && s[1] < 0x90) return 0;   // overlong
        if (b0 == 0xF4 && s[1] >= 0x90) return 0;  // past U+10FFFF
        return 4;
    }
    return 0;
}

bool isValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        // Plain ASCII dominates; skip it 32 and then eight bytes at a time.
        if (i + 32 <= text.size()) {
            uint64_t words[4];
            // Copying avoids an unaligned read, since the index can be at any offset.
            std::memcpy(words, text.data() + i, 32);
            if (((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ull) == 0) {
                i += 32;
                continue;
            }
        }
        if (i + 8 <= text.size()) {
            uint64_t word;
            std::memcpy(&word, text.data() + i, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        const int length = utf8SequenceLength(text.substr(i));
        if (length == 0) return false;
        i += static_cast<size_t>(length);
    }
    return true;
}

std::string repairUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const int length = utf8SequenceLength(text.substr(i));
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so a valid character right after is kept: E2 82 41 becomes
            // two U+FFFD and then "A".
            ++i;
        } else {
            out.append(text.data() + i, static_cast<size_t>(length));
            i += static_cast<size_t>(length);
        }
    }
    return out;
}

}  // namespace engine
