// The whole app in one journey through the real program's script mode: play along with a demo
// song, record a groove over it with the record button, set the snare's volume in the settings
// panel, replay the recording from the recording library and stop it. Checked: the files, the
// node tree at each step, and the captured sound (the hits on their samples, the song at its
// recorded position, the new volume heard).

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "RunDrumkit.h"
#include "engine/base/Dictionary.h"
#include "engine/io/PlistReader.h"
#include "support/KitTakes.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int kRate = 48000;

// The recordings (".plist" files) in `folder`.
std::vector<fs::path> recordingsIn(const fs::path& folder) {
    std::vector<fs::path> recordings;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".plist") recordings.push_back(entry.path());
    return recordings;
}

json readJson(const fs::path& path) {
    std::ifstream in(path);
    return json::parse(in, nullptr, false);
}

// Every node of a dump, depth first.
void eachNode(const json& node, const std::function<void(const json&)>& visit) {
    if (!node.is_object()) return;
    visit(node);
    if (node.contains("children"))
        for (const json& child : node["children"]) eachNode(child, visit);
}

bool hasType(const json& tree, const std::string& type) {
    bool found = false;
    eachNode(tree, [&](const json& n) { found = found || n.value("type", "") == type; });
    return found;
}

// The menu bar's item at x (design points), the one that shows there.
json barItem(const json& tree, float x) {
    json shown;
    eachNode(tree, [&](const json& n) {
        if (n.value("type", "") == "MenuItem" && n.value("visible", false) &&
            std::abs(n.value("x", 0.0f) - x) < 0.5f && std::abs(n.value("y", 0.0f) - 55) < 0.5f &&
            n["world"][1].get<float>() < 20)
            shown = n;
    });
    return shown;
}

bool hasText(const json& tree, const std::string& text) {
    bool found = false;
    eachNode(tree, [&](const json& n) {
        found = found || (n.value("visible", false) && n.value("text", "") == text);
    });
    return found;
}

struct Sound {
    std::string name;
    float gain;
    long long sample;
};

std::vector<Sound> soundsOf(const std::string& output) {
    std::vector<Sound> sounds;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        char name[64];
        float gain;
        long long sample;
        if (std::sscanf(line.c_str(), "drumkit: sound %63s gain %f at sample %lld", name, &gain,
                        &sample) == 3)
            sounds.push_back({name, gain, sample});
    }
    return sounds;
}

std::vector<float> readLeft(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return {};
    std::vector<float> all(static_cast<size_t>(info.frames) * info.channels);
    sf_readf_float(file, all.data(), info.frames);
    sf_close(file);
    std::vector<float> left(static_cast<size_t>(info.frames));
    for (size_t i = 0; i < left.size(); ++i) left[i] = all[i * info.channels];
    return left;
}

// Where in `capture` the song's frame `songFrame` sounds, searched within `reach` frames of
// `guess`: the lag of the best normalised match of 0.1 s of the song; -1 when none matches.
long long whereSongFrameSounds(const std::vector<float>& capture, const std::vector<float>& song,
                               long long songFrame, long long guess, long long reach) {
    const long long window = kRate / 10;
    double songEnergy = 0;
    for (long long i = 0; i < window; ++i) songEnergy += song[songFrame + i] * song[songFrame + i];
    if (songEnergy < 1e-3) return -1;  // too quiet there to tell
    long long best = -1;
    double bestScore = 0.9;  // a real match is nearly 1
    for (long long at = guess - reach; at <= guess + reach; ++at) {
        if (at < 0 || at + window >= static_cast<long long>(capture.size())) continue;
        double dot = 0, energy = 0;
        for (long long i = 0; i < window; ++i) {
            dot += capture[at + i] * song[songFrame + i];
            energy += capture[at + i] * capture[at + i];
        }
        const double score = dot / std::sqrt(energy * songEnergy + 1e-12);
        if (score > bestScore) {
            bestScore = score;
            best = at;
        }
    }
    return best;
}

}  // namespace

