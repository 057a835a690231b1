#pragma once

#include <string>
#include <string_view>

// UTF-8 checks for text that enters or leaves a property list. Any thread.

namespace engine {

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(std::string_view text);

// `text` with every byte that does not begin a well-formed sequence replaced by U+FFFD.
std::string repairUtf8(std::string_view text);

// How many bytes a sequence that starts with `lead` claims by its high bits (4, 3, 2), else 1:
// the lenient count for cutting text at a character, whether or not the sequence is whole.
constexpr int utf8LeadLength(unsigned char lead) {
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// Length of the well-formed sequence that starts `text` (1 to 4), or 0 when its first byte does
// not begin one. `text` must not be empty.
int utf8SequenceLength(std::string_view text);

}  // namespace engine
