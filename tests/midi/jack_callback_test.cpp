// Drum notes from a JACK MIDI client played by the program in a window (SDL's dummy video
// driver) with its sound through the same JACK server (the test's own, dummy backend): each
// note sounds in the period it arrives in, at its own frame, with nothing added; the take it
// goes into holds the sample it sounded on, and the take replays to the sample.

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "GameLayer.h"
#include "GameScene.h"
#include "HostActivity.h"
#include "KitSounds.h"
#include "SettingsKeys.h"
#include "desktop/DesktopApp.h"
#include "desktop/RecordTransfer.h"
#include "desktop/ResourceLocation.h"
#include "desktop/midi/MidiDrums.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SoundLoader.h"
#include "engine/base/Dictionary.h"
#include "engine/io/PlistReader.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/HostMethodRegistry.h"
#include "engine/scene/Scene.h"
#include "record/RecordFile.h"
#include "record/RecordSchedule.h"
#include "tests/midi/JackHarness.h"
#include "tests/midi/KitHarness.h"

namespace {

constexpr int kRate = 48000;
constexpr int kPeriod = 1024;  // a busy machine still runs each period in time
constexpr int kHiHat = 6;
constexpr jack_nframes_t kSpacing = kRate / 2;  // each sound dies away before the next

// Runs the program's window loop for `seconds` of wall time, or until `done`.
void runFor(desktop::DesktopApp& app, double seconds, const std::function<bool()>& done = {}) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    app.runWindowLoop([&] { return (done && done()) || std::chrono::steady_clock::now() > end; });
}

// Frames of a started sound before it reaches the probe's threshold on each channel.
struct Lead {
    int channel[2] = {0, 0};
};
Lead leadOf(const engine::StartedVoice& voice) {
    const std::string sounds =
        desktop::findResourceRoot(desktop::currentExecutablePath()) + "/sounds/";
    const auto sound = engine::loadSound(sounds + voice.sound, kRate);
    Lead lead;
    if (!sound) return lead;
    const int channels = sound->channelCount();
    for (int c = 0; c < 2; ++c) {
        const int from = channels == 2 ? c : 0;
        while (lead.channel[c] < sound->frameCount() &&
               std::fabs(sound->samples()[static_cast<size_t>(lead.channel[c] * channels + from)] *
                         voice.gain) < Probe::kThreshold) {
            ++lead.channel[c];
        }
    }
    return lead;
}

}  // namespace