TEST(Journey, PlayAlongRecordSetAVolumeReplayAndStop) {
    const fs::path dir =
        fs::temp_directory_path() / ("drumkit-journey-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(fs::path(DRUMKIT_SOURCE_DIR) / "examples/play-along-journey.txt",
                  dir / "journey.txt");
    const auto [exitCode, output] = runDrumkit(
        "--headless --log-events --data-dir data --script journey.txt --audio-capture journey.wav",
        dir);
    ASSERT_EQ(exitCode, 0) << output;

    // Files: one recording, over the first demo song, and the snare's new volume stored.
    const std::vector<fs::path> recordings = recordingsIn(dir / "data");
    ASSERT_EQ(recordings.size(), 1u);
    auto recording = engine::makeRef<engine::Dictionary>();
    ASSERT_EQ(engine::PlistReader::readFile(recordings[0].string(), *recording),
              engine::PlistReadResult::ok);
    auto* song = dynamic_cast<engine::Dictionary*>(recording->objectForKey("bgMusic"));
    ASSERT_NE(song, nullptr);
    const std::string songPath = song->valueForKey("URL");
    EXPECT_EQ(fs::path(songPath).filename(), "night_drive.ogg");
    const double beginTime = std::stod(song->valueForKey("beginTime"));
    EXPECT_GT(beginTime, 0.4);  // the song played half a second before recording began
    auto settings = engine::makeRef<engine::Dictionary>();
    ASSERT_EQ(engine::PlistReader::readFile((dir / "data/UserDefault.xml").string(), *settings),
              engine::PlistReadResult::ok);
    const float snareVolume = std::stof(settings->valueForKey("drumVolume_4"));
    EXPECT_NEAR(snareVolume, 0.25f, 0.01f);
    EXPECT_FLOAT_EQ(std::stof(settings->valueForKey("drumVolume_0")), 0.9f);  // the Down key
    EXPECT_EQ(std::stof(settings->valueForKey("drumVolume_6")), 1.0f);

    // The node tree at each step.
    const json recordingTree = readJson(dir / "1-recording.json");
    EXPECT_FALSE(hasType(recordingTree, "LocalMusicLayer"));  // the record button closed it
    EXPECT_TRUE(hasText(recordingTree, "Night Drive"));       // the song shows on the bar
    EXPECT_EQ(barItem(recordingTree, 55).value("tag", 0), 600);
    const json recorded = readJson(dir / "2-recorded.json");
    EXPECT_EQ(barItem(recorded, 55).value("tag", 0), 100);  // the song ended with the recording
    EXPECT_TRUE(hasText(recorded, "Record End, Save File"));
    const json settingsTree = readJson(dir / "3-settings.json");
    EXPECT_TRUE(hasType(settingsTree, "SettingLayer"));
    EXPECT_TRUE(barItem(settingsTree, 1115).value("selected", false));
    const json replay = readJson(dir / "4-replay.json");
    EXPECT_TRUE(hasType(replay, "RecordMusicLayer"));
    EXPECT_FALSE(hasType(replay, "SettingLayer"));
    EXPECT_EQ(barItem(replay, 55).value("tag", 0), -1);  // the stop button
    EXPECT_TRUE(hasText(replay, recordings[0].stem().string()));
    const json stopped = readJson(dir / "5-stopped.json");
    EXPECT_EQ(barItem(stopped, 55).value("tag", 0), 100);

    // The sounds: four hits recorded at full volume, the previews of the snare and the bass drum
    // at their new volumes, the replay's hits with the recorded gaps until the stop, then a
    // snare at its new volume.
    const std::vector<Sound> sounds = soundsOf(output);
    ASSERT_GE(sounds.size(), 9u) << output;
    const std::vector<Sound> recordedHits(sounds.begin(), sounds.begin() + 4);
    // Each gain is the pad's volume times its take's own gain.
    for (const Sound& s : recordedHits) EXPECT_NEAR(s.gain, firmTakeGain(s.name), 0.002f) << s.name;
    EXPECT_EQ(sounds[4].name.rfind("snare", 0), 0u);
    EXPECT_NEAR(sounds[4].gain, snareVolume * firmTakeGain(sounds[4].name), 0.002f);
    EXPECT_EQ(sounds[5].name.rfind("kick", 0), 0u);
    EXPECT_NEAR(sounds[5].gain, 0.9f * firmTakeGain(sounds[5].name), 0.002f);
    const std::vector<Sound> replayed(sounds.begin() + 6, sounds.end() - 1);
    ASSERT_GE(replayed.size(), 2u);
    ASSERT_LT(replayed.size(), 4u);  // stopped before the end
    for (size_t i = 1; i < replayed.size(); ++i) {
        EXPECT_EQ(replayed[i].sample - replayed[0].sample,
                  recordedHits[i].sample - recordedHits[0].sample);
    }
    EXPECT_EQ(sounds.back().name.rfind("snare", 0), 0u);
    EXPECT_NEAR(sounds.back().gain, snareVolume * firmTakeGain(sounds.back().name), 0.002f);

    // The song under the hits: the song's frame heard with the first hit is the same in the
    // recording and in the replay, the recorded position plus the first gap.
    const std::vector<float> capture = readLeft((dir / "journey.wav").string());
    const std::vector<float> songFrames = readLeft(songPath);
    ASSERT_FALSE(capture.empty());
    ASSERT_FALSE(songFrames.empty());
    auto* first = dynamic_cast<engine::Dictionary*>(recording->objectForKey("1"));
    ASSERT_NE(first, nullptr);
    const long long songAtFirstHit =
        std::llround((beginTime + std::stod(first->valueForKey("time"))) * kRate);
    // 0.1 s of song before the first hit, where no hit sounds yet.
    const long long songFrame = songAtFirstHit - kRate / 5;
    for (const long long hit : {recordedHits[0].sample, replayed[0].sample}) {
        SCOPED_TRACE(hit);
        const long long guess = hit - kRate / 5;
        const long long at = whereSongFrameSounds(capture, songFrames, songFrame, guess, 480);
        ASSERT_GE(at, 0) << "the song is not heard where it should be";
        EXPECT_NEAR(at, guess, 2) << "the song is " << (at - guess) << " frames off its hits";
    }
    fs::remove_all(dir);
}

