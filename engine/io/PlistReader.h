#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/base/Dictionary.h"

// Reads XML property lists (plist 1.0) into value objects: dict -> Dictionary, array -> Array,
// string -> String. Other scalars become a String of their text: integer, real and date as
// written (surrounding white space dropped), data as its base64 text without white space,
// true and false as "true" and "false". Comments, CDATA, entities, any DOCTYPE form and the
// usual encodings (UTF-8, UTF-16 and UTF-32 with a byte-order mark, Latin-1 when declared) are
// read; text is kept exactly as written around comments and CDATA sections. Invalid UTF-8 in a
// text is kept, with each bad byte replaced by U+FFFD. Anything that is not a well-formed
// property list with a dictionary at its root reads as an empty dictionary (or, on request, as
// the entries that were whole before the damage).
//
// Bounds, for any input of n bytes: the reader makes one pass over the bytes (no XML tree is
// built; each value is made when its element ends, and a container's children are moved into
// one block of their own when it ends), refuses inputs over kMaxBytes before parsing, and
// refuses nesting deeper than kMaxDepth (walked with an explicit stack, no recursion). The
// peak memory of reading a file, its bytes included, is at most 16 n + 1 MiB whatever the
// document's shape (the worst shapes are long runs of empty dictionaries, about 15 n; a
// recording takes about 3 n), and time is linear in n. bench/plist shows the figures per
// hostile shape.
// Any thread, as long as the dictionary filled is not shared with another thread meanwhile.

namespace engine {

enum class PlistReadResult {
    ok,
    missing,     // the file does not exist, or is not a regular file
    unreadable,  // the file exists but cannot be opened or read (permissions, I/O error)
    tooLarge,    // larger than kMaxBytes
    malformed,   // not XML, not a property list, or its root is not a dictionary
};

// What a damaged document leaves in the dictionary.
enum class PlistDamage {
    empty,         // nothing: the dictionary is left empty
    keepReadable,  // every entry whose element ended before the damage, at every level
};

class PlistReader {
  public:
    // Containers nested deeper than this (the root dictionary counts as one) make the
    // document malformed.
    static constexpr int kMaxDepth = 512;
    // Larger inputs are refused before parsing: ten hours of drumming recorded is about 70 MB.
    static constexpr size_t kMaxBytes = size_t{128} * 1024 * 1024;

    // Fills `root` (emptied first) from the property list in `bytes`. On any result but ok,
    // `root` is left empty, or holds what `damage` keeps.
    static PlistReadResult parse(std::string_view bytes, Dictionary& root,
                                 PlistDamage damage = PlistDamage::empty);
    // Same, reading the file at `path` (a full path). A missing file is not logged; other
    // failures log one line, except damage when the caller keeps what is readable (it says
    // what it does about it).
    static PlistReadResult readFile(const std::string& path, Dictionary& root,
                                    PlistDamage damage = PlistDamage::empty);
};

}  // namespace engine
