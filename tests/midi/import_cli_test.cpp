// `drumkit --import FILE.mid` run as a user runs it: MIDI files from other programs become
// recordings with every note at its time, and files that cannot be timed are refused with a
// message and an exit code, leaving no recording behind.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DrumKitTables.h"
#include "desktop/RecordTransfer.h"
#include "engine/base/Dictionary.h"
#include "engine/io/PlistReader.h"
#include "record/RecordFile.h"
#include "record/RecordSchedule.h"
#include "tests/support/AutoreleasePoolDrain.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> varLen(uint32_t value) {
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(value & 0x7F)};
    while (value >>= 7) bytes.insert(bytes.begin(), static_cast<uint8_t>(0x80 | (value & 0x7F)));
    return bytes;
}

// A track body built event by event, each after a gap in ticks.
struct TrackBody {
    std::vector<uint8_t> bytes;
    TrackBody& event(uint32_t gapTicks, std::initializer_list<uint8_t> data) {
        const std::vector<uint8_t> gap = varLen(gapTicks);
        bytes.insert(bytes.end(), gap.begin(), gap.end());
        bytes.insert(bytes.end(), data);
        return *this;
    }
    TrackBody& drum(uint32_t gapTicks, uint8_t note) { return event(gapTicks, {0x99, note, 100}); }
    TrackBody& tempo(uint32_t gapTicks, uint32_t microsecondsPerQuarter) {
        return event(gapTicks,
                     {0xFF, 0x51, 0x03, static_cast<uint8_t>(microsecondsPerQuarter >> 16),
                      static_cast<uint8_t>(microsecondsPerQuarter >> 8),
                      static_cast<uint8_t>(microsecondsPerQuarter)});
    }
    TrackBody& end(uint32_t gapTicks) { return event(gapTicks, {0xFF, 0x2F, 0x00}); }
};

std::vector<uint8_t> midiFile(int format, uint16_t division, const std::vector<TrackBody>& tracks) {
    std::vector<uint8_t> f = {'M',
                              'T',
                              'h',
                              'd',
                              0,
                              0,
                              0,
                              6,
                              0,
                              static_cast<uint8_t>(format),
                              0,
                              static_cast<uint8_t>(tracks.size()),
                              static_cast<uint8_t>(division >> 8),
                              static_cast<uint8_t>(division)};
    for (const TrackBody& t : tracks) {
        const auto n = static_cast<uint32_t>(t.bytes.size());
        f.insert(f.end(),
                 {'M', 'T', 'r', 'k', static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                  static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
        f.insert(f.end(), t.bytes.begin(), t.bytes.end());
    }
    return f;
}

struct Outcome {
    int exitCode = -1;
    std::string output;  // stdout and stderr
};

class ImportCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "drumkit-import-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        fs::create_directories(dir / "data");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Writes `bytes` as NAME.mid and runs the import of it.
    Outcome import(const std::string& name, const std::vector<uint8_t>& bytes) {
        const fs::path file = dir / (name + ".mid");
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        const std::string data = (dir / "data").string(), path = file.string();
        const char* argv[] = {DRUMKIT_EXECUTABLE, "--data-dir", data.c_str(),
                              "--import",         path.c_str(), nullptr};
        int ends[2];
        Outcome outcome;
        if (::pipe2(ends, O_CLOEXEC) != 0) return outcome;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 2);
        pid_t pid = -1;
        const bool spawned = ::posix_spawn(&pid, DRUMKIT_EXECUTABLE, &actions, nullptr,
                                           const_cast<char**>(argv), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        char buffer[4096];
        for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
            outcome.output.append(buffer, static_cast<size_t>(got));
        ::close(ends[0]);
        int status = 0;
        if (spawned && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            outcome.exitCode = WEXITSTATUS(status);
        return outcome;
    }

    // The recording NAME the import saved, as the replay schedules it at 48 kHz.
    ReplaySchedule recording(const std::string& name) {
        engine::Dictionary root;
        const std::string path = desktop::recordingPath((dir / "data").string() + "/", name);
        EXPECT_EQ(engine::PlistReader::readFile(path, root), engine::PlistReadResult::ok) << name;
        return ReplaySchedule(RecordContent::fromDictionary(root).entries(), currentPadCount(),
                              48000);
    }

    fs::path dir;
};

struct Hit {
    int pad;
    int64_t sample;
    bool operator==(const Hit&) const = default;
};

std::vector<Hit> hitsOf(const ReplaySchedule& schedule) {
    std::vector<Hit> hits;
    for (const ScheduledHit& hit : schedule.hits())
        hits.push_back({hit.drumTag, hit.offsetSamples});
    return hits;
}

void PrintTo(const Hit& hit, std::ostream* out) {
    *out << "pad " << hit.pad << " at " << hit.sample;
}

}  // namespace

// Format 2: each track is a pattern with its own tempo, played after the one before; notes of
// the second pattern are placed after the first one's end, by its own tempo.
TEST_F(ImportCommand, PatternsOfAFormat2FilePlayOneAfterAnother) {
    // At 120 BPM: bass drum at 0, snare at 0.5 s, the pattern ends at 2 s. Then at 60 BPM: bass
    // drum at 2 s, snare at 3 s, the end at 4 s.
    TrackBody first, second;
    first.drum(0, 36).drum(480, 38).end(1440);
    second.tempo(0, 1000000).drum(0, 36).drum(480, 38).end(480);
    const Outcome run = import("patterns", midiFile(2, 480, {first, second}));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("imported 4 notes"), std::string::npos) << run.output;
    const ReplaySchedule schedule = recording("patterns");
    EXPECT_EQ(hitsOf(schedule), (std::vector<Hit>{{0, 0}, {4, 24000}, {0, 96000}, {4, 144000}}));
    EXPECT_EQ(schedule.lengthSamples(), 192000);
}

