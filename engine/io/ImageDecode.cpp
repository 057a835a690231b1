/*
 * Turns PNG, JPEG and .pvr.ccz bytes into tightly packed RGBA pixels. decodeImage chooses the
 * decoder by looking at the bytes, not at the file name. For PNG and JPEG the size is first read
 * from the header, so the limit on the sides applies before SDL_image allocates any pixels.
 * decodeImageFile only fetches the bytes, from the resident files or the disk, and passes them on.
 * A failure comes back as an ImageError without an image.
 */
#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

#include "engine/base/Log.h"
#include "engine/base/ResidentFiles.h"
#include "engine/io/Image.h"
#include "engine/io/PvrCcz.h"

namespace engine {

namespace {

enum class Format { png, jpeg, pvrCcz, unknown };

Format sniff(std::string_view bytes) {
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0) return Format::png;
    // The casts matter where char is signed: 0xFF would otherwise compare as -1 and not match.
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xD8 &&
        static_cast<unsigned char>(bytes[2]) == 0xFF)
        return Format::jpeg;
    if (isPvrCcz(bytes)) return Format::pvrCcz;
    return Format::unknown;
}

struct Dimensions {
    uint32_t width = 0, height = 0;
    bool found = false;
};

// The size from the PNG's IHDR chunk, so a huge picture is refused before it is decoded.
Dimensions pngDimensions(std::string_view bytes) {
    // The 8-byte signature and a 4-byte chunk length put the type at 12, the width at 16 and the
    // height at 20, so 24 bytes are needed.
    if (bytes.size() < 24 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) return {};
    auto be32 = [&](size_t at) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        // Big-endian: bytes 00 00 02 00 give 512. Widening before the shift keeps a high first
        // byte from overflowing int.
        return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    };
    return {be32(16), be32(20), true};
}

// The size from the JPEG's first start-of-frame marker.
Dimensions jpegDimensions(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    // Skips the start-of-image marker, FF D8, which sniff() has already matched.
    size_t i = 2;
    while (i + 4 <= bytes.size()) {
        // A segment has to start with FF; anything else means the walk is out of step, so it gives
        // up.
        if (p[i] != 0xFF) return {};
        const unsigned char marker = p[i + 1];
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        // These markers stand alone without a length field; reading one would throw the walk out
        // of step.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            i += 2;
            continue;
        }
        const size_t length = (size_t{p[i + 2]} << 8) | p[i + 3];
        // C4, C8 and CC lie in the same range but do not start a frame: they are Huffman tables, a
        // reserved code and arithmetic coding conditions.
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            // After the marker, length and precision byte come the height at 5 and the width at 7,
            // in that order: 01 E0 02 80 is 480 high and 640 wide.
            if (i + 9 > bytes.size()) return {};
            return {(uint32_t{p[i + 7]} << 8) | p[i + 8], (uint32_t{p[i + 5]} << 8) | p[i + 6],
                    true};
        }
        // The length counts its own two bytes, so less than 2 is invalid. A length of 16 moves on
        // by 18, marker included.
        if (length < 2) return {};
        i += 2 + length;
    }
    return {};
}

ImageResult decodeWithSdlImage(std::string_view bytes, Format format) {
    const Dimensions size = format == Format::png ? pngDimensions(bytes) : jpegDimensions(bytes);
    if (!size.found) return {std::nullopt, ImageError::corrupt};
    // Compared as unsigned, so a size with its top bit set is refused rather than turning
    // negative.
    if (size.width > uint32_t(kMaxImageSide) || size.height > uint32_t(kMaxImageSide))
        return {std::nullopt, ImageError::tooLarge};

    // SDL_image starts its decoders lazily with unguarded flags; start them once, up front,
    // since the loader thread and the main thread may decode at the same time.
    static std::once_flag started;
    std::call_once(started, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
    // The stream reads `bytes` in place without copying, so they must outlive the decoding.
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!stream) return {std::nullopt, ImageError::corrupt};
    // The 1 hands the stream over: SDL_image closes it on success and on failure.
    SDL_Surface* decoded = IMG_LoadTyped_RW(stream, 1, format == Format::png ? "PNG" : "JPG");
    if (!decoded) return {std::nullopt, ImageError::corrupt};
    // RGBA32 means R, G, B, A in memory order on any byte order, which is the layout Image
    // promises.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (!rgba) return {std::nullopt, ImageError::corrupt};

    Image image;
    image.width = rgba->w;
    image.height = rgba->h;
    // The cast comes first so the product is computed as size_t; the largest allowed picture takes
    // 8192 * 8192 * 4 = 268435456 bytes.
    image.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    const size_t rowBytes = static_cast<size_t>(rgba->w) * 4;
    for (int y = 0; y < rgba->h; ++y) {
        // Copied row by row because the surface's pitch may exceed width * 4, while Image has no
        // padding.
        std::memcpy(image.rgba.data() + y * rowBytes,
                    static_cast<const unsigned char*>(rgba->pixels) + y * rgba->pitch, rowBytes);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return {std::move(image), ImageError::none};
}

}  // namespace

const char* imageErrorText(ImageError error) {
    switch (error) {
        case ImageError::none:
            return "no error";
        case ImageError::missing:
            return "file not found";
        case ImageError::unsupported:
            return "unsupported format";
        case ImageError::corrupt:
            return "truncated or corrupt data";
        case ImageError::tooLarge:
            return "larger than the texture limit";
    }
    // Reached only by a value outside the enumeration.
    return "unknown error";
}

ImageResult decodeImage(std::string_view bytes, const std::string& nameForLog) {
    const Format format = sniff(bytes);
    ImageResult result;
    switch (format) {
        case Format::png:
        case Format::jpeg:
            result = decodeWithSdlImage(bytes, format);
            break;
        case Format::pvrCcz:
            result = decodePvrCcz(bytes);
            break;
        case Format::unknown:
            result = {std::nullopt, ImageError::unsupported};
            break;
    }
    if (!result.image) {
        log("image \"%s\": %s", nameForLog.c_str(), imageErrorText(result.error));
    }
    return result;
}

ImageResult decodeImageFile(const std::string& path) {
    if (const ResidentFiles* held = residentFiles(); held && held->covers(path)) {
        // A covered path that is not held is reported missing without trying the disk.
        if (const std::string* bytes = held->find(path)) return decodeImage(*bytes, path);
        log("image \"%s\": %s", path.c_str(), imageErrorText(ImageError::missing));
        return {std::nullopt, ImageError::missing};
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        log("image \"%s\": %s", path.c_str(), imageErrorText(ImageError::missing));
        return {std::nullopt, ImageError::missing};
    }
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    return decodeImage(bytes, path);
}

}  // namespace engine
