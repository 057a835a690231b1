#pragma once

#include <string>
#include <string_view>

// UTF-8 checks for text that enters or leaves a property list. Any thread.

namespace engine {

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(std::string_view text);

// `text` with every byte that does not begin a well-formed sequence replaced by U+FFFD.
std::string repairUtf8(std::string_view text);

// Length of the well-formed sequence that starts `text` (1 to 4), or 0 when its first byte does
// not begin one. `text` must not be empty.
int utf8SequenceLength(std::string_view text);

}  // namespace engine
