// The program's sound through a JACK server of the test's own: notes from a JACK MIDI client,
// placed by their JACK frames, come out of both output ports exactly the live delay after the
// frame each note was written at.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "desktop/JackAudioOutput.h"
#include "desktop/ResourceLocation.h"
#include "desktop/midi/DrumMidiFilter.h"
#include "desktop/midi/MidiDrums.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SoundLoader.h"
#include "tests/midi/JackHarness.h"

namespace {

constexpr int kRate = 48000;
constexpr int kPeriod = 1024;  // a busy machine still hands each hit over within a period
constexpr int kNotes = 6;
constexpr jack_nframes_t kSpacing = kRate / 2;

}  // namespace

TEST(JackOutput, NotesSoundTheLiveDelayAfterTheirFramesOnBothPorts) {
    JackServer server(kPeriod);
    Sender sender;
    ASSERT_TRUE(waitFor([&] { return sender.open(); })) << server.failure();
    Probe probe;
    ASSERT_TRUE(probe.open({"left", "right"}, 4 * kNotes));

    const std::string sounds =
        desktop::findResourceRoot(desktop::currentExecutablePath()) + "/sounds/";
    engine::AudioEngine audio;
    audio.setPathResolver([&sounds](const std::string& name) { return sounds + name; });
    std::string error;
    auto output = desktop::JackAudioOutput::open(kRate, error);
    ASSERT_TRUE(output) << error;
    desktop::JackAudioOutput* jack = output.get();
    const std::string ports[] = {jack->portName(0), jack->portName(1)};
    ASSERT_TRUE(audio.open(std::move(output), engine::AudioOptions{}));
    EXPECT_EQ(audio.bufferFrames(), kPeriod);
    // A short sound, so that each note's onset stands alone between the notes.
    constexpr const char* kSound = "closedhh.ogg";
    ASSERT_TRUE(audio.preloadEffect(kSound));
    const auto hat = engine::loadSound(sounds + kSound, kRate);
    ASSERT_TRUE(hat);
    int lead[2] = {0, 0};  // frames of each channel before it reaches the probe's threshold
    for (int c = 0; c < 2; ++c) {
        const int channel = hat->channelCount() == 2 ? c : 0;
        while (std::fabs(
                   hat->samples()[static_cast<size_t>(lead[c] * hat->channelCount() + channel)]) <
               Probe::kThreshold) {
            ++lead[c];
        }
    }

    desktop::midi::MidiDrums drums(audio);
    ASSERT_TRUE(drums.open("drumsender:out", desktop::midi::kDrumChannel, error)) << error;
    drums.setFrameMapping(
        [jack](uint32_t frame, int64_t& sample) { return jack->sampleForFrame(frame, sample); });
    // The live delay each hit was placed with: the margin is measured while the output runs.
    std::vector<int64_t> placedDelays;
    drums.setHitSink([&audio, &placedDelays](int, float, int64_t sample) {
        placedDelays.push_back(audio.liveLatencyFrames());
        audio.setEffectsVolume(1.0f);
        audio.playEffectAt(kSound, sample);
    });
    jack_client_t* wiring = jack_client_open("wiring", JackNoStartServer, nullptr);
    ASSERT_NE(wiring, nullptr);
    for (int c = 0; c < 2; ++c) {
        ASSERT_EQ(jack_connect(wiring, ports[c].c_str(), probe.port(c).c_str()), 0) << ports[c];
    }

    // A run the server or the machine disturbed (an xrun, a hit that came too late for its
    // sample) says nothing about the program: it is played again.
    bool clean = false;
    std::vector<jack_nframes_t> sent;
    std::mt19937 random(3);
    for (int attempt = 0; attempt < 5 && !clean; ++attempt) {
        const int xruns = sender.xruns();
        const int64_t late = audio.lateStarts();
        const int heard[] = {probe.onsetCount(0), probe.onsetCount(1)};
        const jack_nframes_t first = sender.now() + kRate / 4;
        placedDelays.clear();
        std::vector<Sender::Message> messages;
        for (int i = 0; i < kNotes; ++i) {
            messages.push_back({first + static_cast<jack_nframes_t>(i) * kSpacing +
                                    static_cast<jack_nframes_t>(random() % kPeriod),
                                {0x99, 36, 127}});
        }
        sender.send(messages);
        // The main thread's part: hand the hits over as they come, as a window's loop does.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        bool all = false;
        while (!all && sender.xruns() == xruns && std::chrono::steady_clock::now() < until) {
            drums.poll();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            all = probe.onsetCount(0) - heard[0] >= kNotes &&
                  probe.onsetCount(1) - heard[1] >= kNotes;
        }
        clean = all && sender.xruns() == xruns && audio.lateStarts() == late;
        sent.clear();
        for (size_t i = 0; i < messages.size(); ++i) sent.push_back(sender.writtenAt(i));
        if (clean) {
            ASSERT_EQ(placedDelays.size(), static_cast<size_t>(kNotes));
            for (int c = 0; c < 2; ++c) {
                const std::vector<jack_nframes_t> onsets = probe.onsets(c);
                ASSERT_GE(onsets.size(), static_cast<size_t>(heard[c] + kNotes));
                for (int i = 0; i < kNotes; ++i) {
                    const auto latency =
                        static_cast<int32_t>(onsets[static_cast<size_t>(heard[c] + i)] - sent[i]) -
                        lead[c];
                    EXPECT_EQ(latency, placedDelays[static_cast<size_t>(i)])
                        << "port " << c << ", note " << i;
                }
            }
        } else {
            std::printf("the JACK server or the machine ran late; playing the notes again\n");
        }
    }
    EXPECT_TRUE(clean) << "the JACK server kept running late";
    jack_client_close(wiring);
    drums.input().close();
    audio.close();
}

