#pragma once

#include <string>

// The fonts of a target without fontconfig (the browser): font files bundled in one folder.
// There FontFallback answers from them: every family is the bundled sans-serif face (Liberation
// Sans, the face "Arial" finds on the desktop), and a character that face lacks comes from the
// bundled fallback faces (other scripts, CJK, colour emoji), tried in the order the folder's
// listing gives, as fontconfig orders them on the desktop. Main thread only.

namespace engine {

// The bundled sans-serif face's file name.
inline constexpr const char* kBundledSansFile = "LiberationSans-Regular.ttf";
// The listing of the fallback faces in the folder: one "file face-index" a line, in the order
// they are tried, "file face-index emoji" for a colour emoji face.
inline constexpr const char* kBundledFallbackList = "fallback.txt";

// The folder the bundled fonts are in (ending with '/'); set before the first text is drawn.
void setBundledFontFolder(std::string folder);
const std::string& bundledFontFolder();

}  // namespace engine
