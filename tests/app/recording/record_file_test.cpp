/*
 * Checks the recording format from both ends: recordings built hit by hit are examined as
 * dictionaries, or saved, read back and turned into a replay schedule whose offsets must match the
 * hits that went in. Files made by hand and by Python's plistlib take the same path through
 * RecordContent and ReplaySchedule. Times go in as samples on a running clock, stand in the file
 * as seconds since the entry before, and come out as samples from the start. The other tests cover
 * key order, broken entries and the file name chosen when saving.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "engine/base/String.h"
#include "engine/io/AtomicFileWriter.h"
#include "engine/io/PlistReader.h"
#include "record/RecordFile.h"
#include "record/RecordSchedule.h"
#include "tests/app/recording/RecordTestFolder.h"
#include "tests/support/AutoreleasePoolDrain.h"
#include "tests/support/Plistlib.h"

namespace {

using engine::Dictionary;
using nlohmann::json;
namespace plistlib = testsupport::plistlib;

constexpr int kRate = 48000;
constexpr int kPads = 10;

// `sample` is a place on the same clock as the recording's start, not a gap; the writer works out
// the gaps.
struct Hit {
    int tag;
    int64_t sample;
    float volume;
};

// A finished recording built by the writer: hits at the given samples, the end at `end`.
engine::RefPtr<Dictionary> record(int64_t start, const std::vector<Hit>& hits, int64_t end,
                                  bool withSong = false) {
    RecordWriter writer;
    writer.begin(start, kRate);
    if (withSong) writer.setSong(12.3, "/music/song one.ogg", 0.8f);
    for (const Hit& hit : hits) writer.addHit(hit.tag, hit.sample, hit.volume);
    writer.addEnd(end);
    return writer.dictionary();
}

// Uses EXPECT because ASSERT can't stand in a function that returns a value. After a failed read
// the test goes on with whatever the dictionary holds.
engine::RefPtr<Dictionary> readBack(const std::string& path) {
    auto root = engine::makeRef<Dictionary>();
    EXPECT_EQ(engine::PlistReader::readFile(path, *root), engine::PlistReadResult::ok) << path;
    return root;
}

// The reference order: a bubble sort carrying the smallest value to the front, each pass ending
// at the last exchange of the pass before. What sortRecordKeys must agree with, ties included.
void bubbleSortByValue(std::vector<std::string>& keys) {
    const size_t n = keys.size();
    // Everything before `first` is in its final place. Traced on 3, 1, 2: the first pass swaps
    // once at j = 1 and gives 1, 3, 2, so `first` becomes 1; the second swaps at j = 2 and gives
    // 1, 2, 3; the third compares nothing and ends the loop.
    size_t first = 0;
    for (size_t pass = 0; pass < n && first < n; ++pass) {
        // No exchange can happen at index n, so n left in place means the pass found nothing to
        // swap.
        size_t lastExchange = n;
        for (size_t j = n - 1; j > first; --j) {
            // The strict comparison leaves equal values where they are, which makes this order
            // stable.
            if (engine::textToInt(keys[j - 1]) > engine::textToInt(keys[j])) {
                std::swap(keys[j - 1], keys[j]);
                lastExchange = j;
            }
        }
        if (lastExchange == n) break;
        first = lastExchange;
    }
}

TEST(RecordFile, ATwoHitTakeOverASongHasItsKeysTextsAndLength) {
    // Over a song 12.3 s in: pad 3 after 1.25 s, pad 0 half a second later, the end 2 s after.
    const int64_t start = 777;
    // The start is not 0, so a writer that stored clock samples instead of gaps would fail. At
    // 48000 samples a second the gaps are 60000, 24000 and 96000 samples: 1.25, 0.5 and 2 s.
    auto root =
        record(start, {{3, start + 60000, 1.0f}, {0, start + 84000, 0.5f}}, start + 180000, true);
    // The song, two hits and the end.
    ASSERT_EQ(root->count(), 4u);
    const Dictionary* song = root->dictionaryForKey("bgMusic");
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->valueForKey("beginTime"), "12.300000");
    EXPECT_EQ(song->valueForKey("URL"), "/music/song one.ogg");
    EXPECT_EQ(song->valueForKey("volume"), "0.800000");
    const struct {
        const char* key;
        const char* drumTag;
        const char* time;
        const char* volume;
    } expected[] = {{"1", "3", "1.250000", "1.000000"},
                    {"2", "0", "0.500000", "0.500000"},
                    {"3", "", "2.000000", ""}};
    for (const auto& e : expected) {
        const Dictionary* entry = root->dictionaryForKey(e.key);
        ASSERT_NE(entry, nullptr) << e.key;
        // A missing key reads as an empty text, so the end's row can go through the same checks as
        // the hits.
        EXPECT_EQ(entry->valueForKey("drumTag"), e.drumTag) << e.key;
        EXPECT_EQ(entry->valueForKey("time"), e.time) << e.key;
        EXPECT_EQ(entry->valueForKey("volume"), e.volume) << e.key;
        // The count proves that the end holds its time and nothing else; the empty texts above
        // could also come from keys with empty values.
        EXPECT_EQ(entry->count(), std::string(e.drumTag).empty() ? 1u : 3u) << e.key;
    }
    // The length is the sum of the gaps, the last one included: 180000 / 48000 = 3.75 s.
    EXPECT_DOUBLE_EQ(recordLengthSeconds(*root), 3.75);
}

// A hit played from a MIDI note (or Shift with the hi-hat key) keeps its note and velocity in
// two more keys, so a replay plays the layer and the sound that were heard; "volume" stays the
// pad's volume, and a touch writes neither key. The schedule carries them to the pads.
TEST(RecordFile, AHitFromANoteKeepsItsNoteAndVelocity) {
    RecordWriter writer;
    writer.begin(0, 48000);
    writer.addHit(6, 4800, 0.75f, {42, 90});  // the closed hi-hat, velocity 90
    writer.addHit(6, 9600, 0.75f, {42, 0});   // the same from Shift+A: a firm hit
    writer.addHit(6, 14400, 0.75f);           // a touch
    writer.addEnd(19200);
    const Dictionary& root = *writer.dictionary();
    const struct {
        const char* key;
        const char* note;
        const char* velocity;
        // A touch has three keys: tag, time and volume. A note adds one, and a velocity one more
        // only when it isn't 0, which gives 5, 4 and 3.
        size_t keys;
    } expected[] = {{"1", "42", "90", 5u}, {"2", "42", "", 4u}, {"3", "", "", 3u}};
    for (const auto& e : expected) {
        const Dictionary* entry = root.dictionaryForKey(e.key);
        ASSERT_NE(entry, nullptr) << e.key;
        EXPECT_EQ(entry->valueForKey("note"), e.note) << e.key;
        EXPECT_EQ(entry->valueForKey("velocity"), e.velocity) << e.key;
        EXPECT_EQ(entry->valueForKey("volume"), "0.750000") << e.key;
        EXPECT_EQ(entry->count(), e.keys) << e.key;
    }
    // Keys missing from the file come back as 0 in the stroke, so a touch and a velocity of 0 both
    // survive the round trip.
    const ReplaySchedule schedule(RecordContent::fromDictionary(root).entries(), 10, 48000);
    ASSERT_EQ(schedule.hits().size(), 3u);
    EXPECT_EQ(schedule.hits()[0].stroke.note, 42);
    EXPECT_EQ(schedule.hits()[0].stroke.velocity, 90);
    EXPECT_EQ(schedule.hits()[1].stroke.note, 42);
    EXPECT_EQ(schedule.hits()[1].stroke.velocity, 0);
    EXPECT_EQ(schedule.hits()[2].stroke.note, 0);
    EXPECT_EQ(schedule.hits()[2].stroke.velocity, 0);
}

TEST(RecordFile, AnHourOfHitsSavedAndReadBackLandsOnEverySample) {
    // 40,000 hits with gaps from 0 samples (two at once) to 20 minutes, none a whole number of
    // microseconds: each text rounds, and rounding must not pile up over the recording.
    std::mt19937 random(7);
    // A gap of 0 puts two hits on one sample; their order in the file must then keep them apart.
    std::uniform_int_distribution<int64_t> gap(0, 9000);
    std::vector<Hit> hits;
    int64_t sample = 123457;
    const int64_t start = sample;
    for (int i = 0; i < 40000; ++i) {
        sample += i == 20000 ? int64_t{kRate} * 1200 + 17 : gap(random);
        // Volumes are 0.25, 0.5, 0.75 or 1, which both a float and a text of six decimals hold
        // exactly, so they can be compared with != further down.
        hits.push_back({static_cast<int>(random() % kPads), sample, 0.25f + (i % 4) * 0.25f});
    }
    const int64_t end = sample + 4321;
    RecordTestFolder folder;
    std::string fileName = "hour.plist";
    // One sample lasts about 20.8 microseconds and a text rounds by up to half a microsecond. Over
    // 40,000 gaps that could add up to 20 ms, or 960 samples, if each gap were rounded without
    // regard to the ones before.
    ASSERT_EQ(saveRecording(*record(start, hits, end), folder.path, fileName),
              RecordSaveResult::saved);

    const RecordContent content = RecordContent::fromDictionary(*readBack(folder.path + fileName));
    // One entry more than there are hits, for the end.
    ASSERT_EQ(content.entries().size(), hits.size() + 1);
    const ReplaySchedule schedule(content.entries(), kPads, kRate);
    ASSERT_EQ(schedule.hits().size(), hits.size());
    int wrong = 0;
    for (size_t i = 0; i < hits.size(); ++i) {
        const ScheduledHit& replayed = schedule.hits()[i];
        if (replayed.offsetSamples != hits[i].sample - start || replayed.drumTag != hits[i].tag ||
            replayed.volume != hits[i].volume) {
            // Only the first four wrong hits are printed, so that one early shift doesn't flood
            // the log with 40,000 lines.
            if (++wrong < 5) ADD_FAILURE() << "hit " << i << " at " << replayed.offsetSamples;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(schedule.lengthSamples(), end - start);
}

TEST(RecordFile, PlistlibReadsASavedRecording) {
    if (!plistlib::available()) GTEST_SKIP() << "python3 with plistlib is not installed";
    RecordTestFolder folder;
    std::vector<Hit> hits;
    // Hits stand 11111 samples apart, which is 0.23147916... s and so never an exact text. The
    // tags run from 0 to 9 and then start again at 0.
    for (int i = 0; i < 12; ++i) hits.push_back({i % kPads, 1000 + 11111 * (i + 1), 0.5f});
    std::string fileName = "2024-03-05 14:07:09.plist";
    ASSERT_EQ(
        saveRecording(*record(1000, hits, 1000 + 11111 * 13 + 5, true), folder.path, fileName),
        RecordSaveResult::saved);

    // Every value a text, as plistlib loads it.
    const json got = plistlib::load(folder.path + fileName);
    ASSERT_EQ(got.size(), 14u);  // bgMusic, 12 hits, the end
    EXPECT_EQ(
        got["bgMusic"],
        json({{"beginTime", "12.300000"}, {"URL", "/music/song one.ogg"}, {"volume", "0.800000"}}));
    double sum = 0;
    for (int k = 1; k <= 13; ++k) {
        const json& entry = got[std::to_string(k)];
        sum += std::stod(entry["time"].get<std::string>());
        if (k <= 12) {
            // Key k holds hit k - 1, because keys count from 1.
            EXPECT_EQ(entry["drumTag"], std::to_string((k - 1) % kPads)) << k;
            EXPECT_EQ(entry["volume"], "0.500000") << k;
        } else {
            EXPECT_EQ(entry.size(), 1u);
        }
    }
    // The tolerance is tight enough to catch rounding that piles up. Each gap of 11111 samples cut
    // to 0.231479 s loses about 0.17 microseconds; twelve of them and the end's 0.33 would miss by
    // about 2.3, more than the 1 allowed.
    EXPECT_NEAR(sum, (11111.0 * 13 + 5) / kRate, 1e-6);
}

TEST(RecordFile, FilesWrittenByOthersToTheFormatReplay) {
    RecordTestFolder folder;
    // By hand: keys out of order, other scalar kinds, a menu tag, a negative gap, numbers with
    // trailing text, a comment, and no "volume" in one hit.
    folder.write("hand.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>3</key><dict><key>time</key><string>-2.5</string><key>drumTag</key><string>4</string>
                    <key>volume</key><string>0.75</string></dict>
  <!-- a note -->
  <key>10</key><dict><key>time</key><real>0.25</real></dict>
  <key>2</key><dict><key>drumTag</key><integer>150</integer><key>time</key><string>1.0</string>
                    <key>volume</key><string>1</string></dict>
  <key>1</key><dict><key>drumTag</key><string>9</string><key>time</key><string>0.5s</string></dict>
  <key>bgMusic</key><dict><key>URL</key><string>null</string><key>beginTime</key><string>3</string></dict>
  <key>9</key><dict><key>drumTag</key><string>0</string><key>time</key><string>.125</string>
                    <key>volume</key><string>1.0</string></dict>
</dict></plist>)");
    const RecordContent hand = RecordContent::fromDictionary(*readBack(folder.path + "hand.plist"));
    EXPECT_FALSE(hand.song().has_value());  // "null" stands for no song
    std::vector<std::string> keys;
    for (const RecordEntry& entry : hand.entries()) keys.push_back(entry.key);
    // Sorted by number, 10 comes after 9, and the song's key is not among the entries.
    EXPECT_EQ(keys, (std::vector<std::string>{"1", "2", "3", "9", "10"}));
    const ReplaySchedule schedule(hand.entries(), kPads, kRate);
    // 0.5 -> pad 9; +1.0 -> tag 150 skipped; +0 (negative) -> pad 4; +0.125 -> pad 0; end +0.25.
    ASSERT_EQ(schedule.hits().size(), 3u);
    // In samples: 0.5 s is 24000. The skipped menu tag still passes its 1.0 s on, so pad 4 lands
    // on 24000 + 48000 = 72000 and its gap of -2.5 adds nothing. Then 0.125 s adds 6000. Pad 9 has
    // no volume in the file and gets 0.
    const struct {
        int64_t offset;
        int tag;
        float volume;
    } expected[] = {{24000, 9, 0.0f}, {72000, 4, 0.75f}, {78000, 0, 1.0f}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(schedule.hits()[i].offsetSamples, expected[i].offset) << i;
        EXPECT_EQ(schedule.hits()[i].drumTag, expected[i].tag) << i;
        EXPECT_EQ(schedule.hits()[i].volume, expected[i].volume) << i;
    }
    // The end's 0.25 s adds 12000 samples to the last hit's 78000.
    EXPECT_EQ(schedule.lengthSamples(), 90000);

    // plistlib's own writer sorts keys as text ("1", "10", "11", ... "2") and uses its layout.
    if (!plistlib::available()) return;
    // The path goes in as an argument, which the script reads as sys.argv[1], so it needs no
    // quoting inside the Python text.
    plistlib::runPython(R"(
import plistlib, sys
d = {"bgMusic": {"beginTime": "61.5", "URL": "/songs/x.ogg", "volume": "0.5"}}
for k in range(1, 13):
    d[str(k)] = {"drumTag": str(k % 10), "time": "0.1", "volume": "1.0"}
d["13"] = {"time": "1.0"}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(d, f)
)",
                        {folder.path + "peer.plist"});
    const RecordContent peer = RecordContent::fromDictionary(*readBack(folder.path + "peer.plist"));
    ASSERT_TRUE(peer.song().has_value());
    EXPECT_EQ(peer.song()->beginTimeSeconds, 61.5);
    EXPECT_EQ(peer.song()->url, "/songs/x.ogg");
    EXPECT_EQ(peer.song()->volume, 0.5f);
    const ReplaySchedule peerSchedule(peer.entries(), kPads, kRate);
    ASSERT_EQ(peerSchedule.hits().size(), 12u);
    for (int k = 1; k <= 12; ++k) {
        // All hit gaps are equal, so it is the tags that show the order: sorted as text, key 10
        // would come second and bring tag 0 where 2 belongs.
        EXPECT_EQ(peerSchedule.hits()[k - 1].drumTag, k % 10) << k;
        EXPECT_EQ(peerSchedule.hits()[k - 1].offsetSamples, 4800 * k) << k;
    }
    // In text order the end, key 13, would come before key 2; here its full second follows the
    // twelfth hit.
    EXPECT_EQ(peerSchedule.lengthSamples(), 12 * 4800 + 48000);
}

TEST(RecordFile, EntriesWithoutHitsAndBrokenEntries) {
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> entries;  // key, time ("" = not a dict)
        bool song;
        size_t expectedEntries;
        double expectedLength;
        // What counts is the number of entries, not their content: one entry alone is not enough
        // without a song, while two are, even when the first is junk.
        bool valid;
    } cases[] = {
        {"only the end", {{"1", "3.0"}}, false, 1, 3.0, false},
        {"a song and the end", {{"1", "3.0"}}, true, 1, 3.0, true},
        {"nothing at all", {}, false, 0, 0.0, false},
        {"an entry that is text", {{"1", ""}, {"2", "1.5"}}, false, 2, 1.5, true},
        // A negative gap is waited as 0: the length shown is the length a replay plays.
        {"a negative end", {{"1", ""}, {"2", "-2.0"}}, false, 2, 0.0, true},
        // A gap beyond any double: held where a replay holds it, finite.
        {"a huge end",
         {{"1", ""}, {"2", std::string(400, '9')}},
         false,
         2,
         kMaxRecordSeconds,
         true},
    };
    for (const auto& c : cases) {
        auto root = engine::makeRef<Dictionary>();
        if (c.song) {
            auto* song = Dictionary::create();
            song->setValue("URL", "/s.ogg");
            song->setValue("beginTime", "4.000000");
            root->setObject("bgMusic", song);
        }
        for (const auto& [key, time] : c.entries) {
            // An empty time stands for a text where a dictionary belongs. Such an entry is still
            // counted but adds no time.
            if (time.empty()) {
                root->setValue(key, "junk");
                continue;
            }
            auto* entry = Dictionary::create();
            entry->setValue("time", time);
            root->setObject(key, entry);
        }
        const RecordContent content = RecordContent::fromDictionary(*root);
        EXPECT_EQ(content.entries().size(), c.expectedEntries) << c.what;
        EXPECT_EQ(content.song().has_value(), c.song) << c.what;
        EXPECT_DOUBLE_EQ(recordLengthSeconds(*root), c.expectedLength) << c.what;
        EXPECT_EQ(isValidRecording(*root), c.valid) << c.what;
        const ReplaySchedule schedule(content.entries(), kPads, kRate);
        // None of the entries has a drum tag, so the schedule has a length without any hits.
        EXPECT_TRUE(schedule.hits().empty()) << c.what;
        // The length shown to the user and the length a replay plays are worked out by different
        // code and must agree to the sample, also where a gap is held at a limit.
        EXPECT_EQ(schedule.lengthSamples(), std::llround(c.expectedLength * kRate)) << c.what;
    }
}

TEST(RecordFile, KeysSortByValueInTheOrderTheBubbleSortGave) {
    const std::vector<std::vector<std::string>> tables = {
        {"1", "10", "11", "12", "13", "2", "3", "4", "5", "6", "7", "8", "9"},
        {"3", "x", "03", "-1", "1e3", "3", "", "2"},  // equal values keep their order
        {},
        {"7"},
    };
    // Taken by value, since both sorts work in place and need the same starting order.
    for (std::vector<std::string> keys : tables) {
        std::vector<std::string> expected = keys;
        bubbleSortByValue(expected);
        sortRecordKeys(keys);
        EXPECT_EQ(keys, expected);
    }
    // Spelled out by hand, because the reference sort reads numbers with textToInt and could share
    // a mistake with the code under test.
    EXPECT_EQ(([] {
                  std::vector<std::string> keys{"1", "10", "11", "12", "13", "2", "3",
                                                "4", "5",  "6",  "7",  "8",  "9"};
                  sortRecordKeys(keys);
                  return keys;
              }()),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11",
                                        "12", "13"}));

    // Hash order of a long recording, with duplicates.
    std::mt19937 random(3);
    std::vector<std::string> keys;
    // 3000 draws from 1000 values are bound to repeat. Equal numbers give identical texts here, so
    // this checks the order at size, while the order of ties rests on the second table above.
    for (int i = 0; i < 3000; ++i) keys.push_back(std::to_string(random() % 1000));
    std::vector<std::string> expected = keys;
    bubbleSortByValue(expected);
    sortRecordKeys(keys);
    EXPECT_EQ(keys, expected);
}

TEST(RecordFile, SavingNeverOverwritesAndRemovesOnlyWhatItWrote) {
    // These two own the dictionaries; the table below keeps plain pointers to them.
    auto valid = record(0, {{1, 4800, 1.0f}}, 9600);
    auto invalid = record(0, {}, 9600);
    const struct {
        const char* what;
        engine::Dictionary* root;
        std::vector<std::string> existing;  // recordings already in the folder
        bool writeFails;
        RecordSaveResult result;
        // Empty when no new file may appear.
        std::string savedAs;
    } cases[] = {
        {"a new name", valid.get(), {}, false, RecordSaveResult::saved, "a.plist"},
        {"the name is taken",
         valid.get(),
         {"a.plist"},
         false,
         RecordSaveResult::saved,
         "a (2).plist"},
        {"twice taken",
         valid.get(),
         {"a.plist", "a (2).plist"},
         false,
         RecordSaveResult::saved,
         "a (3).plist"},
        {"no hits, no song", invalid.get(), {}, false, RecordSaveResult::invalid, ""},
        {"no hits over a taken name",
         invalid.get(),
         {"a.plist"},
         false,
         RecordSaveResult::invalid,
         ""},
        {"the disk is full", valid.get(), {}, true, RecordSaveResult::failed, ""},
        {"the disk is full, the name taken",
         valid.get(),
         {"a.plist"},
         true,
         RecordSaveResult::failed,
         ""},
    };
    for (const auto& c : cases) {
        RecordTestFolder folder;
        // The content names its file, so an overwritten or exchanged recording shows up when it is
        // read back. It isn't a plist, yet its name still counts as taken.
        for (const std::string& name : c.existing) folder.write(name, "old " + name);
        // Returning false makes the write fail, which stands in for a full disk. The hook refers
        // to this round's `c`, so it must be cleared before the round ends.
        engine::setAtomicWriteHookForTesting([&](const std::string&) { return !c.writeFails; });
        // Goes in as the wanted name and comes back as the one used: with "a.plist" taken it
        // returns as "a (2).plist".
        std::string fileName = "a.plist";
        EXPECT_EQ(saveRecording(*c.root, folder.path, fileName), c.result) << c.what;
        engine::setAtomicWriteHookForTesting({});
        for (const std::string& name : c.existing) {
            EXPECT_EQ(folder.read(name), "old " + name) << c.what;
        }
        size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
            (void)entry;
            ++files;
        }
        // Counts everything in the folder, so a temporary or half-written file left by a failed
        // save fails the case too.
        EXPECT_EQ(files, c.existing.size() + (c.savedAs.empty() ? 0 : 1)) << c.what;
        if (!c.savedAs.empty()) {
            EXPECT_EQ(fileName, c.savedAs) << c.what;
            // The saved file must hold both entries of the valid recording, the hit and the end.
            EXPECT_EQ(readBack(folder.path + fileName)->count(), c.root->count()) << c.what;
        }
    }
}

}  // namespace
