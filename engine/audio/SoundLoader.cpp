#include "engine/audio/SoundLoader.h"

#include <algorithm>
#include <vector>

#include "engine/audio/AudioFile.h"
#include "engine/audio/Resampler.h"
#include "engine/base/Log.h"

namespace engine {

std::shared_ptr<const Sound> loadSound(const std::string& path, int deviceRate) {
    AudioFile file;
    if (!file.open(path)) {
        log("audio: cannot load sound \"%s\": %s", path.c_str(), file.error().c_str());
        return nullptr;
    }
    const int channels = file.channelCount();
    // Read to the end instead of trusting the reported length, which some formats estimate.
    // The reported length sizes the buffer once, and what is kept is trimmed to what was read:
    // a buffer grown by doubling would hold up to twice the sound for as long as it is loaded.
    std::vector<float> decoded;
    decoded.reserve(static_cast<std::size_t>(std::max<int64_t>(0, file.frameCount()) * channels));
    std::vector<float> chunk(static_cast<std::size_t>(8192 * channels));
    while (true) {
        const int64_t got = file.read(chunk.data(), 8192);
        if (got <= 0) break;
        decoded.insert(decoded.end(), chunk.begin(), chunk.begin() + got * channels);
    }
    if (decoded.empty() && file.frameCount() > 0) {
        log("audio: cannot decode sound \"%s\"", path.c_str());
        return nullptr;
    }
    if (file.sampleRate() == deviceRate) {
        decoded.shrink_to_fit();
        return std::make_shared<const Sound>(std::move(decoded), channels);
    }
    std::vector<float> resampled = resampleWhole(decoded, channels, file.sampleRate(), deviceRate);
    return std::make_shared<const Sound>(std::move(resampled), channels);
}

}  // namespace engine
