#include "engine/runtime/backends/PngWriter.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "engine/base/Log.h"

namespace engine {

bool writePng(const Image& image, const std::string& path) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4) {
        log("writePng(\"%s\"): empty or short image", path.c_str());
        return false;
    }
    // A temporary beside the target, renamed over it, so a failed write leaves no half file.
    const std::string temporary = path + ".part";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        log("writePng(\"%s\"): cannot open for writing", path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    volatile bool ok = png && info;  // read after a longjmp
    if (ok && setjmp(png_jmpbuf(png))) ok = false;
    if (ok) {
        std::vector<png_const_bytep> rows(image.height);
        for (int y = 0; y < image.height; ++y)
            rows[y] = image.rgba.data() + size_t(y) * image.width * 4;
        png_init_io(png, file);
        png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        png_write_image(png, const_cast<png_bytepp>(rows.data()));
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    if (std::fclose(file) != 0) ok = false;
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        std::remove(temporary.c_str());
        log("writePng(\"%s\"): write failed", path.c_str());
    }
    return ok;
}

}  // namespace engine
