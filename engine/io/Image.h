#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Decoded pictures: straight-alpha RGBA8888, rows top to bottom. Decoding reads PNG and JPEG
// (through SDL_image) and our ".pvr.ccz" container. Any thread: decoding touches no shared state.

namespace engine {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes
};

// Pictures wider or taller than this are refused: no renderer we target takes them.
inline constexpr int kMaxImageSide = 8192;

enum class ImageError {
    none,
    missing,      // the file cannot be opened
    unsupported,  // not a PNG, JPEG or .pvr.ccz, or a pixel format we do not read
    corrupt,      // truncated or damaged data
    tooLarge,     // a side beyond kMaxImageSide
};

const char* imageErrorText(ImageError error);

struct ImageResult {
    std::optional<Image> image;
    ImageError error = ImageError::none;
};

// Decodes a picture from memory; `nameForLog` only names it in the log line of a failure.
ImageResult decodeImage(std::string_view bytes, const std::string& nameForLog);
// Decodes the file at `path` (a full path). Logs one line on failure.
ImageResult decodeImageFile(const std::string& path);

}  // namespace engine
