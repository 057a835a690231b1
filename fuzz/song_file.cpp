// Any file as a song in a music folder: the library lists it only when the player can open it
// at a sample rate it plays, and playing it (from the start, and from its middle as a replay
// would) decodes, downmixes and resamples it to the device rate in bounded memory and time.
// (From the middle may give more than from the start: libsndfile ends a read at the first
// MP3 frame it cannot decode, and a seek can land past it.)

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "desktop/MusicLibrary.h"
#include "engine/audio/AudioFile.h"
#include "engine/audio/MusicDecoder.h"

namespace {

constexpr int kDeviceRate = 48000;
constexpr int kRingFrames = 16384;
constexpr int64_t kMaxFrames = 1 << 20;  // about 22 s at the device rate: enough to see it go

// Device-rate frames the decoder gives from `startFrame`, up to kMaxFrames.
int64_t playedFrames(const std::string& path, int64_t startFrame) {
    std::string error;
    auto decoder = engine::MusicDecoder::open(path, startFrame, kDeviceRate, kRingFrames, error);
    if (!decoder) return -1;
    std::vector<float> out(static_cast<size_t>(kRingFrames) * 2);
    int64_t frames = 0;
    while (frames < kMaxFrames) {
        const bool done = decoder->fill();
        frames += decoder->feed()->ring.read(out.data(), kRingFrames);
        if (done && decoder->feed()->ring.readableFrames() == 0) break;
    }
    return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using fuzzsupport::check;
    // The bytes as a file without touching the disk.
    const int fd = memfd_create("song", MFD_CLOEXEC);
    if (fd < 0) return 0;
    if (::write(fd, data, size) != static_cast<ssize_t>(size)) {
        ::close(fd);
        return 0;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);

    const bool listed = desktop::MusicLibrary::probe(path).has_value();
    engine::AudioFile file;
    const bool opened = file.open(path);
    check(!listed || opened, "a listed song the player cannot open");
    if (opened) {
        check(engine::isPlayableSampleRate(file.sampleRate()), "a song at a rate not played");
        check(file.channelCount() == 1 || file.channelCount() == 2, "more than stereo read");
        const int64_t whole = playedFrames(path, 0);
        check(whole >= 0, "a song that opens once and not twice");
        check(playedFrames(path, file.frameCount() / 2) >= 0, "a song that cannot open again");
    }
    ::close(fd);
    return 0;
}
