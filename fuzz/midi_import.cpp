// Any file as a MIDI file given to `--import`: it is read (or refused with a reason) in time
// in proportion to its events, its notes are channel messages in time order within the file's
// length, and the recording made of its drum track replays every hit on a pad, in order,
// within the recording's length.

#include <cmath>
#include <cstdint>
#include <string>

#include "DrumKitTables.h"
#include "FuzzSupport.h"
#include "desktop/RecordTransfer.h"
#include "desktop/midi/StandardMidiFile.h"
#include "engine/base/Ref.h"
#include "record/RecordFile.h"
#include "record/RecordSchedule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using fuzzsupport::check;
    std::string error;
    const auto content = desktop::midi::readMidiFile(data, size, error);
    if (!content) {
        check(!error.empty(), "a file refused without a reason");
        return 0;
    }
    check(content->format >= 0 && content->format <= 2, "an unknown format read");
    check(std::isfinite(content->lengthSeconds) && content->lengthSeconds >= 0,
          "a length that is negative or not a number");
    double previous = 0;
    for (const desktop::midi::ReadNote& note : content->notes) {
        check(std::isfinite(note.seconds) && note.seconds >= previous, "notes out of time order");
        check(note.seconds <= content->lengthSeconds * (1 + 1e-12) + 1e-9,
              "a note after the file's end");
        check(note.channel >= 0 && note.channel < 16 && note.note >= 0 && note.note < 128 &&
                  note.velocity > 0 && note.velocity < 128,
              "a note that is no channel message");
        check(note.track >= 0 && note.track < content->trackCount, "a note of no track");
        previous = note.seconds;
    }

    // The recording's dictionary is handed to the autorelease pool; this harness releases it.
    struct DrainPool {
        ~DrainPool() { engine::AutoreleasePool::drain(); }
    } drainPool;
    const desktop::DrumTake take = desktop::drumTakeOf(*content);
    check(take.played + take.skipped ==
              static_cast<int>(desktop::midi::drumTrackNotes(*content).size()),
          "drum notes neither played nor skipped");
    const RecordContent recording = RecordContent::fromDictionary(*take.recording);
    const ReplaySchedule schedule(recording.entries(), currentPadCount(), 48000);
    check(static_cast<int>(schedule.hits().size()) == take.played, "hits lost on the way");
    int64_t last = 0;
    for (const ScheduledHit& hit : schedule.hits()) {
        check(hit.offsetSamples >= last && hit.offsetSamples <= schedule.lengthSamples(),
              "a hit out of order or after the end");
        check(std::isfinite(hit.volume) && hit.volume > 0 && hit.volume <= 1,
              "a volume out of range");
        last = hit.offsetSamples;
    }
    return 0;
}
