#pragma once

#include <cstdint>
#include <vector>

#include "ImageFiles.h"

// Atlas texture files (".pvr.ccz"): a zlib-compressed PVR version 3 texture behind a small
// header. Layout, byte by byte:
//
//   CCZ header, 16 bytes, big-endian:
//     0   4  magic "CCZ!"
//     4   2  compression type: 0 = zlib
//     6   2  version: 2
//     8   4  reserved: 0
//     12  4  length of the uncompressed data (the PVR below)
//   then one zlib stream (RFC 1950: 2-byte header, deflate data, Adler-32) of:
//
//   PVR v3 header, 52 bytes, little-endian:
//     0   4  version 0x03525650 (the bytes 'P' 'V' 'R' 3)
//     4   4  flags: 0 (colours not premultiplied)
//     8   8  pixel format: the bytes 'r' 'g' 'b' 'a' 8 8 8 8 (channel order, then bits)
//     16  4  colour space: 0 (linear RGB)
//     20  4  channel type: 0 (unsigned byte, normalised)
//     24  4  height in pixels
//     28  4  width in pixels
//     32  4  depth: 1
//     36  4  surfaces: 1
//     40  4  faces: 1
//     44  4  mipmap levels: 1
//     48  4  metadata size: 0
//   then width * height * 4 bytes R G B A, rows top to bottom, straight alpha.

namespace assetgen {

// Encodes the image as a .pvr.ccz file (zlib level 6: level 9 is several times slower on
// these textures for under 1 % smaller files).
std::vector<uint8_t> encodePvrCcz(const RgbaImage& image);

}  // namespace assetgen
