// The kit played from a JACK MIDI client: a JACK server with its dummy backend, started by the
// test under a name of its own; a sender client that writes notes at chosen frames; the
// program headless with --midi-in on that sender.

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DrumKitTables.h"
#include "DrumSprite.h"
#include "GameLayer.h"
#include "HostActivity.h"
#include "KitSounds.h"
#include "SettingsKeys.h"
#include "desktop/DesktopApp.h"
#include "desktop/RecordTransfer.h"
#include "desktop/ResourceLocation.h"
#include "desktop/midi/DrumNoteMap.h"
#include "desktop/midi/MidiDrums.h"
#include "desktop/midi/StandardMidiFile.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SoundLoader.h"
#include "engine/base/Dictionary.h"
#include "engine/io/PlistReader.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/HostMethodRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/ui/MenuItem.h"
#include "record/RecordFile.h"
#include "record/RecordSchedule.h"
#include "tests/midi/JackHarness.h"
#include "tests/midi/KitHarness.h"

namespace {

constexpr int kPeriodFrames = 1024;
constexpr int kRate = 48000;

std::unique_ptr<desktop::DesktopApp> makeApp(const std::filesystem::path& dataDir) {
    desktop::Options options;
    options.headless = true;
    options.dataDir = dataDir.string();
    options.midiIn = "drumsender";
    auto app = std::make_unique<desktop::DesktopApp>(options);
    app->setHostInstaller([](engine::HostMethodRegistry& host) {
        for (const char* name : {"showEnterAd", "KeyBackClick", "LinkVantoqApps"}) {
            host.add(kHostActivityClassPath, name, "()V", [] {});
        }
        host.add(kHostActivityClassPath, "getGiftNum", "()I", [] { return 0; });
    });
    return app;
}

bool onGameScene(desktop::DesktopApp& app) {
    engine::Scene* scene = app.director().getRunningScene();
    return scene && std::string(scene->typeName()) == "GameScene";
}

struct Observed {
    int pad;
    float share;
    double sourceSeconds;
    double steadySeconds;
};

}  // namespace

