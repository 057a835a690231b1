// The journal of a take: what its file gives back however it was cut short, and what a start
// makes of the journals it finds.

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/recording/RecordTestFolder.h"
#include "engine/base/Dictionary.h"
#include "engine/io/AtomicFileWriter.h"
#include "engine/io/PlistReader.h"
#include "record/RecordFile.h"
#include "record/RecordJournal.h"
#include "record/RecordJournalFormat.h"
#include "record/RecordJournalRecovery.h"
#include "record/RecordNames.h"

namespace {

// Reading starts with this line: the cases below whose bytes do not begin with it whole give no
// header, and the name and hits that follow are then ignored too.
const std::string kHeader = "drumkit recording journal 1\n";
// The number is the byte length of the name after it: the 19 characters of the date and time plus
// 6 for ".plist" make 25. With 28 bytes of header and 34 of this line, the song line starts at
// byte 62.
const std::string kName = "name 25 2026-01-02 03:04:05.plist\n";
// A song whose location holds a space and a line break.
const std::string kSong = "song 12.3 0.8 25 file:///a b/song\n.ogg?x=1\n";

// What one damaged or whole journal must parse to. The tags stand for the hits: they show how many
// were read and in which order, while gaps and volumes are checked apart, on the undamaged
// journal.
struct Expected {
    bool header;
    // Empty when no whole name line was read.
    std::string fileName;
    bool song;
    std::vector<int> tags;
};

// The recording the recorder saves for `hits` over `song`, ending at the last hit, in `folder`.
std::string recordingBytes(const RecordTestFolder& folder, const std::string& fileName,
                           const RecordJournalContent& take) {
    // This takes the same path as a real save, so its bytes can be compared one to one with what a
    // recovery writes.
    RecordWriter writer;
    writer.begin(0, 48000);
    // A take without a song line gets no song at all, rather than an empty one.
    if (take.song) writer.setSong(take.song->beginTimeSeconds, take.song->url, take.song->volume);
    for (const auto& hit : take.hits) writer.addHitAfter(hit.drumTag, hit.gapSeconds, hit.volume);
    // The end is an entry of its own, zero seconds after the last hit. A take of two hits
    // therefore reads back as three entries, the last with the time "0.000000".
    writer.addEndAfter(0);
    std::string name = fileName;
    EXPECT_EQ(saveRecording(*writer.dictionary(), folder.path, name), RecordSaveResult::saved);
    return folder.read(name);
}

// Lists hidden files as well, so a journal left behind, whose name starts with a dot, shows up in
// the comparisons.
std::vector<std::string> filesIn(const RecordTestFolder& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before whole lists are
    // compared.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// Each case is the bytes of one journal and what parseRecordJournal must make of them. The reading
// keeps what stands before the first line that is cut, malformed or out of place, and takes
// nothing after it, even if later lines are well formed.
TEST(RecordJournal, ReadsWholeLinesUpToTheFirstDamage) {
    // A hit line holds the drum tag, the gap in seconds since the entry before, and the volume.
    // Cutting three bytes off the end leaves "hit 9 0 0", which still looks like a full hit with
    // volume 0; the absent line break is what tells that it was cut, so it must be dropped.
    const std::string hits = "hit 3 1.25 1\nhit 0 0.5 0.75\nhit 9 0 0.5\n";
    const struct {
        const char* what;
        std::string bytes;
        Expected expected;
    } cases[] = {
        {"whole",
         kHeader + kName + kSong + hits,
         {true, "2026-01-02 03:04:05.plist", true, {3, 0, 9}}},
        {"cut inside the last hit",
         kHeader + kName + kSong + hits.substr(0, hits.size() - 3),
         {true, "2026-01-02 03:04:05.plist", true, {3, 0}}},
        {"cut after a number, before its line break",
         kHeader + kName + "hit 3 1.25 1",
         {true, "2026-01-02 03:04:05.plist", false, {}}},
        {"cut inside the song's location",
         kHeader + kName + kSong.substr(0, 30),
         {true, "2026-01-02 03:04:05.plist", false, {}}},
        {"cut inside the name", kHeader + kName.substr(0, 12), {true, "", false, {}}},
        {"empty", "", {false, "", false, {}}},
        {"not a journal", "<?xml version=\"1.0\"?>\n" + kName + hits, {false, "", false, {}}},
        {"hits before any name", kHeader + hits + kName, {true, "", false, {}}},
        {"a negative gap stops the reading",
         kHeader + kName + "hit 1 0.5 1\nhit 2 -0.5 1\nhit 3 1 1\n",
         {true, "2026-01-02 03:04:05.plist", false, {1}}},
        {"a gap that is no number",
         kHeader + kName + "hit 1 nan 1\n",
         {true, "2026-01-02 03:04:05.plist", false, {}}},
        {"a volume that is no number",
         kHeader + kName + "hit 1 0.5 inf\n",
         {true, "2026-01-02 03:04:05.plist", false, {}}},
        {"junk after a hit's numbers",
         kHeader + kName + "hit 1 0.5 1 7\nhit 2 0.5 1\n",
         {true, "2026-01-02 03:04:05.plist", false, {}}},
        {"a song after the first hit",
         kHeader + kName + "hit 1 0.5 1\n" + kSong,
         {true, "2026-01-02 03:04:05.plist", false, {1}}},
        {"a name longer than the file", kHeader + "name 99 short\n", {true, "", false, {}}},
        {"an unknown line",
         kHeader + kName + "tempo 120\nhit 1 0.5 1\n",
         {true, "2026-01-02 03:04:05.plist", false, {}}},
    };
    // The label goes with every check, since the cases share one loop and a bare failure would not
    // tell which journal it came from.
    for (const auto& c : cases) {
        const RecordJournalContent content = parseRecordJournal(c.bytes);
        EXPECT_EQ(content.hasHeader, c.expected.header) << c.what;
        EXPECT_EQ(content.fileName, c.expected.fileName) << c.what;
        EXPECT_EQ(content.song.has_value(), c.expected.song) << c.what;
        std::vector<int> tags;
        for (const auto& hit : content.hits) tags.push_back(hit.drumTag);
        EXPECT_EQ(tags, c.expected.tags) << c.what;
    }
    // The table compares tags alone, so the numbers and the location are checked here once.
    const RecordJournalContent whole = parseRecordJournal(kHeader + kName + kSong + hits);
    // An assertion, as the lines below dereference the song.
    ASSERT_TRUE(whole.song);
    // The location keeps its space and its line break because the song line gives its length, 25
    // bytes, and the reader counts instead of stopping at the first break.
    EXPECT_EQ(whole.song->url, "file:///a b/song\n.ogg?x=1");
    EXPECT_DOUBLE_EQ(whole.song->beginTimeSeconds, 12.3);
    EXPECT_FLOAT_EQ(whole.song->volume, 0.8f);
    ASSERT_EQ(whole.hits.size(), 3u);
    EXPECT_DOUBLE_EQ(whole.hits[0].gapSeconds, 1.25);
    EXPECT_FLOAT_EQ(whole.hits[1].volume, 0.75f);
}

// What the journal writes reads back as the values handed to it, to the last bit, so the
// recording made from it holds the texts the recorder would have written.
TEST(RecordJournal, WritesWhatReadsBackAsTheSameValues) {
    RecordTestFolder folder;
    const std::string fileName = "take.plist";
    // The last gap is 0.30000000000000004 as a double. Written with six decimals it would come
    // back as 0.3, so the exact comparisons below would fail.
    const double gaps[] = {0.0, 0.404667, 1e-6, 3599.999999, 0.1 + 0.2};
    // 1e-7 would turn into 0 with six decimals.
    const float volumes[] = {1.0f, 0.25f, 1e-7f, 0.3f, 0.999999f};
    // Kept outside the block, since the second take is compared with it after the first journal
    // object is gone.
    std::string path;
    {
        RecordJournal journal;
        ASSERT_TRUE(journal.begin(folder.path, fileName));
        path = journal.path();
        // The first journal for a name gets the plain journal name; a further one must differ, as
        // the end of this test shows.
        EXPECT_EQ(std::filesystem::path(path).filename().string(), recordJournalFileName(fileName));
        journal.addSong(1234.5678901234567, "/music/a song.ogg", 0.6f);
        for (int i = 0; i < 5; ++i) journal.addHit(i * 2, gaps[i], volumes[i]);
        // False keeps the file on disk, so it can be read back below; true, used for the second
        // take, deletes it.
        journal.finish(false);
        EXPECT_FALSE(journal.isOpen());
    }
    const RecordJournalContent content =
        parseRecordJournal(folder.read(recordJournalFileName(fileName)));
    EXPECT_EQ(content.fileName, fileName);
    ASSERT_TRUE(content.song);
    // Compared with plain equality and not with a tolerance: a value off by its last bit must fail
    // here.
    EXPECT_EQ(content.song->beginTimeSeconds, 1234.5678901234567);
    EXPECT_EQ(content.song->volume, 0.6f);
    EXPECT_EQ(content.song->url, "/music/a song.ogg");
    ASSERT_EQ(content.hits.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(content.hits[i].drumTag, i * 2);
        EXPECT_EQ(content.hits[i].gapSeconds, gaps[i]);
        EXPECT_EQ(content.hits[i].volume, volumes[i]);
    }

    // A second take of the same name leaves the first journal alone; finishing with removal
    // removes only its own file.
    RecordJournal second;
    ASSERT_TRUE(second.begin(folder.path, fileName));
    EXPECT_NE(second.path(), path);
    second.addHit(1, 0.5, 1.0f);
    second.finish(true);
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{recordJournalFileName(fileName)});
}

// Each case fills a fresh folder, runs recoverRecordJournals once and checks three things: the
// names reported as recovered, the bytes of those recordings, and the files left in the folder.
// Journals that were dealt with must be gone, and recordings that were there before must not
// change.
TEST(RecordJournal, AStartTurnsTakesLeftBehindIntoRecordings) {
    const std::string name = "2026-01-02 03:04:05.plist";
    const std::string journalName = recordJournalFileName(name);
    const std::string take = kHeader + "name " + std::to_string(name.size()) + " " + name + "\n" +
                             kSong + "hit 3 1.25 1\nhit 0 0.5 0.75\n";
    // The same take under another name line.
    const auto withName = [&](const std::string& other) {
        // The length is worked out from the string, so a name with a NUL inside still makes a
        // well-formed line; it is the name itself that must be refused.
        return kHeader + "name " + std::to_string(other.size()) + " " + other + "\n" + kSong +
               "hit 3 1.25 1\nhit 0 0.5 0.75\n";
    };
    // The expected recording is built from the parsed journal, so both sides start from the same
    // numbers.
    const RecordJournalContent content = parseRecordJournal(take);
    RecordTestFolder reference;
    const std::string expected = recordingBytes(reference, name, content);
    // The take saved, with a hit that had not reached the journal yet, and its end.
    RecordJournalContent longer = content;
    // The saved file then holds three hits and the journal two. The recovery has to see them as
    // the same take although their contents differ, or it would save a shorter double of it.
    longer.hits.push_back({5, 0.25, 1.0f});
    const std::string savedTake = recordingBytes(reference, "saved.plist", longer);
    RecordJournalContent other;
    // One hit on another drum, so this recording cannot be taken for the journal's take and its
    // name counts as used by something else.
    other.hits.push_back({7, 2.0, 1.0f});
    const std::string otherRecording = recordingBytes(reference, "other.plist", other);

    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // before the start
        // True makes the test hold a lock on the journal during the recovery, as a program still
        // recording would.
        bool runningTake;                                        // the journal is held
        // In the order reported; this list is not sorted before it is compared.
        std::vector<std::string> recovered;
        std::vector<std::string> after;  // the folder afterwards
    } cases[] = {
        {"a take left behind", {{journalName, take}}, false, {name}, {name}},
        {"its take was saved before the journal went",
         {{journalName, take}, {name, savedTake}},
         false,
         {},
         {name}},
        {"another recording has its name",
         {{journalName, take}, {name, otherRecording}},
         false,
         {"2026-01-02 03:04:05 (2).plist"},
         {name, "2026-01-02 03:04:05 (2).plist"}},
        {"its take was saved under another name, noted in the journal",
         {{journalName, take + "saved 29 2026-01-02 03:04:05 (2).plist\n"},
          {name, otherRecording},
          {"2026-01-02 03:04:05 (2).plist", savedTake}},
         false,
         {},
         {name, "2026-01-02 03:04:05 (2).plist"}},
        {"a take with nothing to keep", {{journalName, kHeader + kName}}, false, {}, {}},
        {"a take still running", {{journalName, take}}, true, {}, {journalName}},
        {"a file that is no journal",
         {{journalName, "x"}},
         false,
         {},
         {journalName.substr(1) + ".damaged"}},
        {"a name that holds a NUL byte: the journal's own file name is taken",
         {{journalName, withName(std::string("\0.plist", 7))}},
         false,
         {name},
         {name}},
        {"a name that is a path", {{journalName, withName("../up.plist")}}, false, {name}, {name}},
        {"killed before its first line was whole",
         {{journalName, kHeader.substr(0, 9)}},
         false,
         {},
         {}},
        {"killed as it was made", {{journalName, ""}}, false, {}, {}},
        {"cut short inside a hit", {{journalName, take + "hit 4 0.2"}}, false, {name}, {name}},
    };
    for (const auto& c : cases) {
        RecordTestFolder folder;
        for (const auto& [file, bytes] : c.files) folder.write(file, bytes);
        int held = -1;
        if (c.runningTake) {
            // A flock lock belongs to this one opening of the file, so it also stands in the way
            // of another opening in the same process. No second process is needed to play the
            // running take.
            held = ::open((folder.path + journalName).c_str(), O_RDONLY);
            ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        }
        std::vector<std::string> recovered;
        for (const RecoveredRecording& r : recoverRecordJournals(folder.path).recovered) {
            recovered.push_back(r.fileName);
            // Every case that recovers something has the same two whole hits, so one count and one
            // set of expected bytes serve them all. In the case cut short, "hit 4 0.2" has no end
            // and adds no third.
            EXPECT_EQ(r.hits, 2u) << c.what;
            EXPECT_EQ(folder.read(r.fileName), expected) << c.what;
        }
        // Closing the descriptor also lets go of the lock.
        if (held >= 0) ::close(held);
        EXPECT_EQ(recovered, c.recovered) << c.what;
        std::vector<std::string> after = c.after;
        // The table lists names in reading order, but a space sorts before a dot, so "03:04:05
        // (2).plist" comes ahead of "03:04:05.plist" in what filesIn returns.
        std::sort(after.begin(), after.end());
        EXPECT_EQ(filesIn(folder), after) << c.what;
        for (const auto& [file, bytes] : c.files) {
            // The journal itself may be removed or renamed; other files must keep their bytes,
            // above all a recording that already had the wanted name.
            if (file != journalName) {
                EXPECT_EQ(folder.read(file), bytes) << c.what << ": " << file;
            }
        }
    }

