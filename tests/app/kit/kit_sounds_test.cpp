#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "KitSounds.h"

namespace {

// Two pads: the snare in three layers with its side stick, and the hi-hat whose closed sound
// chokes the open one.
constexpr const char* kTable = R"(# a small kit
firm 100
layer 4 0 - 1 40 0.2500 snare_v40.ogg 1.0000 snare.ogg 0.5000
layer 4 0 - 41 110 0.5000 snare.ogg 1.0000 snare_v127.ogg 0.8000
layer 4 0 - 111 127 0.9000 snare_v127.ogg 1.2000 snare.ogg 1.5000
layer 4 37 - 1 127 0.1000 sidestick.ogg 1.0000
layer 6 0 rings 1 127 0.3000 openhh.ogg 1.0000
layer 6 42 closes 1 127 0.3000 closedhh.ogg 1.0000
)";

KitSoundTable table() {
    KitSoundTable t;
    std::string error;
    EXPECT_TRUE(t.parse(kTable, error)) << error;
    return t;
}

}  // namespace

// A touch is the firm layer at gain 1 times its take's gain, takes in turn; a velocity picks
// its layer, and a gain that runs (in dB) from the layer's lowest velocity up to 1 at its top.
TEST(KitSoundTable, AVelocityPicksTheLayerAndTheGain) {
    const KitSoundTable t = table();
    const struct {
        PadStroke stroke;
        int take;
        const char* file;
        float gain;
    } cases[] = {
        {{0, 0}, 0, "snare.ogg", 1.0f},        // firm: velocity 100's layer, no velocity gain
        {{0, 0}, 1, "snare_v127.ogg", 0.8f},   // its second take
        {{0, 0}, 2, "snare.ogg", 1.0f},        // and the first again
        {{38, 110}, 0, "snare.ogg", 1.0f},     // the layer's top velocity
        {{38, 41}, 0, "snare.ogg", 0.5f},      // its lowest
        {{38, 40}, 0, "snare_v40.ogg", 1.0f},  // the layer below starts over at its top
        {{38, 1}, 0, "snare_v40.ogg", 0.25f},  //
        {{38, 127}, 1, "snare.ogg", 1.5f},     // the top layer's second take
        {{38, 119}, 0, "snare_v127.ogg", 1.2f * std::pow(0.9f, 0.5f)},  // halfway, in dB
        {{37, 64}, 0, "sidestick.ogg", std::pow(0.1f, 63.0f / 126.0f)},
        {{37, 0}, 5, "sidestick.ogg", 1.0f},  // a firm side stick has one take
        {{51, 100}, 0, "snare.ogg", std::pow(0.5f, 10.0f / 69.0f)},  // a note it has no sound of
    };
    for (const auto& c : cases) {
        const KitVoice voice = t.voiceFor(4, c.stroke, c.take);
        SCOPED_TRACE("note " + std::to_string(c.stroke.note) + " velocity " +
                     std::to_string(c.stroke.velocity) + " take " + std::to_string(c.take));
        EXPECT_EQ(voice.file, c.file);
        EXPECT_NEAR(voice.gain, c.gain, 1e-5);
        EXPECT_EQ(voice.chokeGroup, 0u);
    }
}

TEST(KitSoundTable, TheClosedHiHatChokesTheOpenOne) {
    const KitSoundTable t = table();
    const KitVoice open = t.voiceFor(6, {}, 0);
    const KitVoice closed = t.voiceFor(6, {42, 90}, 0);
    EXPECT_EQ(open.file, "openhh.ogg");
    EXPECT_EQ(closed.file, "closedhh.ogg");
    EXPECT_NE(open.chokeGroup, 0u);
    EXPECT_EQ(open.chokeGroup, closed.chokeGroup);
    EXPECT_FALSE(open.chokes);
    EXPECT_TRUE(closed.chokes);
}

// Only the files of each pad's first touch are needed before the kit is up; the rest load
// after, each once.
TEST(KitSoundTable, SplitsTheFilesOfTheFirstTouchFromTheRest) {
    const KitSoundTable t = table();
    EXPECT_EQ(t.firstTouchFiles(), (std::vector<std::string>{"snare.ogg", "openhh.ogg"}));
    EXPECT_EQ(t.laterFiles(), (std::vector<std::string>{"snare_v40.ogg", "snare_v127.ogg",
                                                        "sidestick.ogg", "closedhh.ogg"}));
}

// A pad the table does not know, or no table at all, plays the pad's kit-table file at gain 1;
// a malformed table is refused whole, naming its line.
TEST(KitSoundTable, FallsBackToTheKitTableAndRefusesAMalformedTable) {
    const KitSoundTable empty;
    EXPECT_EQ(empty.voiceFor(0, {36, 20}, 3).file, "kick.ogg");
    EXPECT_EQ(empty.voiceFor(0, {36, 20}, 3).gain, 1.0f);
    EXPECT_EQ(empty.voiceFor(12, {}, 0).file, "");
    EXPECT_EQ(table().voiceFor(9, {}, 0).file, "crash1.ogg");

    const struct {
        const char* text;
        const char* line;
    } bad[] = {
        {"layer 4 0 - 1 127 0.5\n", "line 1"},                    // no file
        {"firm 100\nlayer 4 0 - 50 20 0.5 a.ogg 1\n", "line 2"},  // velocities reversed
        {"layer 11 0 - 1 127 0.5 a.ogg 1\n", "line 1"},           // no such pad
        {"layer 4 0 sometimes 1 127 0.5 a.ogg 1\n", "line 1"},    // unknown choke
        {"layer 4 0 - 1 127 0.5 a.ogg\n", "line 1"},              // a take without its gain
        {"# fine\nlayers 4\n", "line 2"},                         // unknown line
    };
    for (const auto& c : bad) {
        KitSoundTable t;
        std::string error;
        EXPECT_FALSE(t.parse(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.line), std::string::npos) << error;
        EXPECT_TRUE(t.empty());
    }
}
