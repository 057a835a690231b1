// Standard MIDI Files: what we write reads back to the tick, reads the same in mido (Debian's
// python3-mido), and what other programs write (tempo maps, running status, several tracks)
// reads; broken files are refused without reading past their end.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "desktop/midi/StandardMidiFile.h"

using namespace desktop::midi;

namespace {

// A take with the awkward cases: a note at 0, two notes at one time, one note repeated closer
// than a note's length, times between ticks, a last note right at the end.
const std::vector<DrumNote> kTake = {
    {0.0, 36, 127}, {0.25, 38, 64}, {0.25, 46, 100},  {0.5004, 46, 1},
    {0.52, 46, 90}, {1.0, 49, 127}, {1.7331, 41, 33}, {2.0, 36, 80},
};
constexpr double kTakeLength = 2.0;

std::vector<uint8_t> bytesOf(std::initializer_list<int> list) {
    std::vector<uint8_t> v;
    for (int b : list) v.push_back(static_cast<uint8_t>(b));
    return v;
}

// A file from a header and raw track bodies.
std::vector<uint8_t> fileOf(int format, int division,
                            const std::vector<std::vector<uint8_t>>& tracks) {
    std::vector<uint8_t> f =
        bytesOf({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, format, 0, static_cast<int>(tracks.size()),
                 division >> 8, division & 0xFF});
    for (const auto& t : tracks) {
        const auto n = static_cast<uint32_t>(t.size());
        f.insert(f.end(),
                 {'M', 'T', 'r', 'k', static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                  static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
        f.insert(f.end(), t.begin(), t.end());
    }
    return f;
}

}  // namespace

TEST(StandardMidiFile, WrittenTakeReadsBackToTheTick) {
    const std::vector<uint8_t> file = writeDrumMidiFile(kTake, kTakeLength);
    std::string error;
    const auto content = readMidiFile(file.data(), file.size(), error);
    ASSERT_TRUE(content) << error;
    EXPECT_EQ(content->format, 0);
    EXPECT_EQ(content->trackCount, 1);
    EXPECT_EQ(content->division, 480);
    const std::vector<ReadNote> notes = drumTrackNotes(*content);
    ASSERT_EQ(notes.size(), kTake.size());
    for (size_t i = 0; i < kTake.size(); ++i) {
        EXPECT_EQ(notes[i].channel, 9) << i;
        EXPECT_EQ(notes[i].note, kTake[i].note) << i;
        EXPECT_EQ(notes[i].velocity, kTake[i].velocity) << i;
        EXPECT_EQ(notes[i].tick, secondsToTicks(kTake[i].seconds)) << i;
        EXPECT_NEAR(notes[i].seconds, kTake[i].seconds, 0.5 / kTicksPerSecond) << i;
    }
    // The last note's note-off runs past the take's end, so the track ends there instead.
    EXPECT_DOUBLE_EQ(content->lengthSeconds,
                     static_cast<double>(secondsToTicks(2.0) + kNoteLengthTicks) / kTicksPerSecond);
    const std::vector<uint8_t> shorter = writeDrumMidiFile({{0.5, 38, 100}}, 3.0);
    EXPECT_DOUBLE_EQ(readMidiFile(shorter.data(), shorter.size(), error)->lengthSeconds, 3.0);
}

TEST(StandardMidiFile, MidoReadsTheSameNotesAndTimes) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("drumkit-take-" + std::to_string(::getpid()) + ".mid");
    {
        const std::vector<uint8_t> file = writeDrumMidiFile(kTake, kTakeLength);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()),
                   static_cast<std::streamsize>(file.size()));
    }
    // mido lists every message with its absolute tick; its note-ons must be ours, and every
    // note-on must have its note-off.
    const std::string script =
        "import mido,sys\n"
        "f=mido.MidiFile(sys.argv[1])\n"
        "print('type',f.type,'tpb',f.ticks_per_beat,'tracks',len(f.tracks))\n"
        "t=0;open_={}\n"
        "for m in f.tracks[0]:\n"
        "  t+=m.time\n"
        "  if m.type=='note_on' and m.velocity>0:\n"
        "    print('on',t,m.channel,m.note,m.velocity);open_[m.note]=open_.get(m.note,0)+1\n"
        "  elif m.type=='note_off' or m.type=='note_on':\n"
        "    open_[m.note]-=1\n"
        "  elif m.type=='end_of_track': print('end',t)\n"
        "print('unclosed',sum(v for v in open_.values()))\n"
        "print('seconds %.4f' % f.length)\n";
    const auto scriptPath = path.string() + ".py";
    std::ofstream(scriptPath) << script;
    const std::string command =
        std::string(DRUMKIT_PYTHON3) + " " + scriptPath + " " + path.string() + " 2>&1";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        EXPECT_EQ(::pclose(pipe), 0) << output;
    }
    std::filesystem::remove(path);
    std::filesystem::remove(scriptPath);

    std::string expected = "type 0 tpb 480 tracks 1\n";
    for (const DrumNote& n : kTake) {
        expected += "on " + std::to_string(secondsToTicks(n.seconds)) + " 9 " +
                    std::to_string(n.note) + " " + std::to_string(n.velocity) + "\n";
    }
    expected += "end " + std::to_string(secondsToTicks(kTakeLength) + kNoteLengthTicks) + "\n";
    expected += "unclosed 0\n";
    char seconds[32];
    std::snprintf(
        seconds, sizeof seconds, "seconds %.4f\n",
        static_cast<double>(secondsToTicks(kTakeLength) + kNoteLengthTicks) / kTicksPerSecond);
    expected += seconds;
    EXPECT_EQ(output, expected);
}

