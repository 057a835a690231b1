#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

// Turning cairo surfaces into bytes and files. Every writer is deterministic: no time stamps,
// fixed compression settings.

namespace assetgen {

// 8-bit RGBA pixels, rows top to bottom, straight (not premultiplied) alpha.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4
};

// Copies a cairo ARGB32 surface (premultiplied, native-endian words) into straight RGBA.
RgbaImage toRgba(cairo_surface_t* surface);

// Encodes a PNG (RGBA, no time chunk) at the given zlib level (lower for pictures that are
// only looked at).
std::vector<uint8_t> encodePng(const RgbaImage& image, int level = 6);
// Encodes a baseline JPEG at the given quality; alpha is composited over black first.
std::vector<uint8_t> encodeJpeg(const RgbaImage& image, int quality);

// Creates the folder and its parents; true if it exists afterwards.
bool makeDirectories(const std::string& path);
// Writes the bytes to the file, replacing it; false (and a message on stderr) on failure.
bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool writeFileText(const std::string& path, const std::string& text);

}  // namespace assetgen