TEST(JackCallbackMidi, NotesSoundAtTheirOwnFramesAreRecordedThereAndReplayToTheSample) {
    // Real-time where the user may: a busy machine then still runs each period in time.
    JackServer server(kPeriod, kRate, JackServer::Scheduling::realtime);
    Sender sender;
    ASSERT_TRUE(waitFor([&] { return sender.open(); })) << server.failure();
    Probe probe;
    ASSERT_TRUE(probe.open({"left", "right"}, 64));

    const testsupport::ScratchFolder data("drumkit-jack-callback-");
    desktop::Options options;
    options.dataDir = data.path.string();
    options.midiIn = "drumsender";
    options.jackAudio = true;
    desktop::DesktopApp app(options);
    app.setHostInstaller([](engine::HostMethodRegistry& host) {
        for (const char* name : {"showEnterAd", "KeyBackClick", "LinkVantoqApps"}) {
            host.add(kHostActivityClassPath, name, "()V", [] {});
        }
        host.add(kHostActivityClassPath, "getGiftNum", "()I", [] { return 0; });
    });
    ASSERT_TRUE(app.start());
    desktop::midi::MidiDrums* midi = app.midiDrums();
    ASSERT_NE(midi, nullptr);
    ASSERT_TRUE(midi->input().readsInJackHost());
    runFor(app, 60, [] { return GameScene::findPlaySurface() != nullptr; });
    GameLayer* layer = GameScene::findPlaySurface();
    ASSERT_NE(layer, nullptr);
    runFor(app, 1.5);  // the pads have landed
    SettingsKeys::setDrumVolume(kHiHat, 0.8f);
    jack_client_t* wiring = jack_client_open("wiring", JackNoStartServer, nullptr);
    ASSERT_NE(wiring, nullptr);
    ASSERT_EQ(jack_connect(wiring, "drumkit-out:out_left", probe.port(0).c_str()), 0);
    ASSERT_EQ(jack_connect(wiring, "drumkit-out:out_right", probe.port(1).c_str()), 0);
    jack_client_close(wiring);

    std::vector<int64_t> placed;  // the sample each note was handed over with
    midi->setObserver(
        [&placed](const desktop::midi::TimedPadHit&, int64_t sample) { placed.push_back(sample); });
    // Closed and pedal hi-hat notes: short sounds, each alone at the probe.
    const struct {
        int note, velocity;
    } notes[] = {{42, 127}, {42, 90}, {44, 100}, {42, 70}, {44, 120}, {42, 110}};
    constexpr int kN = static_cast<int>(std::size(notes));
    std::mt19937 random(7);
    std::vector<jack_nframes_t> written;
    std::vector<engine::StartedVoice> live;
    std::string take;
    bool clean = false;
    for (int attempt = 0; attempt < 8 && !clean; ++attempt) {
        tapRecordButton(app, layer, [&] { runFor(app, 0.1); });
        ASSERT_TRUE(layer->getIsRecording());
        app.audio().takeStartLog();
        // The hi-hat's hits so far, for its takes in turn: only the pad is played here.
        const long hihatHits = midi->playedHits();
        placed.clear();
        const int xruns = sender.xruns();
        const int64_t late = app.audio().lateStarts();
        const int heard[] = {probe.onsetCount(0), probe.onsetCount(1)};
        std::vector<Sender::Message> messages;
        const jack_nframes_t first = sender.now() + kRate / 4;
        for (int i = 0; i < kN; ++i) {
            messages.push_back({first + static_cast<jack_nframes_t>(i) * kSpacing +
                                    static_cast<jack_nframes_t>(random() % kPeriod),
                                {0x99, static_cast<uint8_t>(notes[i].note),
                                 static_cast<uint8_t>(notes[i].velocity)}});
        }
        sender.send(messages);
        runFor(app, 15, [&] {
            return sender.xruns() != xruns ||
                   (probe.onsetCount(0) - heard[0] >= kN && probe.onsetCount(1) - heard[1] >= kN &&
                    placed.size() >= static_cast<size_t>(kN));
        });
        runFor(app, 0.2);
        live = app.audio().takeStartLog();
        tapRecordButton(app, layer, [&] { runFor(app, 0.1); });
        ASSERT_FALSE(layer->getIsRecording());
        // Whatever of this attempt is still on its way has arrived before the next begins.
        waitFor([&] { return sender.writtenAt(static_cast<size_t>(kN - 1)) != 0; }, 10);
        runFor(app, 0.3);
        written.clear();
        for (int i = 0; i < kN; ++i) written.push_back(sender.writtenAt(static_cast<size_t>(i)));
        clean = sender.xruns() == xruns && app.audio().lateStarts() == late &&
                placed.size() == static_cast<size_t>(kN) && live.size() == static_cast<size_t>(kN);
        for (int i = 0; i < kN && clean; ++i) clean = written[i] == messages[i].frame;
        if (!clean) {
            std::printf(
                "the JACK server or the machine ran late (%d xruns, %lld late, %zu placed, %zu "
                "started); playing the notes again\n",
                sender.xruns() - xruns, static_cast<long long>(app.audio().lateStarts() - late),
                placed.size(), live.size());
            continue;
        }
        // Out of the program's ports, each note's sound begins on the note's own frame: the
        // period it came in carries it, nothing is added.
        for (int c = 0; c < 2; ++c) {
            const std::vector<jack_nframes_t> onsets = probe.onsets(c);
            for (int i = 0; i < kN; ++i) {
                const auto extra =
                    static_cast<int32_t>(onsets[static_cast<size_t>(heard[c] + i)] - written[i]) -
                    leadOf(live[i]).channel[c];
                EXPECT_EQ(extra, 0) << "port " << c << ", note " << i;
            }
        }
        // Each note's layer and take in turn, at the pad's volume, as a touch would play them.
        ASSERT_TRUE(loadKitSoundTable(desktop::findResourceRoot(desktop::currentExecutablePath()) +
                                      "/sounds/kit.txt"));
        for (int i = 0; i < kN; ++i) {
            const KitVoice voice = kitSoundTable().voiceFor(
                kHiHat, {notes[i].note, notes[i].velocity}, static_cast<int>(hihatHits) + i);
            EXPECT_EQ(live[i].sound, voice.file) << i;
            EXPECT_NEAR(live[i].gain, 0.8f * voice.gain, 1e-5) << i;
        }
        // The hit handed to the play surface and the take is the sample the voice started on.
        for (int i = 0; i < kN; ++i) {
            EXPECT_EQ(placed[i], live[i].sampleTime) << i;
            EXPECT_EQ(placed[i] - placed[0], static_cast<int64_t>(written[i] - written[0])) << i;
        }
        take = newestRecording(data.path);
    }
    ASSERT_TRUE(clean) << "the JACK server kept running late";

    // The take holds those samples, the pad's volume and each note's stroke.
    ASSERT_FALSE(take.empty());
    engine::Dictionary root;
    ASSERT_EQ(
        engine::PlistReader::readFile(desktop::recordingPath(options.dataDir + "/", take), root),
        engine::PlistReadResult::ok);
    const ReplaySchedule schedule(RecordContent::fromDictionary(root).entries(), 10, kRate);
    ASSERT_EQ(schedule.hits().size(), static_cast<size_t>(kN));
    for (int i = 0; i < kN; ++i) {
        const ScheduledHit& hit = schedule.hits()[static_cast<size_t>(i)];
        EXPECT_EQ(hit.drumTag, kHiHat) << i;
        EXPECT_NEAR(hit.volume, 0.8f, 1e-6) << i;
        EXPECT_EQ(hit.stroke.note, notes[i].note) << i;
        EXPECT_EQ(hit.stroke.velocity, notes[i].velocity) << i;
        EXPECT_EQ(hit.offsetSamples - schedule.hits()[0].offsetSamples, placed[i] - placed[0]) << i;
    }

    // The replay: every hit on its sample, and out of the ports on the frame of that sample.
    const int xruns = sender.xruns();
    const int heard[] = {probe.onsetCount(0), probe.onsetCount(1)};
    const int64_t late = app.audio().lateStarts();
    app.audio().takeStartLog();
    layer->playRecordMusic((take + ".plist").c_str());
    runFor(app, 15, [&] {
        return sender.xruns() != xruns ||
               (probe.onsetCount(0) - heard[0] >= kN && probe.onsetCount(1) - heard[1] >= kN);
    });
    runFor(app, 0.2);
    if (sender.xruns() != xruns) GTEST_SKIP() << "the JACK server ran late during the replay";
    const std::vector<engine::StartedVoice> replayed = app.audio().takeStartLog();
    ASSERT_EQ(replayed.size(), static_cast<size_t>(kN));
    EXPECT_EQ(app.audio().lateStarts(), late);
    // The mixer's samples and the server's frames, as the live notes tied them.
    const auto frameOf = [&](int64_t sample) {
        return static_cast<jack_nframes_t>(sample - placed[0]) + written[0];
    };
    for (int i = 0; i < kN; ++i) {
        EXPECT_EQ(replayed[i].sampleTime - replayed[0].sampleTime, placed[i] - placed[0]) << i;
        for (int c = 0; c < 2; ++c) {
            const jack_nframes_t onset = probe.onsets(c)[static_cast<size_t>(heard[c] + i)];
            EXPECT_EQ(static_cast<int32_t>(onset - frameOf(replayed[i].sampleTime)),
                      leadOf(replayed[i]).channel[c])
                << "port " << c << ", hit " << i;
        }
    }
}
