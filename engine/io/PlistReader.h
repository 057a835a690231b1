#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/base/Dictionary.h"

// Reads XML property lists (plist 1.0) into value objects: dict -> Dictionary, array -> Array,
// string -> String. Other scalars become a String of their text: integer, real and date as
// written (surrounding white space dropped), data as its base64 text without white space,
// true and false as "true" and "false". Comments, CDATA, entities, any DOCTYPE form and the
// usual encodings (UTF-8, UTF-16 with a byte-order mark, Latin-1 when declared) are read.
// Invalid UTF-8 in a text is kept, with each bad byte replaced by U+FFFD. Anything that is not
// a well-formed property list with a dictionary at its root reads as an empty dictionary.
// The conversion walks the document with an explicit stack (no recursion) and refuses nesting
// deeper than kMaxDepth, so hostile input can neither overflow the stack nor hang the reader.
// Any thread, as long as the dictionary filled is not shared with another thread meanwhile.

namespace engine {

enum class PlistReadResult {
    ok,
    missing,    // the file does not exist or cannot be opened
    tooLarge,   // larger than kMaxBytes
    malformed,  // not XML, not a property list, or its root is not a dictionary
};

class PlistReader {
  public:
    // Containers nested deeper than this make the document malformed.
    static constexpr int kMaxDepth = 512;
    // Larger inputs are refused before parsing.
    static constexpr size_t kMaxBytes = size_t{512} * 1024 * 1024;

    // Fills `root` (emptied first) from the property list in `bytes`. On any result but ok,
    // `root` is left empty.
    static PlistReadResult parse(std::string_view bytes, Dictionary& root);
    // Same, reading the file at `path` (a full path). A missing file is not logged; other
    // failures log one line.
    static PlistReadResult readFile(const std::string& path, Dictionary& root);
};

}  // namespace engine