    // The recovered take is a recording as any other: its hits in order, ending at the last.
    RecordTestFolder folder;
    folder.write(journalName, take);
    ASSERT_EQ(recoverRecordJournals(folder.path).recovered.size(), 1u);
    engine::Dictionary root;
    ASSERT_EQ(engine::PlistReader::readFile(folder.path + name, root), engine::PlistReadResult::ok);
    const RecordContent read = RecordContent::fromDictionary(root);
    // Two hits and the end.
    ASSERT_EQ(read.entries().size(), 3u);
    EXPECT_EQ(read.entries()[0].drumTag, 3);
    // Times are texts with six decimals, and each counts from the entry before it, not from the
    // start of the take.
    EXPECT_EQ(read.entries()[0].timeText, "1.250000");
    EXPECT_EQ(read.entries()[1].drumTag, 0);
    EXPECT_EQ(read.entries()[1].timeText, "0.500000");
    EXPECT_EQ(read.entries()[2].timeText, "0.000000");
    ASSERT_TRUE(read.song());
    EXPECT_EQ(read.song()->url, "file:///a b/song\n.ogg?x=1");
    // The sum of the gaps: 1.25 + 0.5 + 0.
    EXPECT_DOUBLE_EQ(recordLengthSeconds(root), 1.75);
}

