#pragma once

#include <cstdint>
#include <vector>

#include "record/RecordFile.h"

// When each recorded hit of a replay sounds, in samples from the replay's start, and a cursor
// that hands the hits out a window ahead of the sample clock. Nothing here touches the engine,
// so a test drives it with plain numbers. Main thread only.

// One hit to play.
struct ScheduledHit {
    int64_t offsetSamples = 0;  // from the replay's start sample
    int drumTag = 0;            // a pad index
    float volume = 0;
    PadStroke stroke;  // the layer and sound heard when it was recorded
};

// The hits of a recording on the sample clock. Hit k sounds at the sum of the gaps of entries
// 1..k, added up in double from the entries' texts and rounded to a sample once, so rounding
// never accumulates. A gap that is negative or not a number is waited as 0. Entries whose tag
// is not a pad index (0 to padCount - 1) play nothing; their gaps are still waited.
class ReplaySchedule {
  public:
    // Seconds beyond which a sum of gaps is held (about 31,700 years): keeps sample counts in
    // range whatever a file says.
    static constexpr double kMaxSeconds = 1e12;

    ReplaySchedule() = default;
    // The schedule of `entries` (in play order; the last is the end entry).
    ReplaySchedule(const std::vector<RecordEntry>& entries, int padCount, int sampleRate);

    const std::vector<ScheduledHit>& hits() const { return m_hits; }
    // The end of the replay: the sum of all gaps, in samples.
    int64_t lengthSamples() const { return m_lengthSamples; }
    int sampleRate() const { return m_sampleRate; }

  private:
    std::vector<ScheduledHit> m_hits;
    int64_t m_lengthSamples = 0;
    int m_sampleRate = 48000;
};

// A running replay: a schedule placed at a start sample. The frame loop asks for the hits that
// fall inside its look-ahead window (to schedule their sounds) and, separately, for those whose
// sound has started (to bounce their pads). Each hit is handed out once by each question.
class ReplayCursor {
  public:
    ReplayCursor() = default;
    ReplayCursor(ReplaySchedule schedule, int64_t startSample);

    // Hits that sound before `untilSample` (exclusive) and were not handed out yet, in order.
    // The returned pointers stay valid while the cursor lives.
    std::vector<const ScheduledHit*> takeToSchedule(int64_t untilSample);
    // Hits whose sound starts at or before `heardSample` and were not handed out yet by this
    // question, in order.
    std::vector<const ScheduledHit*> takeStarted(int64_t heardSample);

    // The sample a hit sounds at.
    int64_t sampleOf(const ScheduledHit& hit) const { return m_startSample + hit.offsetSamples; }
    int64_t startSample() const { return m_startSample; }
    int64_t endSample() const { return m_startSample + m_schedule.lengthSamples(); }
    // True once `heardSample` has reached the end.
    bool finishedAt(int64_t heardSample) const { return heardSample >= endSample(); }
    // Seconds of the replay heard at `heardSample` (0 before the start).
    double elapsedSeconds(int64_t heardSample) const;
    const ReplaySchedule& schedule() const { return m_schedule; }

  private:
    ReplaySchedule m_schedule;
    int64_t m_startSample = 0;
    size_t m_nextToSchedule = 0;
    size_t m_nextStarted = 0;
};

// The progress bar's share of a replay, in percent: elapsed / total × 100, held to 0..100; a
// replay of length 0 (or less) shows 100.
float replayProgressPercent(double elapsedSeconds, double totalSeconds);
