// MIDI bytes to notes and pad hits, the drum note table, the velocity share and the clock
// mapping, without any MIDI system.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "desktop/midi/DrumMidiFilter.h"
#include "desktop/midi/DrumNoteMap.h"
#include "desktop/midi/MidiMessage.h"
#include "desktop/midi/MidiTimeMapper.h"

using namespace desktop::midi;

namespace {

std::string describe(const std::vector<NoteEvent>& notes) {
    std::string text;
    for (const NoteEvent& n : notes) {
        text += (n.kind == NoteKind::on ? "on " : "off ") + std::to_string(n.channel) + " " +
                std::to_string(n.note) + " " + std::to_string(n.velocity) + ";";
    }
    return text;
}

struct ParseCase {
    const char* what;
    std::vector<std::vector<uint8_t>> messages;  // handed to one parser, one call each
    const char* expected;
};

}  // namespace

TEST(MidiParser, NotesComeOutAndEverythingElseIsSkipped) {
    const ParseCase cases[] = {
        {"note-on on channel 10", {{0x99, 36, 100}}, "on 9 36 100;"},
        {"velocity 0 is a note-off", {{0x99, 38, 0}}, "off 9 38 0;"},
        {"note-off keeps its release velocity", {{0x89, 38, 40}}, "off 9 38 40;"},
        {"running status inside one message", {{0x99, 36, 90, 38, 80}}, "on 9 36 90;on 9 38 80;"},
        {"running status across messages", {{0x99, 36, 90}, {42, 70}}, "on 9 36 90;on 9 42 70;"},
        {"a message split in two", {{0x99, 36}, {64}}, "on 9 36 64;"},
        {"clock inside a note", {{0x99, 0xF8, 36, 0xFE, 64}}, "on 9 36 64;"},
        {"clock, start, stop alone", {{0xF8}, {0xFA}, {0xFC}, {0xFF}}, ""},
        {"sysex that holds note-like bytes", {{0xF0, 0x7E, 0x09, 36, 64, 0xF7}}, ""},
        {"a sysex split over messages", {{0xF0, 0x7E}, {0x09, 36, 64}, {0xF7}}, ""},
        {"a status byte ends an unfinished sysex", {{0xF0, 1, 0x99, 36, 64}}, "on 9 36 64;"},
        {"sysex ends the running status",
         {{0x99, 36, 64}, {0xF0, 1, 2, 0xF7}, {38, 64}},
         "on 9 36 64;"},
        {"song position cancels the running status",
         {{0x99, 36, 64}, {0xF2, 1, 2}, {38, 64}},
         "on 9 36 64;"},
        {"data bytes with no status", {{36, 64, 38, 64}}, ""},
        {"controller and pitch bend", {{0xB9, 4, 64}, {0xE9, 0, 64}}, ""},
        {"program change takes one data byte", {{0xC9, 5, 0x99, 36, 64}}, "on 9 36 64;"},
        {"aftertouch, then running status stays aftertouch", {{0xA9, 36, 64, 38, 64}}, ""},
        {"note on channel 1", {{0x90, 36, 64}}, "on 0 36 64;"},
        {"empty message", {{}}, ""},
    };
    for (const ParseCase& c : cases) {
        MidiParser parser;
        std::vector<NoteEvent> all;
        for (const auto& m : c.messages) {
            auto notes = parser.parse(m.data(), m.size());
            all.insert(all.end(), notes.begin(), notes.end());
        }
        EXPECT_EQ(describe(all), c.expected) << c.what;
    }
}

TEST(MidiParser, ArbitraryBytesNeverYieldNotesOutOfRange) {
    MidiParser parser;
    uint32_t seed = 12345;
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> bytes(1 + round % 17);
        for (uint8_t& b : bytes) {
            seed = seed * 1664525u + 1013904223u;
            b = static_cast<uint8_t>(seed >> 24);
        }
        for (const NoteEvent& n : parser.parse(bytes.data(), bytes.size())) {
            ASSERT_GE(n.channel, 0);
            ASSERT_LE(n.channel, 15);
            ASSERT_LE(n.note, 127);
            ASSERT_LE(n.velocity, 127);
            if (n.kind == NoteKind::on) {
                ASSERT_GT(n.velocity, 0);
            }
        }
    }
}

TEST(DrumMidiFilter, OnlyMappedNoteOnsOnTheChosenChannelPlay) {
    struct Case {
        const char* what;
        int channel;
        std::vector<uint8_t> bytes;
        std::vector<int> pads;
        int unmapped;
    };
    const Case cases[] = {
        {"kick on channel 10", kDrumChannel, {0x99, 36, 127}, {0}, 0},
        {"snare on channel 1 is ignored by default", kDrumChannel, {0x90, 38, 127}, {}, 0},
        {"channel 1 when asked for", 0, {0x90, 38, 127}, {4}, 0},
        {"channel 10 is ignored when channel 1 is asked for", 0, {0x99, 38, 127}, {}, 0},
        {"every channel", kAllChannels, {0x93, 46, 60, 0x9C, 49, 60}, {6, 9}, 0},
        {"note-offs never play", kDrumChannel, {0x89, 36, 64, 0x99, 36, 0}, {}, 0},
        {"an unmapped note is counted", kDrumChannel, {0x99, 60, 100, 0x99, 38, 100}, {4}, 1},
    };
    for (const Case& c : cases) {
        DrumMidiFilter filter(c.channel);
        std::vector<int> pads;
        for (const PadHit& h : filter.hits(c.bytes.data(), c.bytes.size())) pads.push_back(h.pad);
        EXPECT_EQ(pads, c.pads) << c.what;
        EXPECT_EQ(filter.unmappedNotes(), c.unmapped) << c.what;
    }
}

