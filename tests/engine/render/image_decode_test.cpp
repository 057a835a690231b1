/*
 * Checks the image decoders on files built in memory: PVR textures in a CCZ container from
 * makePvrCcz, and PNG and JPEG pictures encoded with SDL_image. Good files must give back the
 * right size and RGBA bytes. Damaged ones are made by cutting the bytes, changing one field of the
 * description or patching the header, and must give no image or a particular error. Size limits
 * are tested with headers that promise far more than the file holds.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>

#include "PvrCczWriter.h"
#include "engine/io/Image.h"
#include "engine/io/PvrCcz.h"

using namespace engine;

TEST(PvrCcz, RoundTripKeepsEveryPixel) {
    PvrCczSpec texture;
    texture.width = 5;
    // Unequal sides expose swapped dimensions, since the header stores height before width.
    texture.height = 3;
    // The length is not a multiple of four, so the pixels start at an unaligned offset and the
    // decoder has to honour the metadata size.
    texture.metadata = std::string("\x01\x02\x03 odd-sized metadata");  // 23 bytes
    const std::string file = makePvrCcz(texture);
    const ImageResult result = decodeImage(file, "round trip");
    ASSERT_TRUE(result.image) << imageErrorText(result.error);
    EXPECT_EQ(result.image->width, 5);
    EXPECT_EQ(result.image->height, 3);
    EXPECT_EQ(result.image->rgba, patternPixels(5, 3));
}

TEST(PvrCcz, TruncatedFilesAreCorruptAtEveryLength) {
    const std::string file = makePvrCcz({});
    // Every cut, from an empty file to one byte short, is refused without reading past the end.
    for (size_t length = 4; length < file.size(); ++length) {
        // The loop begins at 4, the length of the "CCZ!" magic. The 2-byte cut below lacks a full
        // magic, so only the absence of an image is checked there, not the error.
        const ImageResult result = decodePvrCcz(std::string_view(file.data(), length));
        EXPECT_FALSE(result.image) << "cut at " << length;
        EXPECT_EQ(result.error, ImageError::corrupt) << "cut at " << length;
    }
    EXPECT_FALSE(decodePvrCcz(std::string_view(file.data(), 2)).image);
}

TEST(PvrCcz, OtherFormatsAndBrokenHeadersAreRefused) {
    struct Case {
        const char* what;
        PvrCczSpec texture;
        ImageError expected;
    };
    std::vector<Case> cases;
    // Each case changes one thing in an otherwise valid 3 x 2 texture, so the expected error can
    // only come from that change.
    auto add = [&](const char* what, auto change, ImageError expected) {
        PvrCczSpec texture;
        change(texture);
        cases.push_back({what, texture, expected});
    };
    add(
        "bgra order", [](PvrCczSpec& s) { std::memcpy(s.format, "bgra\x08\x08\x08\x08", 8); },
        ImageError::unsupported);
    add(
        "rgba4444", [](PvrCczSpec& s) { std::memcpy(s.format, "rgba\x04\x04\x04\x04", 8); },
        ImageError::unsupported);
    add(
        "compressed PVRTC", [](PvrCczSpec& s) { std::memset(s.format, 0, 8); },
        ImageError::unsupported);
    add(
        "PVR version 2", [](PvrCczSpec& s) { s.version = 52; }, ImageError::unsupported);
    add(
        "bzip2 container", [](PvrCczSpec& s) { s.compression = 1; }, ImageError::unsupported);
    // The data unpacks to 76 bytes, a 52-byte header and 24 of pixels, but 92 are declared. The
    // next case declares 75, one too few.
    add(
        "length too long", [](PvrCczSpec& s) { s.lengthDelta = 16; }, ImageError::corrupt);
    add(
        "length too short", [](PvrCczSpec& s) { s.lengthDelta = -1; }, ImageError::corrupt);
    // The declared length matches the data here. Only comparing the 8 pixel bytes with the 3 * 2 *
    // 4 = 24 that the dimensions need reveals the damage.
    add(
        "pixels missing", [](PvrCczSpec& s) { s.rgba.assign(8, 0); }, ImageError::corrupt);
    for (const Case& c : cases) {
        const ImageResult result = decodeImage(makePvrCcz(c.texture), c.what);
        EXPECT_FALSE(result.image) << c.what;
        EXPECT_EQ(result.error, c.expected) << c.what;
    }
}

TEST(PvrCcz, HugeDeclaredSizesAreRefusedBeforeAllocating) {
    PvrCczSpec texture;
    // The uncompressed length is the big-endian number at bytes 12 to 15, after magic,
    // compression, version and reserved field.
    std::string file = makePvrCcz(texture);
    // A declared length of 4 GiB - 1: refused from the header alone.
    for (int i = 12; i < 16; ++i) file[i] = '\xFF';
    EXPECT_EQ(decodePvrCcz(file).error, ImageError::tooLarge);

    // A picture wider than the limit, honestly compressed (its pixels are never there).
    texture.width = kMaxImageSide + 1;
    texture.height = 1;
    // Not empty, so makePvrCcz does not fill in a full pattern. Expecting tooLarge and not corrupt
    // means the side limit is checked before the pixel count.
    texture.rgba.assign(16, 0);
    EXPECT_EQ(decodePvrCcz(makePvrCcz(texture)).error, ImageError::tooLarge);
}

namespace {

// PNG or JPEG bytes of a 4 x 2 picture, made with SDL_image.
std::string encoded(bool jpeg) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 40, 10, 255));
    SDL_Rect right{2, 0, 2, 2};
    // JPEG has no alpha channel, so its right half is opaque. The PNG uses 128 to show that
    // transparency is carried through.
    SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 0, 0, 255, jpeg ? 255 : 128));
    std::vector<char> buffer(1 << 16);
    SDL_RWops* out = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    if (jpeg) {
        // The 0 keeps SDL_image from closing the stream, whose position is still needed below to
        // tell how many bytes were written.
        IMG_SaveJPG_RW(s, out, 0, 100);
    } else {
        IMG_SavePNG_RW(s, out, 0);
    }
    const Sint64 size = SDL_RWtell(out);
    SDL_RWclose(out);
    SDL_FreeSurface(s);
    // SDL_RWtell returns a negative number on failure, which would turn into a huge size_t;
    // clamping gives an empty string instead.
    return std::string(buffer.data(), size_t(std::max<Sint64>(size, 0)));
}

}  // namespace

TEST(ImageDecode, PngAndJpegDecodeToRgba) {
    const ImageResult png = decodeImage(encoded(false), "png");
    ASSERT_TRUE(png.image);
    EXPECT_EQ(png.image->width, 4);
    EXPECT_EQ(png.image->height, 2);
    const uint8_t* left = &png.image->rgba[0];
    // Pixel 3 of the first row, four bytes each, lies in the half-transparent part. Its blue stays
    // 255 and is not scaled to 128, so colours are not premultiplied by alpha.
    const uint8_t* right = &png.image->rgba[3 * 4];
    EXPECT_EQ(std::vector<uint8_t>(left, left + 4), (std::vector<uint8_t>{200, 40, 10, 255}));
    EXPECT_EQ(std::vector<uint8_t>(right, right + 4), (std::vector<uint8_t>{0, 0, 255, 128}));

    const std::string jpegBytes = encoded(true);
    ASSERT_GT(jpegBytes.size(), 100u);
    const ImageResult jpeg = decodeImage(jpegBytes, "jpeg");
    ASSERT_TRUE(jpeg.image);
    EXPECT_EQ(jpeg.image->width, 4);
    EXPECT_EQ(jpeg.image->height, 2);
    EXPECT_NEAR(jpeg.image->rgba[0], 200, 24);  // lossy
}

TEST(ImageDecode, DamagedOrUnknownFilesAreRefused) {
    const std::string png = encoded(false);
    EXPECT_EQ(decodeImage(png.substr(0, png.size() / 2), "half png").error, ImageError::corrupt);
    // The cut falls right after the IHDR width: 8 bytes of signature, 4 of length, 4 of type and 4
    // of width. A known signature makes this corrupt, not unsupported.
    EXPECT_EQ(decodeImage(png.substr(0, 20), "png header only").error, ImageError::corrupt);
    const std::string jpeg = encoded(true);
    EXPECT_FALSE(decodeImage(jpeg.substr(0, 40), "jpeg header only").image);
    EXPECT_EQ(decodeImage("GIF89a....", "gif").error, ImageError::unsupported);
    EXPECT_EQ(decodeImage("", "empty").error, ImageError::unsupported);
    EXPECT_EQ(decodeImageFile("/nonexistent/picture.png").error, ImageError::missing);
}

TEST(ImageDecode, HugePicturesAreRefusedFromTheirHeader) {
    // The width is big-endian at bytes 16 to 19: 0x000186A0 is 100000. The chunk's checksum is
    // left stale, so the size check must come before a decoder verifies it.
    std::string png = encoded(false);
    // IHDR width := 100000; the check fires before any decoding.
    png[16] = 0, png[17] = 1, png[18] = static_cast<char>(0x86), png[19] = static_cast<char>(0xA0);
    EXPECT_EQ(decodeImage(png, "wide png").error, ImageError::tooLarge);

    std::string jpeg = encoded(true);
    // FF C0 starts the baseline frame header: marker, 2 bytes of length, 1 of precision, then the
    // height. Offset 5 is therefore the height's high byte.
    const size_t sof = jpeg.find("\xFF\xC0", 2);
    ASSERT_NE(sof, std::string::npos);
    jpeg[sof + 5] = static_cast<char>(0xFF);  // height 65280+
    EXPECT_EQ(decodeImage(jpeg, "tall jpeg").error, ImageError::tooLarge);
}
