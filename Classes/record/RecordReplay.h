#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "record/RecordSchedule.h"

// A replay in progress on the sample clock: its hits are handed to the sound engine a window
// ahead of what has been mixed, each to start on its own sample, and their pads are bounced on
// the frame at which their sound is heard. Stopping cancels every scheduled hit that has not
// started. The sound engine is reached through ReplayOutput, so the logic runs without one.
// Main thread only.

// What a replay asks of the sound engine.
class ReplayOutput {
  public:
    virtual ~ReplayOutput() = default;
    // Schedules pad `drumTag`'s sound at `volume` to start exactly at `sample`.
    virtual void schedulePad(int drumTag, float volume, int64_t sample,
                             const PadStroke& stroke) = 0;
    // Cancels every sound scheduled so far that has not started yet: none of them will sound.
    virtual void cancelScheduled() = 0;
};

class RecordReplay {
  public:
    // How far ahead of the clock the replay starts: time to start the song's decoder.
    static constexpr double kLeadSeconds = 0.1;
    // How far ahead of what has been mixed hits are handed to the sound engine.
    static constexpr double kWindowSeconds = 0.2;

    // Starts `schedule` at `startSample`, replacing a replay already running (whose scheduled
    // hits must have been cancelled with stop first).
    void start(ReplaySchedule schedule, int64_t startSample);
    bool isRunning() const { return m_running; }

    // From the frame loop. `mixedSample` is where the sound engine's next buffer starts;
    // `heardSample` is the sample being heard now. Schedules every hit that sounds before
    // mixedSample + the window, and returns the pad tags whose sound started by heardSample,
    // in order (a pad hit twice since the last frame appears twice).
    std::vector<int> update(int64_t mixedSample, int64_t heardSample, ReplayOutput& output);

    // Ends the replay and cancels its scheduled hits that have not been heard (none, at the
    // end of the recording). Harmless when no replay runs.
    void stop(ReplayOutput& output);

    // True once the end of the recording has been heard.
    bool finishedAt(int64_t heardSample) const {
        return m_running && m_cursor.finishedAt(heardSample);
    }
    const ReplayCursor& cursor() const { return m_cursor; }
    // Hits handed to the sound engine and not yet heard.
    size_t pendingCount() const { return m_pending.size(); }

  private:
    ReplayCursor m_cursor;
    std::deque<int64_t> m_pending;  // samples of the hits scheduled and not heard yet
    bool m_running = false;
};
