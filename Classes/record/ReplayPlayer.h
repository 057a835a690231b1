#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "record/RecordFile.h"
#include "record/RecordPadOutput.h"
#include "record/RecordReplay.h"
#include "record/RecordSchedule.h"
#include "record/SoundClock.h"

class DrumSprite;

// A recording replayed on the play surface's pads. Loading reads the file into a schedule of
// samples; starting places it on the sound clock a little ahead of now; its song starts through
// the music bridge on that same sample, from the position it had when the take began; each
// frame step hands the hits to the sound engine a window ahead and bounces a pad on the
// frame its sound is heard. Stopping cancels what has not sounded. Main thread only.
class ReplayPlayer {
  public:
    // `findPad` gives the pad of a tag, or nullptr.
    explicit ReplayPlayer(std::function<DrumSprite*(int)> findPad);

    // Reads the recording `fileName` in the writable folder for `padCount` pads. A file that
    // cannot be read gives an empty replay without a song.
    void load(const std::string& fileName, int padCount);
    // Starts what was loaded a little ahead on the sound clock (time for the song's decoder to
    // start), stopping a replay that runs.
    void start(const SoundClock& clock);
    // Starts the song of the recording `fileName` on the replay's first sample: the song read
    // by load when it is that file, else read now. Nothing when the recording has no song.
    void startSong(const std::string& fileName);
    // The frame step: schedules the hits due within the window, bounces the pads heard. True
    // once the end of the recording has been heard.
    bool step(const SoundClock& clock);
    // Ends the replay, cancelling its hits that have not sounded; harmless when none runs.
    void stop();

    bool isRunning() const { return m_replay.isRunning(); }
    // The sample the replay started on (its song's first frame, where hits are counted from).
    int64_t startSample() const { return m_replay.cursor().startSample(); }
    const RecordReplay& replay() const { return m_replay; }

  private:
    std::function<DrumSprite*(int)> m_findPad;
    RecordPadOutput m_output;
    RecordReplay m_replay;
    std::string m_fileName;
    std::optional<RecordSong> m_song;
    ReplaySchedule m_schedule;  // what load read, until start hands it to the replay
};
