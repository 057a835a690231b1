#pragma once

#include <string>
#include <string_view>

// Song locations handed to the app. A location travels through recording files, which hold
// only well-formed UTF-8 text, so a path that is not valid UTF-8 is handed out as a "file://"
// URI with every byte outside the unreserved set and "/" percent-encoded; other paths are handed
// out as they are. Any thread.

namespace desktop {

// The location of the song at the absolute `path`.
std::string songLocationForPath(const std::string& path);

// The path a location names: a "file://" URI (empty authority or "localhost") percent-decoded,
// anything else unchanged. "" for a malformed URI (a bad escape, no absolute path, a NUL).
std::string songPathForLocation(std::string_view location);

}  // namespace desktop
