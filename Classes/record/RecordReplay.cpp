#include "record/RecordReplay.h"

#include <cmath>

void RecordReplay::start(ReplaySchedule schedule, int64_t startSample) {
    m_cursor = ReplayCursor(std::move(schedule), startSample);
    m_pending.clear();
    m_running = true;
}

std::vector<int> RecordReplay::update(int64_t mixedSample, int64_t heardSample,
                                      ReplayOutput& output) {
    std::vector<int> bounced;
    if (!m_running) return bounced;
    const auto window =
        static_cast<int64_t>(std::llround(kWindowSeconds * m_cursor.schedule().sampleRate()));
    for (const ScheduledHit* hit : m_cursor.takeToSchedule(mixedSample + window)) {
        const int64_t sample = m_cursor.sampleOf(*hit);
        output.schedulePad(hit->drumTag, hit->volume, sample, hit->stroke);
        m_pending.push_back(sample);
    }
    for (const ScheduledHit* hit : m_cursor.takeStarted(heardSample)) {
        bounced.push_back(hit->drumTag);
    }
    while (!m_pending.empty() && m_pending.front() <= heardSample) m_pending.pop_front();
    return bounced;
}

void RecordReplay::stop(ReplayOutput& output) {
    // Only hits not heard yet are cancelled: a cancel also fades a sound that starts on the
    // sample heard now, such as a last hit on the recording's very end.
    if (m_running && !m_pending.empty()) output.cancelScheduled();
    m_pending.clear();
    m_running = false;
}
