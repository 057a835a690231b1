#pragma once

#include <string>

#include "engine/base/Dictionary.h"

// Writes value objects as an XML property list (plist 1.0, with its DOCTYPE line). A String is a
// <string> element (a PlistScalar the element it remembers: <integer>, <real>, <true/> or
// <false/>, <date>, <data>), every Dictionary a <dict> and every Array an <array>; values of
// other kinds are skipped with an assertion, and so is a container met again inside itself.
// Keys are written in a stable order: keys made only of digits first, in numeric order, then
// the others sorted byte by byte, so a saved recording reads top to bottom in time.
// Text is escaped (&, <, >, and carriage returns as &#13; so they survive reading). In values,
// characters that XML 1.0 cannot carry at all (most control characters, invalid UTF-8) are
// written as U+FFFD. Keys are never changed, since two keys could then become one: a key with
// such a character is refused, and so is a tree nested deeper than the reader takes
// (PlistReader::kMaxDepth levels); nothing is written then. The walk uses an explicit stack.
// Any thread, as long as the dictionary is not changed meanwhile.

namespace engine {

class PlistWriter {
  public:
    // The property-list document for `root`; "" when it cannot be written as one (see above),
    // with the reason in `error` when given.
    static std::string toXml(const Dictionary& root, std::string* error = nullptr);
    // Replaces the file at `path` (a full path) with the document, durably and atomically (see
    // AtomicFileWriter.h). Returns false when the file could not be written, or the tree was
    // refused (logged and recorded in SaveFailures.h); the old file is then left as it was.
    static bool writeFile(const Dictionary& root, const std::string& path);
};

// The order in which the writer puts keys: true when `a` goes before `b`.
bool plistKeyLess(const std::string& a, const std::string& b);

}  // namespace engine
