#include <zlib.h>

#include <cstring>
#include <memory>

#include "engine/io/PvrCcz.h"

namespace engine {

namespace {

uint32_t readBigEndian32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

uint16_t readBigEndian16(const unsigned char* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t readLittleEndian32(const unsigned char* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

ImageResult failure(ImageError error) {
    return {std::nullopt, error};
}

// The largest texture we accept, plus room for metadata: a bigger declared length is refused
// before anything is allocated, so a hostile header cannot ask for gigabytes.
constexpr uint64_t kMaxUncompressedBytes =
    uint64_t{kMaxImageSide} * kMaxImageSide * 4 + kPvr3HeaderSize + (1u << 20);

}  // namespace

bool isPvrCcz(std::string_view bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "CCZ!", 4) == 0;
}

ImageResult decodePvrCcz(std::string_view bytes) {
    if (!isPvrCcz(bytes)) return failure(ImageError::unsupported);
    if (bytes.size() < kCczHeaderSize) return failure(ImageError::corrupt);
    const auto* header = reinterpret_cast<const unsigned char*>(bytes.data());
    if (readBigEndian16(header + 4) != 0) return failure(ImageError::unsupported);
    const uint32_t length = readBigEndian32(header + 12);
    if (length < kPvr3HeaderSize) return failure(ImageError::corrupt);
    if (length > kMaxUncompressedBytes) return failure(ImageError::tooLarge);

    // Not zeroed: a short file declaring a large length costs no more memory than the stream
    // really fills.
    const std::unique_ptr<unsigned char[]> data(new unsigned char[length]);
    uLongf produced = length;
    const int status = uncompress(data.get(), &produced, header + kCczHeaderSize,
                                  static_cast<uLong>(bytes.size() - kCczHeaderSize));
    // A stream that ends early, or one holding more than the header said, is damaged.
    if (status != Z_OK || produced != length) return failure(ImageError::corrupt);

    const unsigned char* pvr = data.get();
    if (readLittleEndian32(pvr) != kPvr3Version) return failure(ImageError::unsupported);
    static const unsigned char kRgba8888[8] = {'r', 'g', 'b', 'a', 8, 8, 8, 8};
    if (std::memcmp(pvr + 8, kRgba8888, 8) != 0) return failure(ImageError::unsupported);
    const uint32_t channelType = readLittleEndian32(pvr + 20);
    const uint32_t height = readLittleEndian32(pvr + 24);
    const uint32_t width = readLittleEndian32(pvr + 28);
    const uint32_t depth = readLittleEndian32(pvr + 32);
    const uint32_t surfaces = readLittleEndian32(pvr + 36);
    const uint32_t faces = readLittleEndian32(pvr + 40);
    const uint32_t metadataSize = readLittleEndian32(pvr + 48);
    // Channel type 0 is unsigned normalised bytes; the signed or integer kinds are not pictures.
    if (channelType != 0 || depth != 1 || surfaces != 1 || faces != 1)
        return failure(ImageError::unsupported);
    if (width == 0 || height == 0) return failure(ImageError::corrupt);
    if (width > uint32_t(kMaxImageSide) || height > uint32_t(kMaxImageSide))
        return failure(ImageError::tooLarge);

    const uint64_t pixelBytes = uint64_t{width} * height * 4;
    const uint64_t pixelStart = uint64_t{kPvr3HeaderSize} + metadataSize;
    if (pixelStart + pixelBytes > length) return failure(ImageError::corrupt);

    Image image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.rgba.assign(pvr + pixelStart, pvr + pixelStart + pixelBytes);
    return {std::move(image), ImageError::none};
}

}  // namespace engine
