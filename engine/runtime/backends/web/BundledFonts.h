#pragma once

#include <string>

// The fonts of a target without fontconfig (the browser): font files bundled in one folder.
// There FontFallback answers from them: every family is the bundled sans-serif face (Liberation
// Sans, the face "Arial" finds on the desktop), and a character that face lacks has no other
// face to come from. Main thread only.

namespace engine {

// The bundled sans-serif face's file name.
inline constexpr const char* kBundledSansFile = "LiberationSans-Regular.ttf";

// The folder the bundled fonts are in (ending with '/'); set before the first text is drawn.
void setBundledFontFolder(std::string folder);
const std::string& bundledFontFolder();

}  // namespace engine
