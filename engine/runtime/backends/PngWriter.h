#pragma once

#include <string>

#include "engine/io/Image.h"

// Writes RGBA pictures as PNG files (screenshots), encoded in memory and replaced whole through
// the atomic file writer. Any thread.

namespace engine {

// Writes the image to `path` (replacing it); false, logged, when the file cannot be written.
bool writePng(const Image& image, const std::string& path);

}  // namespace engine
