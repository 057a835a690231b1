// Any bytes as a ".pvr.ccz" texture: a picture whose pixel buffer matches its size within the
// side limit, or an error; never a crash, an overread or a huge allocation.

#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/io/PvrCcz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const engine::ImageResult result =
        engine::decodePvrCcz(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!result.image) {
        fuzzsupport::check(result.error != engine::ImageError::none, "no picture and no error");
        return 0;
    }
    const engine::Image& image = *result.image;
    fuzzsupport::check(image.width > 0 && image.height > 0 &&
                           image.width <= engine::kMaxImageSide &&
                           image.height <= engine::kMaxImageSide,
                       "a picture size out of range");
    fuzzsupport::check(image.rgba.size() ==
                           static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4,
                       "pixels that do not match the size");
    return 0;
}
