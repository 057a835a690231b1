#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "KitSounds.h"
#include "engine/base/Dictionary.h"
#include "engine/base/RefPtr.h"

// A recording file's content: the background song it was made over, if any, and its numbered
// event entries (hits, then one end entry), each holding the gap since the entry before it.
// Every leaf is text; numbers are read with the engine's text-to-number rules, so a missing
// key reads as 0. Main thread only (dictionaries are main-thread objects).

// The song a recording was made over, as stored under "bgMusic".
struct RecordSong {
    double beginTimeSeconds = 0;  // the song's position when recording started
    std::string url;              // its location; "null" stands for no song
    float volume = 0;             // the background volume then
};

// One numbered entry, read from its texts.
struct RecordEntry {
    std::string key;       // the root key it was stored under ("1", "2", ...)
    int drumTag = 0;       // "drumTag"; -1 when the entry is not a dictionary
    std::string timeText;  // "time" as written: the gap since the entry before, in seconds
    float volume = 0;      // "volume"
    // "note" and "velocity", written only for a hit that was no firm hit of the pad's own
    // sound (a MIDI note, Shift with the hi-hat key); a file without them plays firm hits.
    PadStroke stroke;
};

// Sorts root keys into play order: ascending integer value of each text, keys of equal value
// keeping their relative order. O(n log n); each key is converted once.
void sortRecordKeys(std::vector<std::string>& keys);

// Reads a recording's dictionary. Entries come in play order (the last one is the end entry);
// "bgMusic" is never among them.
class RecordContent {
  public:
    static RecordContent fromDictionary(const engine::Dictionary& root);

    // The song, when the file has a "bgMusic" entry whose "URL" is not "null".
    const std::optional<RecordSong>& song() const { return m_song; }
    const std::vector<RecordEntry>& entries() const { return m_entries; }
    // The value stored under each entry's key, in the same order; owned by the dictionary read,
    // so valid while it lives.
    const std::vector<engine::Ref*>& values() const { return m_values; }

  private:
    std::optional<RecordSong> m_song;
    std::vector<RecordEntry> m_entries;
    std::vector<engine::Ref*> m_values;
};

// Seconds beyond which a recording's length is held (about 31,700 years): keeps lengths and
// sample counts finite whatever a file says.
inline constexpr double kMaxRecordSeconds = 1e12;

// The recording's length in seconds: the sum of every root entry's "time" ("bgMusic" has none
// and adds 0), summed in double so that hour-long recordings do not drift. A negative gap adds
// 0 and the sum is held at kMaxRecordSeconds, as a replay waits them.
double recordLengthSeconds(const engine::Dictionary& root);

// A recording file is kept only when its root has more than one key.
bool isValidRecording(const engine::Dictionary& root);

// Builds a recording's dictionary while it is made. Times come from one sample clock: the
// recording starts at a sample, each hit is the sample its sound starts at, the end is a
// sample. Each written gap is the distance from where the entries written so far place the
// previous event (the sum of their texts as read back) to the new event, so the rounding of
// one text never carries into the next: summing the texts of entries 1..k and rounding to a
// sample gives back hit k's sample exactly, however long the recording.
class RecordWriter {
  public:
    // Starts an empty recording at `startSample` on a clock of `sampleRate` samples a second.
    void begin(int64_t startSample, int sampleRate);
    // Stores the "bgMusic" entry.
    void setSong(double beginTimeSeconds, const std::string& url, float volume);
    // The gap a hit or the end at `sample` gets, in seconds (never negative): from where the
    // entries written so far place the last event.
    double gapTo(int64_t sample) const;
    // Appends a hit entry for pad `drumTag` sounding at `sample`; returns the gap written.
    double addHit(int drumTag, int64_t sample, float volume, const PadStroke& stroke = {}) {
        return addHitAfter(drumTag, gapTo(sample), volume, stroke);
    }
    // Appends the end entry at `sample`; returns the gap written.
    double addEnd(int64_t sample) { return addEndAfter(gapTo(sample)); }
    // The same after a gap of `gapSeconds` (see gapTo); the gap as written and read back.
    double addHitAfter(int drumTag, double gapSeconds, float volume, const PadStroke& stroke = {});
    double addEndAfter(double gapSeconds);
    // Seconds from the start to `sample`.
    double secondsSinceBegin(int64_t sample) const;
    // Where the written entries place the last event, in seconds since the start.
    double lastEventSeconds() const { return m_writtenSeconds; }
    // The number of the last entry written (0 before the first).
    int entryCount() const { return m_count; }

    // The dictionary being built; held by the writer until `begin` starts another.
    engine::Dictionary* dictionary() const { return m_dic.get(); }

  private:
    double append(const char* drumTag, double gapSeconds, const char* volume,
                  const PadStroke& stroke = {});

    engine::RefPtr<engine::Dictionary> m_dic;
    int64_t m_startSample = 0;
    int m_sampleRate = 48000;
    double m_writtenSeconds = 0;
    int m_count = 0;
};

// The outcome of saving a finished recording.
enum class RecordSaveResult {
    saved,    // written, read back and valid
    invalid,  // written, but fewer than two root keys: the file just written was removed
    failed,   // could not be written (or read back); nothing was removed
};

// Saves `root` as the file `fileName` (a bare name) in `folder` (ending with '/'), atomically.
// A file of that name that already exists is never replaced: the recording then takes the next
// free name (see freeRecordName) and `fileName` is updated. Only the file this call wrote is
// ever removed.
RecordSaveResult saveRecording(const engine::Dictionary& root, const std::string& folder,
                               std::string& fileName);

// The two steps of saveRecording, for a caller that notes the name before the file is written:
// the name `fileName` saves under in `folder` (itself, or the next free one; empty when none
// can be found), and the save under exactly that name.
std::string freeRecordFileName(const std::string& folder, const std::string& fileName);
RecordSaveResult writeRecording(const engine::Dictionary& root, const std::string& folder,
                                const std::string& fileName);
