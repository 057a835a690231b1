// A recording rendered offline through the engine's own mixer into a WAV file.

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "DrumKitTables.h"
#include "KitSounds.h"
#include "desktop/ExportTarget.h"
#include "desktop/RecordTransfer.h"
#include "desktop/ResourceLocation.h"
#include "desktop/SongLocation.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Dictionary.h"
#include "engine/io/AtomicFileWriter.h"
#include "engine/io/PlistReader.h"
#include "record/RecordFile.h"
#include "record/RecordSchedule.h"

namespace desktop {

namespace {

constexpr int kSampleRate = engine::AudioEngine::kSampleRate;
constexpr int kChunkFrames = 4800;
// Plays are handed to the mixer this far ahead of what it has mixed (its schedule is bounded).
constexpr int64_t kLookAheadFrames = kSampleRate / 2;
// After the recording's end the last sounds ring out this long.
constexpr int64_t kTailFrames = 2 * kSampleRate;

struct WavSink {
    SNDFILE* file = nullptr;
    bool failed = false;
};

// Called by the pulled mixer after each buffer; offline, so writing a file here is fine.
void writeToWav(void* user, const float* frames, int frameCount, int64_t) {
    auto* sink = static_cast<WavSink*>(user);
    if (sink->failed) return;
    if (sf_writef_float(sink->file, frames, frameCount) != frameCount) sink->failed = true;
}

// While it lives, SIGINT and SIGTERM ask the render to stop instead of ending the process, so
// the temporary file goes with it.
class StopOnSignal {
  public:
    StopOnSignal() {
        s_requested = 0;
        struct sigaction action {};
        action.sa_handler = [](int) { s_requested = 1; };
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &m_int);
        ::sigaction(SIGTERM, &action, &m_term);
    }
    ~StopOnSignal() {
        ::sigaction(SIGINT, &m_int, nullptr);
        ::sigaction(SIGTERM, &m_term, nullptr);
    }
    StopOnSignal(const StopOnSignal&) = delete;
    StopOnSignal& operator=(const StopOnSignal&) = delete;
    static bool requested() { return s_requested != 0; }

  private:
    static inline volatile std::sig_atomic_t s_requested = 0;
    struct sigaction m_int {};
    struct sigaction m_term {};
};

}  // namespace

TransferOutcome exportRecordingToWav(const std::string& folder, const std::string& name,
                                     const std::string& wavPath, bool withSong, bool replace,
                                     const std::string& resourceRoot) {
    const std::string path = recordingPath(folder, name);
    if (path.empty()) return {2, "no recording named \"" + name + "\" in " + folder};
    if (auto refused = refuseExportTarget(wavPath, replace)) return *refused;
    engine::Dictionary root;
    if (engine::PlistReader::readFile(path, root) != engine::PlistReadResult::ok) {
        return {1, "the recording " + path + " cannot be read"};
    }
    const std::string resources =
        resourceRoot.empty() ? findResourceRoot(currentExecutablePath()) : resourceRoot;
    if (resources.empty()) return {1, "the pad sounds were not found"};
    const RecordContent content = RecordContent::fromDictionary(root);
    const ReplaySchedule schedule(content.entries(), currentPadCount(), kSampleRate);

    // Written to a temporary file beside the target and put in place at the end, so a failed
    // export never leaves half a file under the name asked for, nor anything else behind.
    engine::PendingFile part(wavPath);
    if (!part.isOpen()) return {1, "cannot write " + wavPath + ": " + std::strerror(errno)};
    SF_INFO info{};
    info.samplerate = kSampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    WavSink sink;
    sink.file = sf_open_fd(part.fd(), SFM_WRITE, &info, SF_FALSE);
    if (!sink.file) return {1, "cannot write " + wavPath + ": " + sf_strerror(nullptr)};
    const StopOnSignal stop;

    engine::AudioEngine audio;
    audio.setPathResolver(
        [&resources](const std::string& sound) { return resources + "/sounds/" + sound; });
    audio.setOutputTap(&writeToWav, &sink);
    engine::AudioOptions headless;
    headless.headless = true;
    audio.open(headless);

    const std::string songPath = content.song() ? songPathForLocation(content.song()->url) : "";
    if (withSong && !songPath.empty() && audio.music().load(songPath)) {
        audio.music().setVolume(content.song()->volume);
        audio.music().playAt(0, content.song()->beginTimeSeconds);
    }

    const int64_t end = schedule.lengthSamples();
    const int64_t total = end + kTailFrames;
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    int takes[kPadsPerRow] = {};
    loadKitSoundTable(resources + "/sounds/kit.txt");
    size_t next = 0;
    int shownPercent = -1;
    bool songStopped = false;
    while (audio.sampleClock() < total && !sink.failed && !StopOnSignal::requested()) {
        const int64_t horizon = audio.sampleClock() + kLookAheadFrames;
        const auto& hits = schedule.hits();
        for (; next < hits.size() && hits[next].offsetSamples < horizon; ++next) {
            const ScheduledHit& hit = hits[next];
            // The hit's layer, its takes in turn, as the kit plays them.
            const KitVoice voice =
                kitSoundTable().voiceFor(hit.drumTag, hit.stroke, takes[hit.drumTag]++);
            engine::AudioEngine::EffectOptions options;
            options.gain = voice.gain;
            options.chokeGroup = voice.chokeGroup;
            options.chokes = voice.chokes;
            audio.setEffectsVolume(hit.volume);
            audio.playEffectAt(voice.file, hit.offsetSamples, options);
        }
        if (!songStopped && audio.sampleClock() >= end) {
            audio.music().stop();  // the song stops where the recording ended
            songStopped = true;
        }
        audio.pull(static_cast<int>(std::min<int64_t>(kChunkFrames, total - audio.sampleClock())));
        const int percent =
            static_cast<int>(100 * audio.sampleClock() / std::max<int64_t>(1, total));
        if (terminal && percent != shownPercent) {
            std::fprintf(stderr, "\rexporting \"%s\": %3d%%", name.c_str(), percent);
            shownPercent = percent;
        }
    }
    if (terminal) std::fputs("\n", stderr);
    audio.close();
    const bool closed = sf_close(sink.file) == 0;
    if (StopOnSignal::requested()) return {1, "stopped; " + wavPath + " was not written"};
    if (sink.failed || !closed) {
        return {1, "cannot write " + wavPath + ": " + sf_strerror(nullptr)};
    }
    if (auto failed = commitExport(part, wavPath, replace)) return *failed;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(total) / kSampleRate);
    return {0, "wrote \"" + name + "\" (" + std::to_string(schedule.hits().size()) + " hits, " +
                   seconds + " s) to " + wavPath};
}

}  // namespace desktop
