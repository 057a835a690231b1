/*
 * Builds a compressed texture file in memory from an RGBA image. encodePvrCcz assembles the whole
 * PVR texture first, header then pixels, deflates it in one call and puts the result behind a CCZ
 * header. The byte helpers shift values out explicitly because the two headers use opposite byte
 * orders, little-endian inside and big-endian outside.
 */
#include "PvrCcz.h"

#include <zlib.h>

namespace assetgen {

namespace {
void putLe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void putBe16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}
void putBe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
}  // namespace

std::vector<uint8_t> encodePvrCcz(const RgbaImage& image) {
    std::vector<uint8_t> pvr;
    pvr.reserve(52 + image.pixels.size());
    putLe32(pvr, 0x03525650u);
    putLe32(pvr, 0);
    for (uint8_t b : {uint8_t('r'), uint8_t('g'), uint8_t('b'), uint8_t('a'), uint8_t(8),
                      uint8_t(8), uint8_t(8), uint8_t(8)}) {
        pvr.push_back(b);
    }
    putLe32(pvr, 0);  // colour space
    putLe32(pvr, 0);  // channel type
    putLe32(pvr, static_cast<uint32_t>(image.height));
    putLe32(pvr, static_cast<uint32_t>(image.width));
    putLe32(pvr, 1);  // depth
    putLe32(pvr, 1);  // surfaces
    putLe32(pvr, 1);  // faces
    putLe32(pvr, 1);  // mipmap levels
    putLe32(pvr, 0);  // metadata size
    pvr.insert(pvr.end(), image.pixels.begin(), image.pixels.end());

    // compressBound gives the worst case, so one call is enough. packedSize goes in as the
    // capacity and comes back as the length used, hence the trim below.
    uLongf packedSize = compressBound(static_cast<uLong>(pvr.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, pvr.data(), static_cast<uLong>(pvr.size()), 6) !=
        Z_OK) {
        // An empty vector signals failure; a successful result holds at least the 16 header bytes.
        return {};
    }
    packed.resize(packedSize);

    std::vector<uint8_t> out;
    out.reserve(16 + packed.size());
    for (char c : {'C', 'C', 'Z', '!'}) out.push_back(static_cast<uint8_t>(c));
    putBe16(out, 0);  // zlib
    putBe16(out, 2);  // version
    putBe32(out, 0);  // reserved
    // Counts header and pixels: a 64 x 64 image gives 52 + 16384 = 16436.
    putBe32(out, static_cast<uint32_t>(pvr.size()));
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

}  // namespace assetgen
