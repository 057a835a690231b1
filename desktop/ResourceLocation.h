#pragma once

#include <string>
#include <vector>

// Where the program's generated pictures, sounds and songs are. The program looks relative to
// its own executable, so an installed copy runs from any folder and from any prefix it was
// copied to:
//   1. $DRUMKIT_RESOURCES, when it is set (tests and sanitizer builds share one asset tree);
//   2. <folder of the executable>/<installed relative path> (bin/ -> share/drumkit/resources);
//   3. <folder of the executable>/resources (a build tree: the program beside its assets).
// Main thread only.

namespace desktop {

// The folders tried, in order, for an executable at `executablePath`.
std::vector<std::string> resourceCandidates(const std::string& executablePath);

// The first candidate that holds the app's pictures, or empty.
std::string findResourceRoot(const std::string& executablePath);

// The running program's own path (/proc/self/exe), or empty.
std::string currentExecutablePath();

}  // namespace desktop
