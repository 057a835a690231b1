#pragma once

#include <string>
#include <vector>

#include "desktop/midi/StandardMidiFile.h"
#include "engine/base/Dictionary.h"
#include "engine/base/RefPtr.h"

class ReplaySchedule;

// Recordings in and out of the library without starting the kit: a recording written as a
// Standard MIDI File or rendered into a WAV file, and a MIDI file's drum track made into a
// recording. Main thread only (the
// recordings are read and written through the engine's property lists).

namespace desktop {

struct TransferOutcome {
    int exitCode = 0;     // 0, 1 for a failure of the files, 2 for a bad request
    std::string message;  // one line for the terminal
};

// The recording NAME (as the library lists it, or its file name) in `folder` (ending with
// '/'): its full path, or empty.
std::string recordingPath(const std::string& folder, const std::string& name);

// The notes of a recording: each hit's pad as its main General MIDI note, at the second its
// sound starts, with the velocity of its recorded volume.
std::vector<midi::DrumNote> drumNotesOf(const ReplaySchedule& schedule);

// Writes recording `name` of `folder` to `midiPath`. Something already at `midiPath` is refused
// (exit code 2) unless `replace` is true and it is a regular file (see ExportTarget.h).
TransferOutcome exportRecordingToMidi(const std::string& folder, const std::string& name,
                                      const std::string& midiPath, bool replace = false);

// Renders recording `name` of `folder` offline through the engine's mixer into a 48 kHz 24-bit
// stereo WAV file: every hit on its sample at its recorded volume, the song (when `withSong` and
// the recording has one) from its recorded position at its recorded volume until the end, then
// two seconds for the last sounds to ring out. A progress line goes to stderr on a terminal.
// `wavPath` is refused as `midiPath` above. SIGINT or SIGTERM stops the render and writes
// nothing. The pad sounds are read from `resourceRoot`, or when it is empty from the program's
// own resources (ResourceLocation.h).
TransferOutcome exportRecordingToWav(const std::string& folder, const std::string& name,
                                     const std::string& wavPath, bool withSong,
                                     bool replace = false, const std::string& resourceRoot = {});

// A MIDI file's drum track as a recording (48 kHz): each note a pad plays as a hit at its
// time with the velocity as its volume, and the end at the file's end (or the last note).
struct DrumTake {
    engine::RefPtr<engine::Dictionary> recording;
    int played = 0;   // the hits
    int skipped = 0;  // notes no pad plays
};
DrumTake drumTakeOf(const midi::MidiFileContent& content);

// Reads `midiPath` and saves its drum track as a recording named after the file (without its
// extension) in `folder`; notes no pad answers to are skipped and counted in the message.
TransferOutcome importMidiRecording(const std::string& folder, const std::string& midiPath);

}  // namespace desktop