// Unlike parseRecordJournal, salvageRecordJournal does not stop at damage: it skips what it cannot
// read and goes on with later lines that are whole. These cases fix what survives for each place
// the damage can fall, and when the result is marked as salvaged.
TEST(RecordJournal, ADamagedJournalGivesWhatCanStillBeRead) {
    const std::string take =
        kHeader + kName + kSong + "hit 3 1.25 1\nhit 0 0.5 0.75\nhit 9 0 0.5\n";
    // `count` bytes from `at` zeroed, as a power cut may leave a block.
    const auto zeroed = [&](size_t at, size_t count) {
        std::string bytes = take;
        // The end is clamped to the size, so a count reaching past the last byte does not write
        // outside the string.
        for (size_t i = at; i < std::min(bytes.size(), at + count); ++i) bytes[i] = '\0';
        return bytes;
    };
    // The offsets are searched for, not written as numbers, so they stay right if the header, name
    // or song text changes.
    const size_t firstHit = take.find("hit 3");
    const size_t secondHit = take.find("hit 0");
    const struct {
        const char* what;
        std::string bytes;
        // Empty when the name line was lost. Zeroing 40 bytes takes the 28 of the header and "name
        // 25 2026", and the remains of that line must not pass for a name.
        std::string fileName;
        bool song;
        std::vector<int> tags;
        // True when something was read in spite of damage. It stays false for a whole journal, for
        // one that merely lacks its tail, and for one where nothing could be read.
        bool salvaged;
    } cases[] = {
        {"whole", take, "2026-01-02 03:04:05.plist", true, {3, 0, 9}, false},
        {"the head zeroed", zeroed(0, 40), "", true, {3, 0, 9}, true},
        {"the head and the song zeroed", zeroed(0, firstHit - 1), "", false, {3, 0, 9}, true},
        {"zeroed into the first hit", zeroed(0, firstHit + 4), "", false, {0, 9}, true},
        {"a hit in the middle zeroed",
         zeroed(secondHit, 4),
         "2026-01-02 03:04:05.plist",
         true,
         {3, 9},
         true},
        {"all zeroed", zeroed(0, take.size()), "", false, {}, false},
        {"garbage", "\x01\x02 hit\nhi 3\nsong x\n", "", false, {}, false},
        {"cut short, not damaged",
         take.substr(0, take.size() - 3),
         "2026-01-02 03:04:05.plist",
         true,
         {3, 0},
         false},
    };
    for (const auto& c : cases) {
        const RecordJournalContent content = salvageRecordJournal(c.bytes);
        EXPECT_EQ(content.fileName, c.fileName) << c.what;
        EXPECT_EQ(content.song.has_value(), c.song) << c.what;
        std::vector<int> tags;
        for (const auto& hit : content.hits) tags.push_back(hit.drumTag);
        EXPECT_EQ(tags, c.tags) << c.what;
        EXPECT_EQ(content.salvaged, c.salvaged) << c.what;
    }
    // Each hit keeps its own gap.
    const RecordJournalContent cut = salvageRecordJournal(zeroed(0, 40));
    ASSERT_EQ(cut.hits.size(), 3u);
    EXPECT_DOUBLE_EQ(cut.hits[0].gapSeconds, 1.25);
    EXPECT_DOUBLE_EQ(cut.hits[1].gapSeconds, 0.5);
    // A take's "saved" notes read back in order; a name line after hits is damage.
    const RecordJournalContent noted =
        parseRecordJournal(take + "saved 5 a.pli\nsaved 9 b (2).pli\nhit 1 0.5 1\n");
    // The lengths 5 and 9 count the bytes of each name, so the space in the second one is no
    // obstacle.
    EXPECT_EQ(noted.savedAs, (std::vector<std::string>{"a.pli", "b (2).pli"}));
    // Three hits of the take and one after the notes: a "saved" line does not end the reading.
    EXPECT_EQ(noted.hits.size(), 4u);
}

