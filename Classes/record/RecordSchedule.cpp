/*
 * Turns the gaps between recorded entries into sample offsets, then lets a cursor walk them with
 * two independent indexes, one for hits to schedule and one for hits already sounding. Gaps are
 * never negative, so offsets never decrease, and each index can stop at the first hit that is not
 * due.
 */
#include "record/RecordSchedule.h"

#include <algorithm>
#include <cmath>

#include "engine/base/String.h"

namespace {

// A gap read from its text: the engine's number rule, never negative, never NaN.
double gapSeconds(const std::string& text) {
    const double gap = engine::textToDouble(text);
    // NaN fails this comparison too, so it needs no separate test.
    return gap > 0 ? gap : 0.0;
}

int64_t toSamples(double seconds, int sampleRate) {
    // The clamp comes before the multiplication: at 48000 samples a second the largest result is
    // 4.8e16, which fits int64_t.
    return std::llround(std::min(seconds, ReplaySchedule::kMaxSeconds) * sampleRate);
}

}  // namespace

ReplaySchedule::ReplaySchedule(const std::vector<RecordEntry>& entries, int padCount,
                               int sampleRate)
    : m_sampleRate(sampleRate > 0 ? sampleRate : 48000) {
    double sumSeconds = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const RecordEntry& entry = entries[i];
        sumSeconds += gapSeconds(entry.timeText);
        const bool isEnd = i + 1 == entries.size();
        // The gap is already added, so a skipped entry still delays what follows. At 48000, gaps
        // of 0.5, 0.25 and 0.25 give hits at 24000 and 36000 and a length of 48000.
        if (isEnd || entry.drumTag < 0 || entry.drumTag >= padCount) continue;
        m_hits.push_back(
            {toSamples(sumSeconds, m_sampleRate), entry.drumTag, entry.volume, entry.stroke});
    }
    m_lengthSamples = toSamples(sumSeconds, m_sampleRate);
}

ReplayCursor::ReplayCursor(ReplaySchedule schedule, int64_t startSample)
    : m_schedule(std::move(schedule)), m_startSample(startSample) {}

std::vector<const ScheduledHit*> ReplayCursor::takeToSchedule(int64_t untilSample) {
    std::vector<const ScheduledHit*> due;
    const auto& hits = m_schedule.hits();
    while (m_nextToSchedule < hits.size() && sampleOf(hits[m_nextToSchedule]) < untilSample) {
        due.push_back(&hits[m_nextToSchedule++]);
    }
    return due;
}

std::vector<const ScheduledHit*> ReplayCursor::takeStarted(int64_t heardSample) {
    std::vector<const ScheduledHit*> started;
    const auto& hits = m_schedule.hits();
    while (m_nextStarted < hits.size() && sampleOf(hits[m_nextStarted]) <= heardSample) {
        started.push_back(&hits[m_nextStarted++]);
    }
    return started;
}

double ReplayCursor::elapsedSeconds(int64_t heardSample) const {
    if (heardSample <= m_startSample) return 0.0;
    return static_cast<double>(heardSample - m_startSample) / m_schedule.sampleRate();
}

float replayProgressPercent(double elapsedSeconds, double totalSeconds) {
    // Written as a negation so that a NaN total also shows 100.
    if (!(totalSeconds > 0)) return 100.0f;
    const double percent = elapsedSeconds / totalSeconds * 100.0;
    if (!(percent > 0)) return 0.0f;
    return static_cast<float>(std::min(percent, 100.0));
}
