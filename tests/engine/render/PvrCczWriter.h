#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

// Builds ".pvr.ccz" bytes the way the asset generator does, with knobs to break them.
struct PvrCczSpec {
    int width = 3;
    int height = 2;
    std::vector<uint8_t> rgba;  // filled with a pattern when empty
    std::string metadata;       // opaque bytes between header and pixels
    unsigned char format[8] = {'r', 'g', 'b', 'a', 8, 8, 8, 8};
    uint32_t version = 0x03525650;
    uint16_t compression = 0;  // 0 = zlib
    int lengthDelta = 0;       // added to the declared uncompressed length
};

inline std::vector<uint8_t> patternPixels(int width, int height) {
    std::vector<uint8_t> p(size_t(width) * height * 4);
    for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i * 37 + 11);
    return p;
}

inline std::string makePvrCcz(PvrCczSpec texture) {
    if (texture.rgba.empty()) texture.rgba = patternPixels(texture.width, texture.height);
    std::string pvr;
    auto le32 = [&pvr](uint32_t v) {
        for (int i = 0; i < 4; ++i) pvr.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    le32(texture.version);
    le32(0);  // flags
    pvr.append(reinterpret_cast<const char*>(texture.format), 8);
    le32(0);  // colour space
    le32(0);  // channel type: unsigned normalised bytes
    le32(static_cast<uint32_t>(texture.height));
    le32(static_cast<uint32_t>(texture.width));
    le32(1);  // depth
    le32(1);  // surfaces
    le32(1);  // faces
    le32(1);  // mip levels
    le32(static_cast<uint32_t>(texture.metadata.size()));
    pvr += texture.metadata;
    pvr.append(reinterpret_cast<const char*>(texture.rgba.data()), texture.rgba.size());

    uLongf packedSize = compressBound(static_cast<uLong>(pvr.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
             reinterpret_cast<const Bytef*>(pvr.data()), static_cast<uLong>(pvr.size()));
    packed.resize(packedSize);

    std::string out = "CCZ!";
    auto be16 = [&out](uint16_t v) {
        out.push_back(static_cast<char>(v >> 8));
        out.push_back(static_cast<char>(v & 0xFF));
    };
    auto be32 = [&out](uint32_t v) {
        for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    be16(texture.compression);
    be16(2);  // version
    be32(0);  // reserved
    be32(static_cast<uint32_t>(static_cast<int64_t>(pvr.size()) + texture.lengthDelta));
    return out + packed;
}
