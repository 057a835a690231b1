#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/base/Dictionary.h"

// Reads XML property lists (plist 1.0) into value objects: dict -> Dictionary, array -> Array,
// string -> String. The other scalars become a PlistScalar (a String of their text that
// remembers its element): integer, real and date as written (surrounding white space dropped),
// data as its base64 text without white space, true and false as "true" and "false". The XML
// is read by expat, as UTF-8 whatever the document's encoding (UTF-8, UTF-16 and UTF-32 with a
// byte-order mark, Latin-1 when declared: see XmlText.h); comments, CDATA, character references
// and any DOCTYPE are read, and text is kept exactly as written around comments and CDATA
// sections. A document that declares or uses entities of its own is malformed: nothing is
// expanded, nothing is fetched. Characters XML does not allow (invalid UTF-8, control
// characters, U+FFFE, U+FFFF, also as references) read as U+FFFD. Anything that is not a
// well-formed property list with a dictionary at its root reads as an empty dictionary (or, on
// request, as the entries that were whole before the damage).
//
// Bounds, for any input of n bytes: no XML tree is built (PlistBuilder makes each value when
// its element ends, and moves a container's children into one block of their own when it
// ends); expat is fed the document in pieces, so its buffer stays small; inputs over kMaxBytes
// are refused before parsing, and nesting deeper than kMaxDepth ends the read there. The peak
// memory of reading a file, its bytes included, is at most 16 n + 1 MiB whatever the
// document's shape (the worst shapes are long runs of empty dictionaries, about 15 n; a
// recording takes about 3 n), and time is linear in n (a document holding characters XML does
// not allow is read twice). bench/plist shows the figures per hostile shape.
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
