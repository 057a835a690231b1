#pragma once

// A rename that never replaces: moving `from` to `to` fails with EEXIST when anything is at `to`,
// and the file at `to`, if any, is left as it was. Any thread.

namespace engine {

// How the move is made. `best` tries them in order and takes the first the system and the file
// system offer; the others exist so that each way can be tested where a better one works.
enum class NoReplaceWay {
    best,
    renameFlag,   // one rename that the kernel refuses over an existing file (Linux)
    hardLink,     // a link, which refuses an existing name, then the old name removed
    placeholder,  // the name claimed with an exclusively created empty file, then renamed over
};

// Moves the file; false with errno set when it did not (EEXIST: something is at `to`; ENOENT:
// nothing at `from`). Nothing is logged.
bool renameNoReplace(const char* from, const char* to, NoReplaceWay way = NoReplaceWay::best);

}  // namespace engine