// A tempo map of thousands of changes in other tracks than the notes, two at one tick (the
// later track's holds): every note lands where the map puts it.
TEST_F(ImportCommand, NotesFollowAMapOfManyTempoChanges) {
    // Every 240 ticks the tempo alternates between 120 BPM (0.25 s a 240-tick step) and 60 BPM
    // (0.5 s), set in track 1; track 0 sets another tempo at tick 480, which track 1 replaces
    // there. A note on every step, in track 2.
    constexpr int kSteps = 3000;
    TrackBody tempos, drums, overridden;
    for (int i = 0; i < kSteps; ++i) tempos.tempo(i == 0 ? 0 : 240, i % 2 ? 1000000 : 500000);
    tempos.end(240);
    for (int i = 0; i < kSteps; ++i) drums.drum(i == 0 ? 0 : 240, 36);
    drums.end(240);
    overridden.tempo(480, 250000).end(0);
    const Outcome run = import("tempo map", midiFile(1, 480, {overridden, tempos, drums}));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<Hit> hits = hitsOf(recording("tempo map"));
    ASSERT_EQ(hits.size(), static_cast<size_t>(kSteps));
    int64_t expected = 0;
    for (int i = 0; i < kSteps; ++i) {
        ASSERT_EQ(hits[static_cast<size_t>(i)], (Hit{0, expected})) << i;
        expected += i % 2 ? 24000 : 12000;
    }
}

// An SMPTE division gives ticks a second as frames a second times ticks a frame: with 0 ticks
// a frame every note would sit at 0 s, and only 24, 25, 29.97 and 30 frames a second exist.
TEST_F(ImportCommand, AnSmpteDivisionThatCannotTimeTheFileIsRefused) {
    TrackBody notes;
    notes.drum(0, 36).drum(500, 38).end(500);
    const struct {
        const char* name;
        uint16_t division;
        const char* says;
    } refused[] = {
        {"no ticks", 0xE700, "0 ticks a frame"},        // 25 frames a second, 0 ticks
        {"128 frames", 0x8028, "128 frames a second"},  // -128, 40 ticks a frame
        {"23 frames", static_cast<uint16_t>(0xE9 << 8 | 40), "23 frames a second"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const Outcome run = import(c.name, midiFile(0, c.division, {notes}));
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
    EXPECT_TRUE(fs::is_empty(dir / "data")) << "no recording was made";

    // 25 frames of 40 ticks: 1000 ticks a second.
    const Outcome run = import("smpte", midiFile(0, 0xE728, {notes}));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(hitsOf(recording("smpte")), (std::vector<Hit>{{0, 0}, {4, 24000}}));
}