TEST(StandardMidiFile, ReadsTempoMapsRunningStatusAndSeveralTracks) {
    // Track 0: tempo 120 BPM, then 60 BPM from tick 480. Track 1: drums with running status,
    // a sysex and a controller in between. Track 2: a bass line on channel 1.
    const auto tempoTrack = bytesOf({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,        // 500000
                                     0x83, 0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,  // 1000000
                                     0x00, 0xFF, 0x2F, 0x00});
    const auto drums = bytesOf({0x00, 0x99, 36,   100,           // tick 0
                                0x83, 0x60, 38,   90,            // tick 480, running status
                                0x00, 0xF0, 0x03, 1,   2, 0xF7,  // sysex ends the running status
                                0x00, 0xB9, 7,    100,           // a controller
                                0x83, 0x60, 0x99, 42,  0,        // tick 960: velocity 0, a note-off
                                0x00, 42,   70,                  // running status again
                                0x00, 0xFF, 0x2F, 0x00});
    const auto bass = bytesOf({0x00, 0x90, 40, 100, 0x81, 0x70, 0x80, 40, 0, 0x00, 0xFF, 0x2F, 0});
    const auto file = fileOf(1, 480, {tempoTrack, drums, bass});
    std::string error;
    const auto content = readMidiFile(file.data(), file.size(), error);
    ASSERT_TRUE(content) << error;
    EXPECT_EQ(content->trackCount, 3);
    const auto notes = drumTrackNotes(*content);
    ASSERT_EQ(notes.size(), 3u);
    const struct {
        int note;
        double seconds;
    } expected[] = {{36, 0.0}, {38, 0.5}, {42, 1.5}};  // 480 ticks at 120 BPM, then 480 at 60
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(notes[i].note, expected[i].note) << i;
        EXPECT_DOUBLE_EQ(notes[i].seconds, expected[i].seconds) << i;
    }
    EXPECT_DOUBLE_EQ(content->lengthSeconds, 1.5);

    // With no channel 10 the only track with notes is the drum track; with two such tracks
    // there is none.
    const auto one = fileOf(1, 96, {tempoTrack, bass});
    EXPECT_EQ(drumTrackNotes(*readMidiFile(one.data(), one.size(), error)).size(), 1u);
    const auto two = fileOf(1, 96, {bass, bass});
    EXPECT_TRUE(drumTrackNotes(*readMidiFile(two.data(), two.size(), error)).empty());
    // SMPTE division: 25 frames a second, 40 ticks a frame, so 1000 ticks a second.
    const auto smpte = fileOf(0, 0xE728, {bytesOf({0x87, 0x68, 0x99, 36, 1, 0, 0xFF, 0x2F, 0})});
    const auto timed = readMidiFile(smpte.data(), smpte.size(), error);
    ASSERT_TRUE(timed) << error;
    EXPECT_DOUBLE_EQ(timed->notes.at(0).seconds, 1.0);
}

TEST(StandardMidiFile, BrokenFilesAreRefusedWithAReason) {
    const auto good = writeDrumMidiFile(kTake, kTakeLength);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"not MIDI", bytesOf({'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xE0})},
        {"header cut short", bytesOf({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0})},
        {"header longer than the file",
         bytesOf({'M', 'T', 'h', 'd', 0x7F, 0, 0, 0, 0, 0, 0, 1, 1, 0})},
        {"division 0", fileOf(0, 0, {bytesOf({0, 0xFF, 0x2F, 0})})},
        {"track longer than the file", {good.begin(), good.end() - 5}},
        {"event time of five bytes",
         fileOf(0, 96, {bytesOf({0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x99, 36, 1})})},
        {"data byte with no status", fileOf(0, 96, {bytesOf({0, 36, 100})})},
        {"note cut short", fileOf(0, 96, {bytesOf({0, 0x99, 36})})},
        {"meta event past the track", fileOf(0, 96, {bytesOf({0, 0xFF, 0x51, 0x7F, 1})})},
        {"sysex past the track", fileOf(0, 96, {bytesOf({0, 0xF0, 0x7F, 1, 2})})},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(readMidiFile(c.bytes.data(), c.bytes.size(), error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}
