#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "record/RecordReplay.h"

namespace {

constexpr int kRate = 48000;
constexpr int64_t kFrame = 800;  // 1/60 s

// A sound engine that plays a scheduled sound when its sample is mixed, unless it was cancelled.
class FakeOutput : public ReplayOutput {
  public:
    struct Voice {
        int tag;
        int64_t sample;
        int64_t scheduledWhileMixedAt;
        bool cancelled = false;
    };
    void schedulePad(int drumTag, float, int64_t sample, const PadStroke&) override {
        voices[++lastId] = {drumTag, sample, mixed};
    }
    // As the engine does: what has not been mixed yet never sounds.
    void cancelScheduled() override {
        ++cancels;
        for (auto& [id, voice] : voices) voice.cancelled |= voice.sample >= mixed;
    }
    // The sounds that started while mixing [mixed, mixed + frames).
    void mix(int64_t frames) {
        for (auto& [id, voice] : voices) {
            if (!voice.cancelled && voice.sample >= mixed && voice.sample < mixed + frames) {
                started.push_back(voice);
            }
        }
        mixed += frames;
    }
    std::map<unsigned, Voice> voices;
    std::vector<Voice> started;
    int64_t mixed = 0;
    unsigned lastId = 0;
    int cancels = 0;
};

ReplaySchedule scheduleOf(const std::vector<std::pair<int, std::string>>& hits, std::string end) {
    std::vector<RecordEntry> entries;
    for (const auto& [tag, gap] : hits) entries.push_back({"", tag, gap, 1.0f, {}});
    entries.push_back({"", 0, std::move(end), 0.0f, {}});
    return ReplaySchedule(entries, 10, kRate);
}

// Runs frames until `untilSample` is heard; the heard sample trails the mixed one by a buffer.
// Records for each bounce the frame's heard sample.
struct ReplayRun {
    RecordReplay replay;
    FakeOutput output;
    std::vector<std::pair<int, int64_t>> bounces;  // tag, heard sample of its frame
    static constexpr int64_t kBuffer = 256;

    void frame() {
        const int64_t heard = output.mixed - kBuffer;
        for (int tag : replay.update(output.mixed, heard, output)) bounces.push_back({tag, heard});
        output.mix(kFrame);
    }
};

TEST(RecordReplay, EveryHitIsScheduledAheadOnItsSampleAndBouncesWhenHeard) {
    // Dense and sparse: three hits within one frame, then one after a 10 s gap.
    ReplayRun run;
    run.output.mixed = 100000;
    const int64_t start = 100000 + std::llround(RecordReplay::kLeadSeconds * kRate);
    run.replay.start(
        scheduleOf({{1, "0.5"}, {2, "0.001"}, {3, "0.001"}, {4, "10"}, {200, "0.1"}}, "1"), start);
    while (!run.replay.finishedAt(run.output.mixed - ReplayRun::kBuffer)) run.frame();

    const std::vector<std::pair<int, int64_t>> expected = {
        {1, start + 24000}, {2, start + 24048}, {3, start + 24096}, {4, start + 504096}};
    ASSERT_EQ(run.output.started.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& voice = run.output.started[i];
        EXPECT_EQ(voice.tag, expected[i].first) << i;
        EXPECT_EQ(voice.sample, expected[i].second) << i;
        // Handed over before its sample was mixed, and at most a window and a frame ahead.
        EXPECT_GT(voice.sample, voice.scheduledWhileMixedAt) << i;
        EXPECT_LE(voice.sample - voice.scheduledWhileMixedAt,
                  std::llround(RecordReplay::kWindowSeconds * kRate) + kFrame)
            << i;
    }
    ASSERT_EQ(run.bounces.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(run.bounces[i].first, expected[i].first);
        // The first frame at which its sound is heard.
        EXPECT_GE(run.bounces[i].second, expected[i].second);
        EXPECT_LT(run.bounces[i].second - kFrame, expected[i].second);
    }
    EXPECT_EQ(run.replay.pendingCount(), 0u);
    EXPECT_EQ(run.replay.cursor().endSample(), start + 504096 + 4800 + 48000);
}

TEST(RecordReplay, AHitOnTheVeryEndIsNotCutByTheEnd) {
    // The end entry's gap is 0: the last hit sounds on the end sample, where the replay ends.
    ReplayRun run;
    run.replay.start(scheduleOf({{1, "0.5"}, {2, "0.25"}}, "0"), 4800);
    // As the play surface's frame step: update, then end once the end is heard.
    for (bool finished = false; !finished;) {
        const int64_t heard = run.output.mixed - ReplayRun::kBuffer;
        run.replay.update(run.output.mixed, heard, run.output);
        finished = run.replay.finishedAt(heard);
        run.output.mix(kFrame);
    }
    run.replay.stop(run.output);
    EXPECT_EQ(run.output.cancels, 0);
    for (int i = 0; i < 10; ++i) run.frame();
    ASSERT_EQ(run.output.started.size(), 2u);
    EXPECT_EQ(run.output.started[1].sample, 4800 + 36000);
}

TEST(RecordReplay, StoppingOrReplacingCancelsWhatHasNotStarted) {
    for (const bool replace : {false, true}) {
        ReplayRun run;
        const int64_t start = 4800;
        // A hit every 0.05 s: many are scheduled ahead when the stop comes.
        std::vector<std::pair<int, std::string>> hits(40, {5, "0.05"});
        run.replay.start(scheduleOf(hits, "0.5"), start);
        while (run.output.mixed < start + 24000) run.frame();
        const int64_t stopAt = run.output.mixed;
        const size_t startedBefore = run.output.started.size();
        ASSERT_GT(run.replay.pendingCount(), 0u);
        run.replay.stop(run.output);
        EXPECT_EQ(run.output.cancels, 1);
        run.replay.stop(run.output);  // a second stop has nothing to cancel
        EXPECT_EQ(run.output.cancels, 1);
        EXPECT_FALSE(run.replay.isRunning());
        if (replace) {
            run.replay.start(scheduleOf({{7, "0.01"}, {8, "0.01"}}, "0.01"),
                             run.output.mixed + 4800);
        }
        for (int i = 0; i < 120; ++i) run.frame();
        for (size_t i = startedBefore; i < run.output.started.size(); ++i) {
            EXPECT_NE(run.output.started[i].tag, 5) << "an old hit sounded after the stop";
        }
        for (const auto& [id, voice] : run.output.voices) {
            if (voice.tag == 5) {
                EXPECT_EQ(voice.cancelled, voice.sample >= stopAt) << id;
            }
        }
        if (replace) {
            ASSERT_EQ(run.output.started.size(), startedBefore + 2);
            EXPECT_EQ(run.output.started[startedBefore].tag, 7);
            EXPECT_EQ(run.output.started[startedBefore + 1].tag, 8);
        } else {
            EXPECT_EQ(run.output.started.size(), startedBefore);
            EXPECT_TRUE(run.bounces.empty() || run.bounces.back().second < stopAt);
        }
    }
}

}  // namespace
