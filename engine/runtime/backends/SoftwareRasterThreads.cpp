#include "engine/runtime/backends/SoftwareRasterThreads.h"

#include <cstdlib>
#include <string>

namespace engine {

void preferFewSoftwareRasterThreads() {
    // The rasteriser reads its thread count once, when it makes its first screen.
    const std::string threads = std::to_string(kSoftwareRasterThreads);
    ::setenv("LP_NUM_THREADS", threads.c_str(), /*overwrite=*/0);
}

}  // namespace engine