TEST(JackMidi, NotesFromAJackClientPlayTheirPadsAtTheirVolumesAndTimes) {
    JackServer server(kPeriodFrames);
    Sender sender;
    ASSERT_TRUE(waitFor([&] { return sender.open(); })) << server.failure();

    const testsupport::ScratchFolder folderOwner("drumkit-midi-");
    const std::filesystem::path& dataDir = folderOwner.path;
    auto app = makeApp(dataDir);
    ASSERT_TRUE(app->start());
    desktop::midi::MidiDrums* midi = app->midiDrums();
    ASSERT_NE(midi, nullptr);
    EXPECT_NE(midi->input().port().name.find("drumsender"), std::string::npos);
    while (!onGameScene(*app)) app->advanceFrame();
    SettingsKeys::setDrumVolume(4, 0.5f);  // the snare at half volume
    std::vector<Observed> observed;
    midi->setObserver([&](const desktop::midi::TimedPadHit& h, int64_t) {
        observed.push_back({h.hit.pad, h.hit.velocityShare, h.sourceSeconds, h.steadySeconds});
    });

    // What a drum module sends, 0.1 s apart, with things that must not play in between.
    struct Step {
        std::vector<uint8_t> bytes;
        int pad;       // -1: plays nothing
        float volume;  // the pad's stored volume
    };
    const std::vector<Step> steps = {
        {{0x99, 36, 127}, 0, 1.0f},                  // kick, full
        {{0x99, 38, 127}, 4, 0.5f},                  // snare at its stored half volume
        {{0xF8}, -1, 0},                             // clock
        {{0x99, 46, 64}, 6, 1.0f},                   // open hi-hat, half velocity
        {{0x90, 38, 127}, -1, 0},                    // snare on channel 1
        {{0xF0, 0x7E, 0x09, 36, 100, 0xF7}, -1, 0},  // sysex holding note-like bytes
        {{0x99, 38, 0}, -1, 0},                      // velocity 0: a note-off
        {{0x99, 60, 100}, -1, 0},                    // no pad answers to note 60
        {{0x99, 51, 32}, 7, 1.0f},                   // ride, soft
        {{0x99, 42, 90}, 6, 1.0f},                   // the closed hi-hat, on the hi-hat pad
        {{0x99, 40, 127}, 4, 0.5f},                  // electric snare plays the snare
        {{0x99, 49, 100}, 9, 1.0f},                  // crash 1
    };
    // A busy machine can make the server run late and drop a cycle's MIDI on the way; such a
    // run says nothing about the program, so it is sent again (the server reports it).
    bool delivered = false;
    // Each pad plays its takes in turn: the hits of an attempt sent again moved its turn on.
    int takes[10] = {};
    for (int attempt = 0; attempt < 8 && !delivered; ++attempt) {
        for (int i = 0; i < 10; ++i) app->advanceFrame();
        for (const Observed& hit : observed) ++takes[hit.pad];
        observed.clear();
        app->audio().takeStartLog();
        const long before = midi->input().receivedMessages();
        const int xruns = sender.xruns();
        const jack_nframes_t first = sender.now() + kRate / 4;
        std::vector<Sender::Message> messages;
        for (size_t i = 0; i < steps.size(); ++i) {
            const jack_nframes_t frame = first + static_cast<jack_nframes_t>(i) * kRate / 10;
            messages.push_back({frame, steps[i].bytes});
        }
        sender.send(messages);
        const bool all = waitFor([&] {
            return midi->input().receivedMessages() - before >= static_cast<long>(steps.size()) ||
                   sender.xruns() != xruns;
        });
        waitFor([&] { return sender.writtenAt(steps.size() - 1) != 0; });
        delivered = all && sender.xruns() == xruns &&
                    midi->input().receivedMessages() - before == static_cast<long>(steps.size());
        if (!delivered) std::printf("the JACK server ran late (xrun); sending again\n");
    }
    ASSERT_TRUE(delivered) << "the JACK server kept running late";
    for (int i = 0; i < 10; ++i) app->advanceFrame();

    std::vector<Step> expected;
    std::vector<jack_nframes_t> hitFrames;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].pad < 0) continue;
        expected.push_back(steps[i]);
        hitFrames.push_back(sender.writtenAt(i));
    }
    ASSERT_EQ(observed.size(), expected.size());
    const std::vector<engine::StartedVoice> log = app->audio().takeStartLog();
    ASSERT_EQ(log.size(), expected.size());
    ASSERT_TRUE(loadKitSoundTable(desktop::findResourceRoot(desktop::currentExecutablePath()) +
                                  "/sounds/kit.txt"));
    double worstError = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(observed[i].pad, expected[i].pad) << i;
        // The note's sound, its velocity's layer, at the stored volume times the layer's gain.
        const PadStroke stroke{expected[i].bytes[1], expected[i].bytes[2]};
        const KitVoice voice =
            kitSoundTable().voiceFor(expected[i].pad, stroke, takes[expected[i].pad]++);
        EXPECT_EQ(log[i].sound, voice.file) << i;
        EXPECT_NEAR(log[i].gain, expected[i].volume * voice.gain, 1e-4) << i;
        // Each hit keeps the frame it was written at, exactly, however late JACK ran.
        const double sentGap = static_cast<double>(hitFrames[i] - hitFrames[0]) / kRate;
        EXPECT_NEAR(observed[i].sourceSeconds - observed[0].sourceSeconds, sentGap, 1e-9) << i;
        // On the steady clock the gaps hold as long as the smallest delivery delay seen so far
        // does not change; how far they moved is a figure of this run, not a rule.
        const double played = observed[i].steadySeconds - observed[0].steadySeconds;
        worstError = std::max(worstError, std::abs(played - sentGap));
    }
    std::printf(
        "MIDI hit gaps on the steady clock against the frames they were sent at: "
        "worst %.3f ms (JACK period %.3f ms)\n",
        1e3 * worstError, 1e3 * kPeriodFrames / kRate);

    // The sender goes away: said once, and the kit still plays from a touch.
    sender.close();
    ASSERT_TRUE(waitFor([&] {
        app->advanceFrame();
        return midi->portGone();
    }));
    for (int i = 0; i < 5; ++i) app->advanceFrame();
    app->audio().takeStartLog();
    app->touch(engine::TouchPhase::Began, 1, {910, 135});
    app->touch(engine::TouchPhase::Ended, 1, {910, 135});
    for (int i = 0; i < 3; ++i) app->advanceFrame();
    const std::vector<engine::StartedVoice> touched = app->audio().takeStartLog();
    ASSERT_EQ(touched.size(), 1u);
    // The snare's firm layer, its next take.
    EXPECT_EQ(touched[0].sound, kitSoundTable().voiceFor(4, {}, takes[4]).file);
    app.reset();
}

