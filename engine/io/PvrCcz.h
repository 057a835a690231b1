#pragma once

#include <string_view>

#include "engine/io/Image.h"

// The ".pvr.ccz" texture container: a 16-byte big-endian header ("CCZ!", uint16 compression
// type 0 = zlib, uint16 version, uint32 reserved, uint32 uncompressed length) followed by the
// zlib stream of a version-3 PVR texture (52-byte little-endian header, metadata, then pixels).
// Only uncompressed RGBA8888 (channel order r, g, b, a at 8 bits each) with one surface, one
// face and depth 1 is read; the first mip level is used. Any thread.

namespace engine {

inline constexpr size_t kCczHeaderSize = 16;
inline constexpr size_t kPvr3HeaderSize = 52;
inline constexpr uint32_t kPvr3Version = 0x03525650;

// True when the bytes start with the container's magic.
bool isPvrCcz(std::string_view bytes);

// Decodes a whole ".pvr.ccz" file held in memory. No logging: the error says what failed.
ImageResult decodePvrCcz(std::string_view bytes);

}  // namespace engine
