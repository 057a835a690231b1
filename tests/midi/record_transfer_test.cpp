// Recordings out of and into the library: to a Standard MIDI File and back to the tick, a MIDI
// file from elsewhere into a recording, and a recording rendered into a WAV file with every hit
// on its sample at its volume.

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DrumKitTables.h"
#include "KitSounds.h"
#include "desktop/RecordTransfer.h"
#include "desktop/ResourceLocation.h"
#include "desktop/midi/DrumNoteMap.h"
#include "desktop/midi/StandardMidiFile.h"
#include "engine/audio/SoundLoader.h"
#include "engine/base/Dictionary.h"
#include "engine/io/PlistReader.h"
#include "record/RecordFile.h"
#include "record/RecordSchedule.h"
#include "tests/support/AutoreleasePoolDrain.h"

namespace fs = std::filesystem;
using namespace desktop;

namespace {

class TransferTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("drumkit-transfer-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        folder = (dir / "data").string() + "/";
    }
    void TearDown() override { fs::remove_all(dir); }

    void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<uint8_t> readBytes(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    ReplaySchedule scheduleOf(const std::string& name) {
        engine::Dictionary root;
        EXPECT_EQ(engine::PlistReader::readFile(recordingPath(folder, name), root),
                  engine::PlistReadResult::ok);
        return ReplaySchedule(RecordContent::fromDictionary(root).entries(), currentPadCount(),
                              48000);
    }

    fs::path dir;
    std::string folder;
};

}  // namespace

TEST_F(TransferTest, MidiFileIntoARecordingAndBackToTheTick) {
    // A drum track as another program might write it: notes off the tick grid of our files
    // would not survive, so these are on it; one note no pad plays; a bass note on channel 1.
    const std::vector<midi::DrumNote> drums = {
        {0.0, 36, 127}, {0.25, 38, 64}, {0.25, 42, 100}, {0.75, 81, 90}, {1.5, 49, 20}};
    auto file = midi::writeDrumMidiFile(drums, 2.0);
    writeBytes(dir / "groove.mid", file);

    TransferOutcome in = importMidiRecording(folder, (dir / "groove.mid").string());
    ASSERT_EQ(in.exitCode, 0) << in.message;
    EXPECT_NE(in.message.find("skipped 1"), std::string::npos) << in.message;
    const ReplaySchedule schedule = scheduleOf("groove");
    const struct {
        int pad;
        int64_t sample;
        float volume;
    } expected[] = {
        {0, 0, 1.0f}, {4, 12000, 64 / 127.0f}, {6, 12000, 100 / 127.0f}, {9, 72000, 20 / 127.0f}};
    ASSERT_EQ(schedule.hits().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(schedule.hits()[i].drumTag, expected[i].pad) << i;
        EXPECT_EQ(schedule.hits()[i].offsetSamples, expected[i].sample) << i;
        EXPECT_NEAR(schedule.hits()[i].volume, expected[i].volume, 1e-6) << i;
    }
    // The track's end (the last note-off or the end of track, whichever is later) is the end.
    EXPECT_EQ(schedule.lengthSamples(), 96000);

    // Out again: the same notes at the same ticks, each pad as its main note.
    TransferOutcome out = exportRecordingToMidi(folder, "groove", (dir / "out.mid").string());
    ASSERT_EQ(out.exitCode, 0) << out.message;
    const auto bytes = readBytes(dir / "out.mid");
    std::string error;
    const auto content = midi::readMidiFile(bytes.data(), bytes.size(), error);
    ASSERT_TRUE(content) << error;
    const int mainNotes[] = {36, 38, 46, 49};  // 42 plays the hi-hat, written as its 46
    ASSERT_EQ(content->notes.size(), std::size(mainNotes));
    for (size_t i = 0; i < std::size(mainNotes); ++i) {
        EXPECT_EQ(content->notes[i].note, mainNotes[i]) << i;
        EXPECT_EQ(content->notes[i].tick, midi::secondsToTicks(expected[i].sample / 48000.0));
        EXPECT_EQ(content->notes[i].velocity, drums[i < 3 ? i : 4].velocity) << i;
    }
    EXPECT_DOUBLE_EQ(content->lengthSeconds, 2.0);

    // A second import of the same file takes the next free name.
    in = importMidiRecording(folder, (dir / "groove.mid").string());
    ASSERT_EQ(in.exitCode, 0) << in.message;
    EXPECT_FALSE(recordingPath(folder, "groove (2)").empty());
}