// What a start makes of a damaged journal: a recording of what can be read, under the name the
// journal's file gives when its own was lost, or, when nothing can be read, the journal moved
// aside where the user sees it.
TEST(RecordJournal, AStartRecoversADamagedJournalOrMovesItAside) {
    const std::string name = "2026-01-02 03:04:05.plist";
    const std::string take = kHeader + kName + kSong + "hit 3 1.25 1\nhit 0 0.5 0.75\n";
    std::string zeroedHead = take;
    // This wipes the header and the first bytes of the name line but leaves the song and both hits
    // whole, so only the name has to come from the journal's file name.
    std::fill(zeroedHead.begin(), zeroedHead.begin() + 40, '\0');
    RecordTestFolder folder;
    // The second journal of that name (".<name>.2.journal") gives the same name back.
    folder.write("." + name + ".2.journal", zeroedHead);
    // With nothing but zeros there is no hit to save, so this one has to be moved aside, not
    // recovered.
    folder.write(".zeros.plist.journal", std::string(4096, '\0'));
    // Takes the name the moved journal would get, which forces the " (2)" and shows that an
    // earlier damaged journal is not overwritten.
    folder.write("zeros.plist.journal.damaged", "an earlier one");
    const JournalRecovery report = recoverRecordJournals(folder.path);
    ASSERT_EQ(report.recovered.size(), 1u);
    EXPECT_EQ(report.recovered[0].fileName, name);
    EXPECT_EQ(report.recovered[0].hits, 2u);
    const std::string aside = folder.path + "zeros.plist.journal (2).damaged";
    // movedAside holds full paths, while the recovered entries hold bare file names.
    EXPECT_EQ(report.movedAside, std::vector<std::string>{aside});
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{name, "zeros.plist.journal (2).damaged",
                                                         "zeros.plist.journal.damaged"}));
    // The bytes are kept as they were. A failure of this form prints just true or false and not
    // 4096 zero bytes.
    EXPECT_TRUE(folder.read("zeros.plist.journal (2).damaged") == std::string(4096, '\0'));
    engine::Dictionary root;
    ASSERT_EQ(engine::PlistReader::readFile(folder.path + name, root), engine::PlistReadResult::ok);
    EXPECT_DOUBLE_EQ(recordLengthSeconds(root), 1.75);
    EXPECT_TRUE(RecordContent::fromDictionary(root).song()) << "the song line was whole";
    // A second start finds nothing more to do.
    const JournalRecovery again = recoverRecordJournals(folder.path);
    // Files ending in ".damaged" must not count as journals, or each start would move them again.
    EXPECT_TRUE(again.recovered.empty());
    EXPECT_TRUE(again.movedAside.empty());
}

