// Replay on the sample clock, through the whole program headless in virtual time.
//   1. A 10-minute recording of 2,400 hits over a demo song: where every replayed hit started
//      (the mixer's log) against its place in the schedule (start sample + the sum of its
//      gaps), and where the song was heard against where the recording puts it. Beside it, the
//      same recording stepped as one-shot delays run on frames (each step may run up to a
//      frame late and the lateness carries over), computed for the same gaps.
//   2. The time to start the replay of a one-hour recording (40,000 entries), beside the time to
//      read the same file, interleaved, warm, as medians of several runs.
//   3. The recording library opened over 1,000 recordings of 300 hits each beside one over 5
//      (interleaved), the longest frame while its list is dragged through all rows, and what
//      reading every length at opening would cost instead.
//   bench_recording [--short]   (--short: a 1-minute recording and fewer runs, for a smoke run)

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "DrumKitTables.h"
#include "GameDataManager.h"
#include "GameLayer.h"
#include "GameScene.h"
#include "RV/RV_MusicManager.h"
#include "desktop/DesktopApp.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Context.h"
#include "engine/base/Dictionary.h"
#include "engine/io/FileUtils.h"
#include "engine/io/PlistReader.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "panels/RecordMusicLayer.h"
#include "record/RecordFile.h"
#include "record/RecordLibrary.h"
#include "record/RecordSchedule.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = engine::AudioEngine::kSampleRate;

// A recording of `hits` hits spread over `seconds`, at uneven gaps that are no whole number of
// microseconds, over `song` from `beginTime`; written as the recorder writes it.
void writeRecording(const std::string& folder, const std::string& name, int hits, double seconds,
                    const std::string& song, double beginTime) {
    std::filesystem::create_directories(folder);
    std::mt19937 random(5);
    const double mean = 0.95 * seconds / (hits + 1);  // the hits end before the recording does
    std::uniform_real_distribution<double> jitter(0.2, 1.8);
    RecordWriter writer;
    writer.begin(0, kRate);
    if (!song.empty()) writer.setSong(beginTime, song, 0.8f);
    int64_t sample = 0;
    for (int i = 0; i < hits; ++i) {
        sample += std::llround(mean * jitter(random) * kRate) + 7;
        writer.addHit(static_cast<int>(random() % 10), sample, 0.5f + 0.05f * (i % 10));
    }
    writer.addEnd(std::llround(seconds * kRate));
    std::string fileName = name;
    std::filesystem::remove(folder + name);
    if (saveRecording(*writer.dictionary(), folder, fileName) != RecordSaveResult::saved) {
        std::fprintf(stderr, "bench_recording: cannot save %s\n", name.c_str());
        std::exit(1);
    }
}