TEST_F(TransferTest, RequestsThatCannotBeMetSayWhy) {
    writeBytes(dir / "text.mid", {'n', 'o', 't', ' ', 'M', 'I', 'D', 'I'});
    writeBytes(dir / "bass.mid", [] {
        // Two tracks with notes, none on channel 10: no drum track.
        std::vector<uint8_t> track = {0x00, 0x90, 40, 100, 0x10, 0x80, 40, 0, 0x00, 0xFF, 0x2F, 0};
        std::vector<uint8_t> f = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 96};
        for (int i = 0; i < 2; ++i) {
            f.insert(f.end(), {'M', 'T', 'r', 'k', 0, 0, 0, static_cast<uint8_t>(track.size())});
            f.insert(f.end(), track.begin(), track.end());
        }
        return f;
    }());
    writeBytes(dir / ".hidden.mid", midi::writeDrumMidiFile({{0, 36, 100}}, 1));
    const struct {
        const char* what;
        TransferOutcome outcome;
        int exitCode;
    } cases[] = {
        {"export of a recording that is not there",
         exportRecordingToMidi(folder, "nothing", (dir / "x.mid").string()), 2},
        {"a name that is a path",
         exportRecordingToMidi(folder, "../data", (dir / "x.mid").string()), 2},
        {"import of a file that is not MIDI",
         importMidiRecording(folder, (dir / "text.mid").string()), 1},
        {"import of a file with no drum track",
         importMidiRecording(folder, (dir / "bass.mid").string()), 1},
        {"import of a missing file", importMidiRecording(folder, (dir / "none.mid").string()), 1},
        {"import under a hidden name", importMidiRecording(folder, (dir / ".hidden.mid").string()),
         2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.outcome.exitCode, c.exitCode) << c.what << ": " << c.outcome.message;
        EXPECT_FALSE(c.outcome.message.empty()) << c.what;
    }
    EXPECT_TRUE(fs::is_empty(folder)) << "no recording was made";
    EXPECT_FALSE(fs::exists(dir / "x.mid"));
}

TEST_F(TransferTest, WavExportPutsEveryHitOnItsSampleAtItsVolume) {
    const std::string sounds = findResourceRoot(currentExecutablePath()) + "/sounds/";
    ASSERT_NE(sounds, "/sounds/") << "set DRUMKIT_RESOURCES";
    // Hits far enough apart that no two sounds overlap, so each one can be compared alone.
    struct Hit {
        int pad;
        float volume;
        int64_t sample = 0;
        std::shared_ptr<const engine::Sound> sound;
        float gain = 1.0f;  // the take's own gain
    };
    std::vector<Hit> hits = {
        {0, 0.6f, 0, {}}, {4, 0.35f, 0, {}}, {3, 0.5f, 0, {}}, {0, 0.2f, 0, {}}};
    int64_t at = 777;  // not on any buffer boundary
    int takes[10] = {};
    ASSERT_TRUE(loadKitSoundTable(sounds + "kit.txt"));
    for (Hit& h : hits) {
        const KitVoice voice = kitSoundTable().voiceFor(h.pad, {}, takes[h.pad]++);
        h.sound = engine::loadSound(sounds + voice.file, 48000);
        h.gain = voice.gain;
        ASSERT_TRUE(h.sound);
        h.sample = at;
        at += h.sound->frameCount() + 1001;
    }
    RecordWriter writer;
    writer.begin(0, 48000);
    for (const Hit& h : hits) writer.addHit(h.pad, h.sample, h.volume);
    writer.addEnd(at);
    std::string fileName = "take.plist";
    ASSERT_EQ(saveRecording(*writer.dictionary(), folder, fileName), RecordSaveResult::saved);

    const std::string wav = (dir / "take.wav").string();
    const TransferOutcome out = exportRecordingToWav(folder, "take", wav, false);
    ASSERT_EQ(out.exitCode, 0) << out.message;
    SF_INFO info{};
    SNDFILE* file = sf_open(wav.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(info.samplerate, 48000);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    std::vector<float> frames(static_cast<size_t>(info.frames) * 2);
    ASSERT_EQ(sf_readf_float(file, frames.data(), info.frames), info.frames);
    sf_close(file);
    ASSERT_GE(info.frames, at);

    // What the file must hold: each sound at its hit's volume from its sample on, else silence.
    std::vector<float> expected(frames.size(), 0.0f);
    for (const Hit& h : hits) {
        const int channels = h.sound->channelCount();
        for (int64_t f = 0; f < h.sound->frameCount(); ++f) {
            for (int c = 0; c < 2; ++c) {
                const float s = h.sound->samples()[f * channels + (channels == 2 ? c : 0)];
                expected[static_cast<size_t>((h.sample + f) * 2 + c)] = s * h.volume * h.gain;
            }
        }
    }
    size_t worst = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (std::abs(frames[i] - expected[i]) > std::abs(frames[worst] - expected[worst]))
            worst = i;
    }
    EXPECT_LT(std::abs(frames[worst] - expected[worst]), 2e-6f)
        << "at frame " << worst / 2 << ": " << frames[worst] << " instead of " << expected[worst];
}

