#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "webhost/WebMidiDrums.h"

namespace {

struct Placed {
    int pad;
    int velocity;
    int64_t sample;
};

class WebMidiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::AudioOptions options;
        options.headless = true;
        ASSERT_TRUE(audio.open(options));
        midi.setHitSink([this](const desktop::midi::PadHit& hit, int64_t sample) {
            placed.push_back({hit.pad, hit.velocity, sample});
        });
    }
    void TearDown() override { audio.close(); }

    void send(std::vector<uint8_t> bytes, double stampSeconds) {
        midi.receive(bytes.data(), bytes.size(), stampSeconds);
    }

    engine::AudioEngine audio;
    webhost::WebMidiDrums midi{audio};
    std::vector<Placed> placed;
};

constexpr uint8_t kNoteOn10 = 0x99;  // note-on, channel 10

}  // namespace

TEST_F(WebMidiTest, NotesPlayTheirPadsAtTheGapsOfTheirTimestamps) {
    // A snare, then 0.125 s later a kick and a closed hi-hat in one message, then a ride 0.5 s
    // after the first; the page hands the later ones over later than the first (by 1000 and
    // 3000 frames), the mixer moving on in between.
    send({kNoteOn10, 38, 100}, 10.0);
    audio.pull(7000);
    send({kNoteOn10, 36, 64, kNoteOn10, 42, 127}, 10.125);
    audio.pull(20000);
    send({kNoteOn10, 51, 1}, 10.5);
    ASSERT_EQ(placed.size(), 4u);
    EXPECT_EQ(placed[0].pad, 4);
    EXPECT_EQ(placed[1].pad, 0);
    EXPECT_EQ(placed[2].pad, 6);
    EXPECT_EQ(placed[3].pad, 7);
    EXPECT_EQ(placed[1].velocity, 64);
    EXPECT_EQ(placed[1].sample - placed[0].sample, 6000);  // 0.125 s at 48 kHz
    EXPECT_EQ(placed[2].sample, placed[1].sample);
    EXPECT_EQ(placed[3].sample - placed[0].sample, 24000);
    // The first sounds the live delay after it arrived, as a touch does.
    EXPECT_EQ(placed[0].sample, audio.liveLatencyFrames());
    EXPECT_EQ(midi.playedHits(), 4);
}

TEST_F(WebMidiTest, OnlyNoteOnsOfPadsOnTheDrumChannelPlay) {
    send({0x89, 38, 0}, 1.0);    // note-off
    send({0x99, 38, 0}, 1.0);    // note-on at velocity 0 is a note-off
    send({0x98, 38, 100}, 1.0);  // channel 9
    send({0xB9, 4, 90}, 1.0);    // a controller (the hi-hat pedal's position)
    send({0x99, 60, 100}, 1.0);  // a note no pad answers to
    send({0xF8}, 1.0);           // clock
    EXPECT_TRUE(placed.empty());
    EXPECT_EQ(midi.unmappedNotes(), 1);
    send({0x99, 49, 90}, 1.1);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].pad, 9);
}

TEST_F(WebMidiTest, WithoutAPlaySurfaceOrSinkNothingPlays) {
    webhost::WebMidiDrums alone(audio);
    const uint8_t snare[] = {kNoteOn10, 38, 100};
    alone.receive(snare, sizeof snare, 1.0);
    EXPECT_EQ(alone.playedHits(), 0);
}
