/*
 * Encodes an RGBA image into a string through libpng, then hands the finished bytes to the atomic
 * writer. The size check in writePng has to come first, because encodePng points straight into the
 * pixel buffer without checking its length.
 */
#include "engine/runtime/backends/PngWriter.h"

#include <png.h>

#include <vector>

#include "engine/base/Log.h"
#include "engine/io/AtomicFileWriter.h"

namespace engine {

namespace {

// libpng delivers the file in pieces; the io pointer is the string given to png_set_write_fn.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

// Passed because libpng would otherwise use its default flush, which takes the io pointer for a
// FILE*.
void flushNothing(png_structp) {}

// The PNG file's bytes; empty when libpng fails.
std::string encodePng(const Image& image) {
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
        return {};
    }
    // Pointers into the image, not copies: with a width of 3, row 2 starts at byte 2 * 3 * 4 = 24.
    std::vector<png_const_bytep> rows(static_cast<size_t>(image.height));
    for (size_t y = 0; y < rows.size(); ++y)
        rows[y] = image.rgba.data() + y * static_cast<size_t>(image.width) * 4;
    // libpng's default error handler jumps back here, so a failure in any call below frees both
    // structs and returns an empty string.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &bytes, appendBytes, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

}  // namespace

bool writePng(const Image& image, const std::string& path) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() <
            static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
        log("writePng(\"%s\"): empty or short image", path.c_str());
        return false;
    }
    const std::string bytes = encodePng(image);
    if (bytes.empty()) {
        log("writePng(\"%s\"): the picture could not be encoded", path.c_str());
        return false;
    }
    // Replaced whole: a failed or interrupted write leaves the old file, never half a picture.
    return writeFileAtomically(path, bytes);
}

}  // namespace engine
