// A take from its start to its saved file: the file and the journal agree hit for hit, the
// journal goes once the file is safe and stays when it is not, and a take never takes another
// recording's name.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/io/AtomicFileWriter.h"
#include "engine/io/PlistReader.h"
#include "record/RecordFile.h"
#include "record/RecordJournal.h"
#include "record/RecordJournalFormat.h"
#include "record/RecordJournalRecovery.h"
#include "record/RecordSchedule.h"
#include "record/RecordTake.h"
#include "tests/app/recording/RecordTestFolder.h"

namespace {

constexpr int kRate = 48000;

struct Hit {
    int tag;
    int64_t sample;
    float volume;
};

// Two hits share a sample, so the gap between them is 0. The offsets from the start, 4801 and
// 97765 samples, are not round times in seconds, which tests that gaps kept as text still land on
// the exact sample.
const std::vector<Hit> kHits = {{4, 1000 + 4801, 0.5f}, {4, 1000 + 4801, 0.75f}, {9, 98765, 1}};

// A take in `folder` from sample 1000 over a song, with kHits; not ended.
void playTake(RecordTake& take, const RecordTestFolder& folder) {
    // The start sample is not 0, so a result that failed to subtract it would show.
    take.begin(folder.path, "2026-01-02 03:04:05", 1000, kRate);
    take.setSong(12.5, "/music/a b.ogg", 0.8f);
    for (const Hit& hit : kHits) take.addHit(hit.tag, hit.sample, hit.volume);
}

RecordContent readRecording(const std::string& path) {
    auto root = engine::makeRef<engine::Dictionary>();
    // A failed read is reported without stopping, so the caller still gets content, built from
    // whatever the dictionary holds.
    EXPECT_EQ(engine::PlistReader::readFile(path, *root), engine::PlistReadResult::ok) << path;
    return RecordContent::fromDictionary(*root);
}

}  // namespace

TEST(RecordTake, ASavedTakeReplaysOnItsSamplesAndLeavesNoJournal) {
    RecordTestFolder folder;
    // The name the take is given is already in use, so it has to pick another and leave this
    // file's text alone.
    folder.write("2026-01-02 03:04:05.plist", "someone else's");
    RecordTake take;
    playTake(take, folder);
    EXPECT_TRUE(take.isRunning());
    // Built from the name the take settled on in begin, since the journal follows that name and
    // not the one asked for.
    const std::string journal = recordJournalFileName(take.fileName());
    EXPECT_TRUE(folder.has(journal));
    EXPECT_DOUBLE_EQ(take.secondsAt(1000 + kRate), 1.0);

    EXPECT_EQ(take.end(120000), RecordSaveResult::saved);
    EXPECT_FALSE(take.isRunning());
    EXPECT_NE(take.fileName(), "2026-01-02 03:04:05.plist");
    EXPECT_EQ(folder.read("2026-01-02 03:04:05.plist"), "someone else's");
    EXPECT_FALSE(folder.has(journal));

    const RecordContent content = readRecording(take.filePath());
    ASSERT_TRUE(content.song());
    EXPECT_EQ(content.song()->url, "/music/a b.ogg");
    EXPECT_DOUBLE_EQ(content.song()->beginTimeSeconds, 12.5);
    const ReplaySchedule schedule(content.entries(), 10, kRate);
    ASSERT_EQ(schedule.hits().size(), kHits.size());
    for (size_t i = 0; i < kHits.size(); ++i) {
        EXPECT_EQ(schedule.hits()[i].drumTag, kHits[i].tag) << i;
        // Offsets count from the take's start: the third hit is at 98765 - 1000 = 97765.
        EXPECT_EQ(schedule.hits()[i].offsetSamples, kHits[i].sample - 1000) << i;
        EXPECT_EQ(schedule.hits()[i].volume, kHits[i].volume) << i;
    }
    EXPECT_EQ(schedule.lengthSamples(), 120000 - 1000);
    // A second end has no take to end.
    EXPECT_EQ(take.end(130000), RecordSaveResult::failed);
}

TEST(RecordTake, ATakeThatCannotBeSavedKeepsItsJournalForTheNextStart) {
    RecordTestFolder folder;
    RecordTake take;
    playTake(take, folder);
    const std::string name = take.fileName();
    // With the hook returning false the atomic write fails, which stands in for a disk that
    // refuses the file.
    engine::setAtomicWriteHookForTesting([](const std::string&) { return false; });
    EXPECT_EQ(take.end(120000), RecordSaveResult::failed);
    // Cleared before the recovery below, which has to produce a recording, and so that later tests
    // can save.
    engine::setAtomicWriteHookForTesting({});
    EXPECT_FALSE(folder.has(name));
    ASSERT_TRUE(folder.has(recordJournalFileName(name)));

    // The journal holds the hits with the gaps the file would have had.
    const RecordJournalContent journal =
        parseRecordJournal(folder.read(recordJournalFileName(name)));
    EXPECT_EQ(journal.fileName, name);
    ASSERT_EQ(journal.hits.size(), kHits.size());
    // Hits 0 and 1 are both at sample 5801.
    EXPECT_DOUBLE_EQ(journal.hits[1].gapSeconds, 0.0);
    const std::vector<RecoveredRecording> recovered = recoverRecordJournals(folder.path).recovered;
    ASSERT_EQ(recovered.size(), 1u);
    EXPECT_EQ(recovered[0].hits, kHits.size());
    const ReplaySchedule schedule(readRecording(folder.path + recovered[0].fileName).entries(), 10,
                                  kRate);
    ASSERT_EQ(schedule.hits().size(), kHits.size());
    // The last hit's offset is the sum of all the gaps, 4801 + 0 + 92964 = 97765, so an error in
    // one of them would show here.
    EXPECT_EQ(schedule.hits()[2].offsetSamples, kHits[2].sample - 1000);
}

TEST(RecordTake, WithoutAFolderATakeRunsButIsNotSaved) {
    RecordTake take;
    take.begin("", "name", 0, kRate);
    take.addHit(1, 480, 1);
    EXPECT_TRUE(take.isRunning());
    // The end fails for want of a folder, yet the take still stops running.
    EXPECT_EQ(take.end(960), RecordSaveResult::failed);
    EXPECT_FALSE(take.isRunning());
}