namespace {

GameLayer* playSurfaceOf(desktop::DesktopApp& app) {
    for (const auto& child : app.director().getRunningScene()->getChildren()) {
        if (auto* layer = dynamic_cast<GameLayer*>(child.get())) return layer;
    }
    return nullptr;
}

}  // namespace

TEST(JackMidi, ATakePlayedOverJackRecordsToTheSampleAndExportsToWavAndMidi) {
    JackServer server(kPeriodFrames);
    Sender sender;
    ASSERT_TRUE(waitFor([&] { return sender.open(); })) << server.failure();
    const testsupport::ScratchFolder folderOwner("drumkit-take-");
    const std::filesystem::path& dataDir = folderOwner.path;
    auto app = makeApp(dataDir);
    ASSERT_TRUE(app->start());
    desktop::midi::MidiDrums* midi = app->midiDrums();
    ASSERT_NE(midi, nullptr);
    while (!onGameScene(*app)) app->advanceFrame();
    app->advance(1.5);  // the pads have landed
    GameLayer* layer = playSurfaceOf(*app);
    ASSERT_NE(layer, nullptr);
    // Quiet pads, so that overlapping sounds add up without reaching the output limiter.
    for (int pad = 0; pad < 10; ++pad) SettingsKeys::setDrumVolume(pad, 0.2f);

    const struct {
        int note;
        int velocity;
        int pad;
    } notes[] = {{36, 127, 0}, {38, 100, 4}, {46, 64, 6},  {48, 90, 3},
                 {49, 127, 9}, {36, 50, 0},  {41, 110, 2}, {51, 80, 7}};
    constexpr int kN = static_cast<int>(std::size(notes));
    // About 0.1 s apart, six frames of the program's 60 a second: the program is stepped in time
    // with the notes, each note seen by the first frame after it arrived, as a window's loop
    // would. The notes stray from that grid by up to 200 samples (less than the live delay):
    // placed by when they were seen they would land on the grid, placed by their own
    // timestamps they keep the drummer's timing.
    constexpr jack_nframes_t kGapFrames = kRate / 10;
    // The first note strays furthest (the least delayed, when each is seen on the grid): the
    // mapping locks on it at once. Notes before the least delayed one would keep the lock that
    // note brings, so they would sound up to that difference later than their timestamps.
    const jack_nframes_t stray[] = {200, 150, 40, 0, 90, 10, 170, 60};
    static_assert(std::size(stray) == std::size(notes));
    std::vector<int64_t> livePlayed;
    bool clean = false;
    for (int attempt = 0; attempt < 6 && !clean; ++attempt) {
        tapRecordButton(*app, layer, [&] { app->advanceFrame(); });
        ASSERT_TRUE(layer->getIsRecording());
        app->audio().takeStartLog();
        const int xruns = sender.xruns();
        const long received = midi->input().receivedMessages();
        const long played = midi->playedHits();
        const jack_nframes_t first = sender.now() + kRate / 4;
        std::vector<Sender::Message> messages;
        for (int i = 0; i < kN; ++i) {
            messages.push_back({first + static_cast<jack_nframes_t>(i) * kGapFrames + stray[i],
                                {0x99, static_cast<uint8_t>(notes[i].note),
                                 static_cast<uint8_t>(notes[i].velocity)}});
        }
        sender.send(messages);
        clean = true;
        for (int i = 0; i < kN && clean; ++i) {
            clean = waitFor([&] {
                return midi->input().receivedMessages() - received > i || sender.xruns() != xruns;
            });
            for (int f = 0; f < 6; ++f) app->advanceFrame();
            // One note per step, sent on its own frame, no server trouble: else play it again.
            clean =
                clean && sender.xruns() == xruns && midi->playedHits() - played == i + 1 &&
                sender.writtenAt(static_cast<size_t>(i)) == messages[static_cast<size_t>(i)].frame;
        }
        for (int f = 0; f < 30; ++f) app->advanceFrame();
        livePlayed.clear();
        for (const engine::StartedVoice& v : app->audio().takeStartLog()) {
            livePlayed.push_back(v.sampleTime);
        }
        tapRecordButton(*app, layer, [&] { app->advanceFrame(); });
        ASSERT_FALSE(layer->getIsRecording());
        if (!clean)
            std::printf("the JACK server or the machine ran late; playing the take again\n");
    }
    ASSERT_TRUE(clean) << "the JACK server kept running late";

    // Live: every hit started on the sample of its timestamp, none late.
    auto playedGap = [&](int i) {
        return int64_t{4800} * i + static_cast<int64_t>(stray[i]) - static_cast<int64_t>(stray[0]);
    };
    ASSERT_EQ(livePlayed.size(), static_cast<size_t>(kN));
    for (int i = 1; i < kN; ++i) EXPECT_EQ(livePlayed[i] - livePlayed[0], playedGap(i)) << i;

    // The take in the library: the pads, their volumes and the same gaps.
    const std::string name = newestRecording(dataDir);
    ASSERT_FALSE(name.empty());
    const std::string folder = dataDir.string() + "/";
    engine::Dictionary root;
    ASSERT_EQ(engine::PlistReader::readFile(desktop::recordingPath(folder, name), root),
              engine::PlistReadResult::ok);
    const ReplaySchedule schedule(RecordContent::fromDictionary(root).entries(), currentPadCount(),
                                  kRate);
    ASSERT_EQ(schedule.hits().size(), static_cast<size_t>(kN));
    const int64_t start = schedule.hits()[0].offsetSamples;
    for (int i = 0; i < kN; ++i) {
        const ScheduledHit& hit = schedule.hits()[static_cast<size_t>(i)];
        EXPECT_EQ(hit.drumTag, notes[i].pad) << i;
        // "volume" is the pad's stored volume; the note and its velocity come with the hit.
        EXPECT_NEAR(hit.volume, 0.2f, 1e-6) << i;
        EXPECT_EQ(hit.stroke.note, notes[i].note) << i;
        EXPECT_EQ(hit.stroke.velocity, notes[i].velocity) << i;
        EXPECT_EQ(hit.offsetSamples - start, playedGap(i)) << i;
    }

    // To MIDI and back: each pad's main note, to the tick.
    const std::string midiPath = (dataDir / "take.mid").string();
    ASSERT_EQ(desktop::exportRecordingToMidi(folder, name, midiPath).exitCode, 0);
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(midiPath, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string error;
    const auto content = desktop::midi::readMidiFile(bytes.data(), bytes.size(), error);
    ASSERT_TRUE(content) << error;
    ASSERT_EQ(content->notes.size(), static_cast<size_t>(kN));
    for (int i = 0; i < kN; ++i) {
        const auto& n = content->notes[static_cast<size_t>(i)];
        EXPECT_EQ(n.note, desktop::midi::mainNoteForPad(notes[i].pad)) << i;
        EXPECT_EQ(
            n.tick,
            desktop::midi::secondsToTicks(
                static_cast<double>(schedule.hits()[static_cast<size_t>(i)].offsetSamples) / kRate))
            << i;
        EXPECT_EQ(n.velocity, notes[i].velocity) << i;
    }

    // To WAV: the sum of every hit's sound at its volume from its sample, nothing else.
    const std::string wavPath = (dataDir / "take.wav").string();
    ASSERT_EQ(desktop::exportRecordingToWav(folder, name, wavPath, true).exitCode, 0);
    SF_INFO info{};
    SNDFILE* wav = sf_open(wavPath.c_str(), SFM_READ, &info);
    ASSERT_NE(wav, nullptr);
    std::vector<float> frames(static_cast<size_t>(info.frames) * 2);
    ASSERT_EQ(sf_readf_float(wav, frames.data(), info.frames), info.frames);
    sf_close(wav);
    const std::string sounds =
        desktop::findResourceRoot(desktop::currentExecutablePath()) + "/sounds/";
    std::vector<double> expected(frames.size(), 0.0);
    int takes[10] = {};
    ASSERT_TRUE(loadKitSoundTable(sounds + "kit.txt"));
    for (const ScheduledHit& hit : schedule.hits()) {
        const KitVoice voice =
            kitSoundTable().voiceFor(hit.drumTag, hit.stroke, takes[hit.drumTag]++);
        const auto sound = engine::loadSound(sounds + voice.file, kRate);
        ASSERT_TRUE(sound);
        const int channels = sound->channelCount();
        for (int64_t f = 0; f < sound->frameCount(); ++f) {
            const size_t at = static_cast<size_t>((hit.offsetSamples + f) * 2);
            if (at + 1 >= expected.size()) break;
            for (int c = 0; c < 2; ++c) {
                expected[at + static_cast<size_t>(c)] +=
                    double{sound->samples()[f * channels + (channels == 2 ? c : 0)]} * hit.volume *
                    voice.gain;
            }
        }
    }
    double worst = 0;
    size_t worstAt = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const double d = std::abs(frames[i] - expected[i]);
        if (d > worst) {
            worst = d;
            worstAt = i / 2;
        }
    }
    EXPECT_LT(worst, 1e-5) << "at frame " << worstAt;
    app.reset();
}