TEST(DrumNoteMap, GeneralMidiDrumsReachTheirPads) {
    // Groups of General MIDI drum notes and the pad each group must play.
    const struct {
        std::vector<int> notes;
        std::set<int> pads;
    } groups[] = {
        {{35, 36}, {0}},                           // bass drums
        {{37, 38, 40}, {4}},                       // side stick and snares
        {{42, 44, 46}, {6}},                       // hi-hats
        {{51, 53, 59}, {7}},                       // rides
        {{49, 55, 57, 52}, {8, 9}},                // crashes, splash, china
        {{41, 43, 45, 47, 48, 50}, {1, 2, 3, 5}},  // toms
    };
    std::set<int> reached;
    for (const auto& g : groups) {
        for (int note : g.notes) {
            const auto pad = padForNote(note);
            ASSERT_TRUE(pad.has_value()) << note;
            EXPECT_TRUE(g.pads.count(*pad)) << note << " plays pad " << *pad;
            reached.insert(*pad);
        }
    }
    EXPECT_EQ(reached.size(), 10u) << "every pad answers to some note";
    // Low floor tom below the high tom, as the kit's sounds are tuned.
    EXPECT_EQ(padForNote(41), 2);
    EXPECT_EQ(padForNote(50), 3);
    for (int note : {0, 34, 39, 54, 56, 58, 60, 81, 127, -1, 128}) {
        EXPECT_FALSE(padForNote(note).has_value()) << note;
    }
    for (int pad = 0; pad < 10; ++pad) EXPECT_EQ(padForNote(mainNoteForPad(pad)), pad);
    EXPECT_EQ(mainNoteForPad(0), 36);
    EXPECT_EQ(mainNoteForPad(4), 38);
    EXPECT_EQ(mainNoteForPad(10), -1);
}

TEST(DrumNoteMap, VelocityShareIsLinearAndInvertible) {
    const struct {
        int velocity;
        float share;
    } cases[] = {{0, 0.0f}, {1, 1.0f / 127}, {64, 64.0f / 127}, {127, 1.0f}, {200, 1.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(velocityShare(c.velocity), c.share) << c.velocity;
    for (int v = 1; v <= 127; ++v) EXPECT_EQ(velocityForShare(velocityShare(v)), v);
    EXPECT_EQ(velocityForShare(0.0f), 1);
    EXPECT_EQ(velocityForShare(2.0f), 127);
}

TEST(MidiTimeMapper, KeepsThePlayedGapsWhateverTheDeliveryDelay) {
    MidiTimeMapper mapper(0.0);
    // Notes played 0.1 s apart on the sender's clock (which starts at 0), delivered 3 to 9 ms
    // late on ours (which reads 1000 s). The first note happens to be the least delayed one.
    const double delays[] = {0.003, 0.009, 0.004, 0.007, 0.003, 0.008};
    double previous = 0;
    for (int i = 0; i < 6; ++i) {
        const double midi = 0.1 * i;
        const double mapped = mapper.map(midi, 1000.0 + midi + delays[i]);
        EXPECT_NEAR(mapped, 1000.0 + midi + 0.003, 1e-9) << i;
        EXPECT_LE(mapped, 1000.0 + midi + delays[i]) << "never after its arrival";
        if (i > 0) {
            EXPECT_NEAR(mapped - previous, 0.1, 1e-9);
        }
        previous = mapped;
    }
    // A first note that came late: the mapping locks on the quicker ones that follow.
    MidiTimeMapper late(0.0);
    late.map(0.0, 50.020);
    EXPECT_NEAR(late.map(0.5, 50.502), 50.502, 1e-9);
    EXPECT_NEAR(late.map(1.0, 51.010), 51.002, 1e-9);
}

TEST(MidiTimeMapper, ABatchKeepsItsGapsAndAJumpedClockLocksAfresh) {
    // Three notes 0.1 s apart seen only together, late: observed first, then placed, they keep
    // their gaps, the last one placed at its arrival.
    MidiTimeMapper batch(0.0);
    for (double t : {5.0, 5.1, 5.2}) batch.observe(t, 100.0);
    EXPECT_NEAR(batch.place(5.0), 99.8, 1e-9);
    EXPECT_NEAR(batch.place(5.2), 100.0, 1e-9);
    // The sender's clock restarts from 0 (a new server): the next note is placed at its arrival,
    // not three seconds in the past.
    MidiTimeMapper restarted(0.0);
    restarted.map(3.0, 10.0);
    EXPECT_NEAR(restarted.map(0.01, 10.5), 10.5, 1e-9);
    EXPECT_NEAR(restarted.map(0.11, 10.6), 10.6, 1e-9);
}

TEST(MidiTimeMapper, FollowsASlowClockDrift) {
    // The sender's clock runs 50 ppm slow: its seconds take 1.00005 of ours.
    MidiTimeMapper mapper(1e-4);
    double worst = 0;
    for (int i = 0; i <= 600; ++i) {
        const double ours = i * 1.00005;
        const double mapped = mapper.map(i, ours + 0.002);
        worst = std::max(worst, std::abs(mapped - (ours + 0.002)));
    }
    EXPECT_LT(worst, 0.001) << "after ten minutes the mapping is still within a millisecond";
}