// Where each hit would start when every step is a one-shot delay that runs on the first frame
// at or after its due time, and each wait starts from the frame the step ran on.
std::vector<int64_t> frameSteppedStarts(const std::vector<RecordEntry>& entries, int64_t start) {
    const double frame = 1.0 / 60;
    std::vector<int64_t> starts;
    double now = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const double gap =
            std::max(0.0, static_cast<double>(std::strtof(entries[i].timeText.c_str(), nullptr)));
        now = std::ceil((now + gap) / frame - 1e-9) * frame;
        if (i + 1 < entries.size()) starts.push_back(start + std::llround(now * kRate));
    }
    return starts;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = argc > 1 && std::string(argv[1]) == "--short";
    ::setenv("DRUMKIT_RESOURCES", DRUMKIT_BENCH_RESOURCES, 0);
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       ("drumkit-bench-rec-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "music");
    desktop::Options options;
    options.headless = true;
    options.dataDir = (root / "data").string();
    options.musicDirs = {(root / "music").string()};
    auto app = std::make_unique<desktop::DesktopApp>(options);
    if (!app->start()) return 1;
    GameLayer* layer = nullptr;
    for (int i = 0; i < 600 && !layer; ++i) {
        app->advanceFrame();
        layer = GameScene::findPlaySurface();
    }
    if (!layer) {
        std::fprintf(stderr, "bench_recording: the play surface never came\n");
        return 1;
    }
    app->advance(1.5);
    engine::AudioEngine& audio = app->audio();
    RV_MusicManager::resetMusicData();
    const std::vector<std::string> songs = RV_MusicManager::getMusicURL();
    if (songs.empty()) {
        std::fprintf(stderr, "bench_recording: no demo song\n");
        return 1;
    }
    const std::string folder = (root / "data").string() + "/";

    // --- 1. Onsets and the song over a long replay ---
    const double seconds = quick ? 60 : 600;
    const int hits = quick ? 240 : 2400;
    const double beginTime = 3.25;
    writeRecording(folder, "long.plist", hits, seconds, songs[0], beginTime);
    engine::Dictionary root10;
    engine::PlistReader::readFile(folder + "long.plist", root10);
    const RecordContent content = RecordContent::fromDictionary(root10);
    const ReplaySchedule schedule(content.entries(), currentPadCount(), kRate);

    audio.takeStartLog();
    layer->playRecordMusic("long.plist");
    layer->showMusicPlayer("long", static_cast<float>(recordLengthSeconds(root10)));
    const int64_t start = layer->getReplay().cursor().startSample();
    const int64_t beginFrame = std::llround(beginTime * kRate);
    const double songLength = audio.music().lengthSeconds();
    std::vector<int64_t> started;
    int64_t worstSong = 0;
    int64_t songChecks = 0;
    const auto wallStart = Clock::now();
    while (layer->getIsPlayingRecord()) {
        app->advanceFrame();
        for (const engine::StartedVoice& voice : audio.takeStartLog())
            started.push_back(voice.sampleTime);
        const int64_t heard = audio.heardSample();
        const double position = audio.music().positionSeconds();
        // While the song plays (before its end), the frame heard must be where the recording
        // puts it: its begin frame plus the samples since the replay's start.
        if (heard > start + 4800 && audio.music().isPlaying() && position < songLength - 0.1) {
            const int64_t heardFrame = std::llround(position * kRate);
            worstSong = std::max(worstSong, std::abs(heardFrame - (beginFrame + heard - start)));
            ++songChecks;
        }
    }
    const double wallSeconds = std::chrono::duration<double>(Clock::now() - wallStart).count();
    int64_t worst = 0;
    const size_t compared = std::min(started.size(), schedule.hits().size());
    for (size_t i = 0; i < compared; ++i) {
        worst = std::max(worst, std::abs(started[i] - (start + schedule.hits()[i].offsetSamples)));
    }
    int64_t worstFramed = 0;
    const std::vector<int64_t> framed = frameSteppedStarts(content.entries(), start);
    for (size_t i = 0; i < framed.size() && i < schedule.hits().size(); ++i) {
        worstFramed =
            std::max(worstFramed, std::abs(framed[i] - (start + schedule.hits()[i].offsetSamples)));
    }
    std::printf("replay of %.0f s, %d hits over \"%s\" (%.1f s of wall time headless)\n", seconds,
                hits, std::filesystem::path(songs[0]).filename().c_str(), wallSeconds);
    std::printf("  hits started: %zu of %zu; late starts: %lld\n", started.size(),
                schedule.hits().size(), static_cast<long long>(audio.lateStarts()));
    std::printf("  largest onset error against the schedule: %lld samples (%.3f ms)\n",
                static_cast<long long>(worst), worst * 1000.0 / kRate);
    std::printf("  baseline, frame-stepped one-shot delays at 60 fps: %lld samples (%.1f ms)\n",
                static_cast<long long>(worstFramed), worstFramed * 1000.0 / kRate);
    std::printf(
        "  song: largest distance of the heard frame from the recording's place: %lld "
        "samples over %lld frames (song %.1f s long, so checked while it plays)\n",
        static_cast<long long>(worstSong), static_cast<long long>(songChecks), songLength);

    // --- 2. Starting an hour-long replay beside reading its file ---
    writeRecording(folder, "hour.plist", 40000, 3600, songs[0], 1.0);
    const int runs = quick ? 3 : 11;
    std::vector<double> readMs, startMs;
    for (int run = -1; run < runs; ++run) {  // run -1 warms both up
        auto t0 = Clock::now();
        engine::Dictionary* read = GameDataManager::getInstance()->readPlist("hour.plist", true);
        const double readTime =
            std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (read->count() != 40002) std::fprintf(stderr, "bench_recording: short read\n");
        engine::AutoreleasePool::drain();

        t0 = Clock::now();
        layer->playRecordMusic("hour.plist");
        const double startTime =
            std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        app->advanceFrame();
        layer->playingRecordEnd();
        app->advanceFrame();
        if (run >= 0) {
            readMs.push_back(readTime);
            startMs.push_back(startTime);
        }
    }
    const auto size = std::filesystem::file_size(folder + "hour.plist");
    std::printf("one-hour recording (40,000 entries, %.1f MB), median of %d runs:\n",
                static_cast<double>(size) / 1e6, runs);
    std::printf("  read the file (readPlist):     %7.2f ms\n", median(readMs));
    std::printf("  start its replay (playRecordMusic): %7.2f ms\n", median(startMs));

    // --- 3. The library over 1,000 recordings ---
    engine::FileUtils* files = engine::context().fileUtils;
    const std::string many = (root / "many").string() + "/";
    const std::string few = (root / "few").string() + "/";
    const int manyCount = quick ? 200 : 1000;
    for (int i = 0; i < manyCount; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "2024-01-%02d %02d:%02d:00.plist", 1 + i / 600,
                      (i / 60) % 10, i % 60);
        writeRecording(many, name, 300, 120, "", 0);
        if (i < 5) writeRecording(few, name, 300, 120, "", 0);
    }
    std::vector<double> openMany, openFew, eager;
    double worstScrollMs = 0;
    int64_t lengthsRead = 0;
    for (int run = -1; run < runs; ++run) {
        for (const bool isMany : {true, false}) {
            files->setWritablePath(isMany ? many : few);
            const auto t0 = Clock::now();
            RecordMusicLayer* panel = RecordMusicLayer::create();
            layer->addChild(panel, 100, 800);
            app->advanceFrame();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            if (isMany && run == 0) {
                lengthsRead = panel->library().filesRead();
                // Drag through every row, a row a frame.
                engine::TableView* table = panel->getTableView();
                for (float at = 0; at <= table->getMaxScroll(); at += 80) {
                    const auto s0 = Clock::now();
                    table->setScrollPosition(at);
                    app->advanceFrame();
                    worstScrollMs = std::max(
                        worstScrollMs,
                        std::chrono::duration<double, std::milli>(Clock::now() - s0).count());
                }
            }
            panel->removeFromParent();
            app->advanceFrame();
            if (run >= 0) (isMany ? openMany : openFew).push_back(ms);
        }
        if (run == 0) {
            const auto t0 = Clock::now();
            RecordLibrary all(many);
            all.reload();
            for (const std::string& name : all.names()) all.lengthOf(name + ".plist");
            eager.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
    }
    files->setWritablePath(folder);
    std::printf("recording library, median of %d openings (the panel made and its first frame):\n",
                runs);
    std::printf("  over %d recordings: %7.2f ms (lengths read: %lld)\n", manyCount,
                median(openMany), static_cast<long long>(lengthsRead));
    std::printf("  over 5 recordings:    %7.2f ms\n", median(openFew));
    std::printf("  longest frame dragging through all %d rows: %.2f ms\n", manyCount,
                worstScrollMs);
    std::printf("  reading every length at opening instead: %.1f ms\n", eager.front());

    app.reset();
    std::filesystem::remove_all(root);
    return 0;
}
