/*
 * Checks how recorded entries, each holding its gap as text, become hits at sample offsets plus a
 * total length, and how a cursor walks those hits during a replay. The first test compares offsets
 * and lengths row by row. The second places a schedule at a start sample and advances the cursor's
 * two independent readers, one for sounds to schedule and one for hits already heard. The last
 * covers the progress percentage.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "record/RecordSchedule.h"

namespace {

constexpr int kRate = 48000;

// The time is the gap in seconds since the entry before, not a position: hits at "1.25" and "0.5"
// sound at 1.25 s and 1.75 s.
RecordEntry hit(int tag, std::string time, float volume = 1.0f) {
    return RecordEntry{"", tag, std::move(time), volume, {}};
}
// The last entry adds its gap to the length but is not played, so its tag 0 does not become a hit
// on pad 0.
RecordEntry end(std::string time) {
    return RecordEntry{"", 0, std::move(time), 0.0f, {}};
}

std::vector<int64_t> offsets(const ReplaySchedule& schedule) {
    std::vector<int64_t> out;
    for (const ScheduledHit& h : schedule.hits()) out.push_back(h.offsetSamples);
    return out;
}

TEST(ReplaySchedule, GapsAreSummedFromTheirTextsAndRoundedOnce) {
    const struct {
        const char* what;
        std::vector<RecordEntry> entries;
        std::vector<int64_t> hitOffsets;
        int64_t length;
    } cases[] = {
        {"two hits and the end",
         {hit(3, "1.250000"), hit(0, "0.500000"), end("2.000000")},
         {60000, 84000},
         180000},
        // Each gap is 0.4 samples: rounded one by one they would all land on 0.
        {"gaps below a sample",
         {hit(1, "0.0000083333"), hit(2, "0.0000083333"), hit(3, "0.0000083333"), end("0")},
         {0, 1, 1},
         1},
        {"a negative gap is waited as 0",
         {hit(1, "1.0"), hit(2, "-0.5"), end("-3")},
         {48000, 48000},
         48000},
        {"text that is no number waits 0",
         {hit(1, "nan"), hit(2, "abc"), hit(3, ""), end("0.5")},
         {0, 0, 0},
         24000},
        {"tags that are not pads wait their gap",
         {hit(100, "1.0"), hit(-1, "1.0"), hit(10, "1.0"), hit(9, "1.0"), hit(2000, "1.0"),
          end("1.0")},
         {4 * 48000},
         6 * 48000},
        {"the end entry plays nothing even with a tag", {hit(4, "1"), hit(5, "1")}, {48000}, 96000},
        {"no entries", {}, {}, 0},
        {"a gap beyond any song is held",
         {hit(1, "99999999999999999999999"), end("5")},
         {static_cast<int64_t>(ReplaySchedule::kMaxSeconds * kRate)},
         static_cast<int64_t>(ReplaySchedule::kMaxSeconds * kRate)},
    };
    for (const auto& c : cases) {
        // With 10 pads, tags 0 to 9 play. In the row of other tags, 100, -1 and 10 still wait 1 s
        // each, so tag 9 lands at 4 s and the end at 6 s.
        const ReplaySchedule schedule(c.entries, 10, kRate);
        EXPECT_EQ(offsets(schedule), c.hitOffsets) << c.what;
        EXPECT_EQ(schedule.lengthSamples(), c.length) << c.what;
    }
}

TEST(ReplaySchedule, TheCursorHandsEachHitOutOnceForSoundAndOnceForBounce) {
    // Hits at 100, 100, 250 and 1000 samples after a start at 5000; end at 1200.
    ReplaySchedule schedule({hit(0, "0.00208333333"), hit(1, "0"), hit(2, "0.003125"),
                             hit(3, "0.015625"), end("0.00416666667")},
                            10, kRate);
    // The gaps times 48000 give 100, 0, 150 and 750 samples, which sum to these offsets; the end
    // gap adds 200, for a length of 1200.
    ASSERT_EQ(offsets(schedule), (std::vector<int64_t>{100, 100, 250, 1000}));
    ReplayCursor cursor(schedule, 5000);
    EXPECT_EQ(cursor.endSample(), 6200);

    const auto tags = [](const std::vector<const ScheduledHit*>& hits) {
        std::vector<int> out;
        for (const ScheduledHit* h : hits) out.push_back(h->drumTag);
        return out;
    };
    // Scheduling looks a window ahead (exclusive bound); bouncing follows what is heard.
    EXPECT_EQ(tags(cursor.takeToSchedule(5100)), std::vector<int>{});
    EXPECT_EQ(tags(cursor.takeToSchedule(5101)), (std::vector<int>{0, 1}));
    EXPECT_EQ(tags(cursor.takeToSchedule(5101)), std::vector<int>{});
    EXPECT_EQ(tags(cursor.takeStarted(5099)), std::vector<int>{});
    // This bound includes its own sample, unlike the scheduling one, and hits already taken for
    // scheduling are still handed out here.
    EXPECT_EQ(tags(cursor.takeStarted(5100)), (std::vector<int>{0, 1}));
    EXPECT_EQ(tags(cursor.takeToSchedule(99999)), (std::vector<int>{2, 3}));
    EXPECT_EQ(tags(cursor.takeStarted(6000)), (std::vector<int>{2, 3}));
    EXPECT_EQ(cursor.sampleOf(schedule.hits()[2]), 5250);

    EXPECT_FALSE(cursor.finishedAt(6199));
    EXPECT_TRUE(cursor.finishedAt(6200));
    EXPECT_EQ(cursor.elapsedSeconds(4000), 0.0);
    EXPECT_EQ(cursor.elapsedSeconds(5000 + 24000), 0.5);
}

TEST(ReplaySchedule, ProgressIsHeldToItsBarAndAnEmptyReplayIsFull) {
    const struct {
        double elapsed, total;
        float percent;
    } cases[] = {
        {0, 12, 0},
        {3, 12, 25},
        {12, 12, 100},
        {12.5, 12, 100},  // the bar stops at full while the last step is still due
        {-1, 12, 0},
        {0, 0, 100},
        {5, 0, 100},
        {1, -2, 100},
        {1, std::numeric_limits<double>::quiet_NaN(), 100},
    };
    // 3 of 12 gives 25; a total that is zero, negative or NaN counts as a finished replay,
    // whatever the elapsed time.
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(replayProgressPercent(c.elapsed, c.total), c.percent)
            << c.elapsed << " of " << c.total;
    }
}

}  // namespace