TEST_F(TransferTest, WavExportPlaysTheSongFromItsRecordedPositionUntilTheEnd) {
    const std::string song = findResourceRoot(currentExecutablePath()) + "/music/night_drive.ogg";
    SF_INFO songInfo{};
    SNDFILE* songFile = sf_open(song.c_str(), SFM_READ, &songInfo);
    ASSERT_NE(songFile, nullptr) << song;
    ASSERT_EQ(songInfo.samplerate, 48000);
    std::vector<float> songFrames(static_cast<size_t>(songInfo.frames) * songInfo.channels);
    sf_readf_float(songFile, songFrames.data(), songInfo.frames);
    sf_close(songFile);

    // A recording made over the song from 2 s at volume 0.5, three seconds long, no hits.
    RecordWriter writer;
    writer.begin(0, 48000);
    writer.setSong(2.0, song, 0.5f);
    writer.addEnd(3 * 48000);
    std::string fileName = "over.plist";
    ASSERT_EQ(saveRecording(*writer.dictionary(), folder, fileName), RecordSaveResult::saved);

    auto render = [&](bool withSong) {
        const std::string wav = (dir / (withSong ? "song.wav" : "nosong.wav")).string();
        EXPECT_EQ(exportRecordingToWav(folder, "over", wav, withSong).exitCode, 0);
        SF_INFO info{};
        SNDFILE* file = sf_open(wav.c_str(), SFM_READ, &info);
        std::vector<float> frames(file ? static_cast<size_t>(info.frames) * 2 : 0);
        if (file) {
            sf_readf_float(file, frames.data(), info.frames);
            sf_close(file);
        }
        return frames;
    };
    const std::vector<float> with = render(true);
    const std::vector<float> without = render(false);
    ASSERT_EQ(with.size(), without.size());
    EXPECT_TRUE(std::all_of(without.begin(), without.end(), [](float v) { return v == 0.0f; }))
        << "--no-song leaves it out";
    // From 0.5 s to 2.5 s (past the song's fade-in, before its fade-out) the file is the song
    // from 2.5 s on at half volume.
    double worst = 0;
    const int channels = songInfo.channels;
    for (size_t f = 24000; f < 120000; ++f) {
        const size_t at = (96000 + f) * static_cast<size_t>(channels);
        for (size_t c = 0; c < 2; ++c) {
            const float s = songFrames[at + (channels == 2 ? c : 0)];
            worst = std::max(worst, static_cast<double>(std::abs(with[f * 2 + c] - 0.5f * s)));
        }
    }
    EXPECT_LT(worst, 1e-5);
    // After the recording's end (and the song's short fade) there is silence.
    EXPECT_TRUE(std::all_of(with.begin() + 2 * (3 * 48000 + 4800), with.end(),
                            [](float v) { return v == 0.0f; }));
}