// A start stopped after it saved a take under a new name (its own was taken) and before it
// removed the journal: the next start finds the note of that name and saves nothing again.
TEST(RecordJournal, ARecoveryStoppedAfterItsSaveIsNotSavedTwice) {
    const std::string name = "2026-01-02 03:04:05.plist";
    const std::string second = "2026-01-02 03:04:05 (2).plist";
    RecordTestFolder folder;
    RecordJournalContent other;
    other.hits.push_back({7, 2.0, 1.0f});
    // Saved in the tested folder itself, so the take's own name is already in use when the
    // recovery starts.
    const std::string otherRecording = recordingBytes(folder, name, other);
    folder.write(recordJournalFileName(name), kHeader + kName + "hit 3 1.25 1\nhit 0 0.5 0.75\n");

    // The first start is stopped dead the moment its save is in place, as a kill would.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The hook is set in the child's copy of the process alone, so the recovery in the parent
        // further down runs without it.
        engine::setAtomicWriteHookForTesting([&](const std::string& temporary) {
            // The hook does the final rename itself and ends the process at once: the recording is
            // in place, but the journal has not been removed. Whatever the next start relies on
            // must therefore have been written before the save. _exit runs no destructors, so the
            // child's copy of the test folder object is not torn down.
            if (::rename(temporary.c_str(), (folder.path + second).c_str()) == 0) ::_exit(9);
            return true;
        });
        // Coming back from this call means the process was not stopped in the hook; the exit code
        // 0 that follows then fails the check for 9 in the parent.
        recoverRecordJournals(folder.path);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << "the save never came";
    // The state a kill leaves: the journal is still there beside both recordings. The leading dot
    // sorts it first.
    EXPECT_EQ(filesIn(folder),
              (std::vector<std::string>{recordJournalFileName(name), second, name}));

    const JournalRecovery report = recoverRecordJournals(folder.path);
    EXPECT_TRUE(report.recovered.empty());
    // The journal is gone and there is no "(3)", which a second save of the same take would have
    // made.
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{second, name}));
    EXPECT_EQ(folder.read(name), otherRecording);
}

// freeRecordName takes a name without its extension and gives back that name, or the first
// numbered one not in use. An empty result means that no name can be had.
TEST(RecordNames, AFreeNameIsFoundInBoundedTime) {
    RecordTestFolder folder;
    // Empty files are enough, since it is their being there that makes a name taken.
    folder.write("take.plist", "");
    folder.write("take (2).plist", "");
    EXPECT_EQ(freeRecordName(folder.path, "take"), "take (3)");
    EXPECT_EQ(freeRecordName(folder.path, "new"), "new");
    // A NUL would make every name look taken (the path ends at it, at the folder itself).
    EXPECT_EQ(freeRecordName(folder.path, std::string("\0", 1)), "");
    // The explicit length is needed: built from the literal alone, the string would end at the NUL
    // and be just "a".
    EXPECT_EQ(freeRecordName(folder.path, std::string("a\0b", 3)), "");
    EXPECT_EQ(freeRecordName(folder.path, ""), "");
}