// The moment of a live hit is read on the steady clock and placed by the server's own frame
// clock, which JACK2 keeps on another clock (CLOCK_MONOTONIC_RAW, apart from the steady one by
// however long the machine has slewed it): the output's mapping agrees with the server's frame
// of the same moment, and runs at the server's rate.
TEST(JackOutput, AMomentOnTheSteadyClockMapsToTheServersFrameOfIt) {
    JackServer server(kPeriod);
    Sender sender;
    ASSERT_TRUE(waitFor([&] { return sender.open(); })) << server.failure();
    std::string error;
    auto output = desktop::JackAudioOutput::open(kRate, error);
    ASSERT_TRUE(output) << error;
    desktop::JackAudioOutput* jack = output.get();
    engine::AudioEngine audio;
    ASSERT_TRUE(audio.open(std::move(output), engine::AudioOptions{}));
    ASSERT_TRUE(waitFor([&] { return audio.sampleClock() > 2 * kPeriod; }));
    const auto steadyNow = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    // The server's frame now, as the mixer sample it goes out with; the closest of a few reads
    // (a busy machine can stop this thread between two reads).
    int64_t closest = INT64_MAX;
    for (int i = 0; i < 50; ++i) {
        const double moment = steadyNow();
        double mapped = 0;
        ASSERT_TRUE(jack->mixPositionAt(moment, mapped));
        int64_t serverSample = 0;
        ASSERT_TRUE(jack->sampleForFrame(sender.now(), serverSample));
        closest =
            std::min<int64_t>(closest, std::llabs(static_cast<int64_t>(mapped) - serverSample));
    }
    EXPECT_LE(closest, 2);
    // 10 ms later on the steady clock is 480 frames later on the server's.
    const double moment = steadyNow();
    double now = 0, later = 0;
    ASSERT_TRUE(jack->mixPositionAt(moment, now));
    ASSERT_TRUE(jack->mixPositionAt(moment + 0.010, later));
    EXPECT_NEAR(later - now, 480.0, 2.0);
    audio.close();
}