// A back key asks "Quit drumkit?"; another back key is Cancel; OK quits at once, and the
// recording in progress is saved on the way out.
TEST(Journey, TheBackKeyAsksAndQuittingSavesTheRecordingInProgress) {
    const fs::path dir =
        fs::temp_directory_path() / ("drumkit-journey-quit-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "quit.txt") << "wait 4.5\ntap 895 55\nwait 0.3\ntap 640 255\nwait 0.3\n"
                                       "key Escape\nwait 0.4\ndump box.json\nkey Backspace\n"
                                       "wait 0.2\ndump cancelled.json\nkey Return\nwait 0.4\n"
                                       "tap 502 226\nwait 1\nscreenshot never.png\n";
    const auto [exitCode, output] = runDrumkit("--headless --data-dir data --script quit.txt", dir);
    EXPECT_EQ(exitCode, 0) << output;
    EXPECT_TRUE(hasType(readJson(dir / "box.json"), "MsgBoxManager"));
    EXPECT_TRUE(hasText(readJson(dir / "box.json"), "Quit drumkit?"));
    EXPECT_FALSE(hasType(readJson(dir / "cancelled.json"), "MsgBoxManager"));
    EXPECT_FALSE(fs::exists(dir / "never.png"));  // OK ended the run there
    const std::vector<fs::path> recordings = recordingsIn(dir / "data");
    ASSERT_EQ(recordings.size(), 1u);
    auto recording = engine::makeRef<engine::Dictionary>();
    ASSERT_EQ(engine::PlistReader::readFile(recordings[0].string(), *recording),
              engine::PlistReadResult::ok);
    auto* hit = dynamic_cast<engine::Dictionary*>(recording->objectForKey("1"));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->valueForKey("drumTag"), "0");
    fs::remove_all(dir);
}
