/*
 * Carries drum hits between the library's recordings and MIDI files, translating pads to notes and
 * sample positions to seconds, and back. Export goes from a recording's property list through
 * ReplaySchedule and drumNotesOf to MIDI bytes, which take the asked name only when commitExport
 * runs. Import goes from the file's bytes through drumTakeOf to a dictionary that saveRecording
 * stores. Either way the first refusal or failure reported ends the work with a TransferOutcome.
 */
#include "desktop/RecordTransfer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "DrumKitTables.h"
#include "desktop/ExportTarget.h"
#include "desktop/midi/DrumNoteMap.h"
#include "engine/base/Dictionary.h"
#include "engine/io/AtomicFileWriter.h"
#include "engine/io/PlistReader.h"
#include "record/RecordFile.h"
#include "record/RecordNames.h"
#include "record/RecordSchedule.h"

namespace desktop {

namespace {

constexpr int kSampleRate = 48000;
constexpr size_t kMaxMidiFileBytes = size_t{64} * 1024 * 1024;

bool isFile(const std::string& path) {
    // The error_code overload makes a path that cannot be examined give false instead of an
    // exception.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

bool readBytes(const std::string& path, std::vector<uint8_t>& bytes) {
    std::error_code error;
    // The size is checked before reading, so a file over 64 MiB is refused without being loaded
    // into memory.
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > kMaxMidiFileBytes) return false;
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that could not be opened has its fail bit set without the end-of-file bit and gives
    // false here; an empty file gives true with no bytes.
    return static_cast<bool>(in) || in.eof();
}

}  // namespace

std::string recordingPath(const std::string& folder, const std::string& name) {
    // A slash would let the name reach outside `folder`, so such a name finds nothing.
    if (name.empty() || name.find('/') != std::string::npos) return {};
    // The listed name wins: the name with the extension added is tried first, and the name as it
    // stands only when that file is missing.
    const std::string listed = folder + name + std::string(kRecordExtension);
    if (isFile(listed)) return listed;
    // A name that recordDisplayName leaves unchanged is not accepted as a file name, even when
    // such a file exists.
    if (isFile(folder + name) && recordDisplayName(name) != name) return folder + name;
    return {};
}

std::vector<midi::DrumNote> drumNotesOf(const ReplaySchedule& schedule) {
    std::vector<midi::DrumNote> notes;
    notes.reserve(schedule.hits().size());
    for (const ScheduledHit& hit : schedule.hits()) {
        // A hit played from a note keeps that note (a closed hi-hat stays one) and its
        // velocity; a touch is the pad's main note at the velocity of its volume.
        const bool played =
            hit.stroke.note != 0 && midi::padForNote(hit.stroke.note) == hit.drumTag;
        // Offset 24000 at 48000 samples a second becomes 0.5 seconds. A stroke velocity above 127
        // is cut to 127, and one of 0 or less gives way to the velocity worked out from the hit's
        // volume.
        notes.push_back({static_cast<double>(hit.offsetSamples) / schedule.sampleRate(),
                         played ? hit.stroke.note : midi::mainNoteForPad(hit.drumTag),
                         hit.stroke.velocity > 0 ? std::min(hit.stroke.velocity, 127)
                                                 : midi::velocityForShare(hit.volume)});
    }
    return notes;
}

TransferOutcome exportRecordingToMidi(const std::string& folder, const std::string& name,
                                      const std::string& midiPath, bool replace) {
    const std::string path = recordingPath(folder, name);
    if (path.empty()) return {2, "no recording named \"" + name + "\" in " + folder};
    if (auto refused = refuseExportTarget(midiPath, replace)) return *refused;
    engine::Dictionary root;
    if (engine::PlistReader::readFile(path, root) != engine::PlistReadResult::ok) {
        return {1, "the recording " + path + " cannot be read"};
    }
    const ReplaySchedule schedule(RecordContent::fromDictionary(root).entries(), currentPadCount(),
                                  kSampleRate);
    const std::vector<midi::DrumNote> notes = drumNotesOf(schedule);
    // The length is passed beside the notes because a recording can end after its last hit.
    const std::vector<uint8_t> bytes =
        midi::writeDrumMidiFile(notes, static_cast<double>(schedule.lengthSamples()) / kSampleRate);
    engine::PendingFile file(midiPath);
    if (!file.isOpen()) return {1, "cannot write " + midiPath + ": " + std::strerror(errno)};
    if (!engine::writeAll(file.fd(), std::string_view(reinterpret_cast<const char*>(bytes.data()),
                                                      bytes.size()))) {
        return {1, "cannot write " + midiPath + ": " + std::strerror(errno)};
    }
    // All bytes must be written before this call, since it is what puts the pending file in place
    // under the asked name.
    if (auto failed = commitExport(file, midiPath, replace)) return *failed;
    return {0,
            "wrote " + std::to_string(notes.size()) + " notes of \"" + name + "\" to " + midiPath};
}

// The writer is given the start, then the hits, then the end, and only then is asked for its
// dictionary. Notes without a pad are counted but leave lastSample alone, so they do not stretch
// the recording.
DrumTake drumTakeOf(const midi::MidiFileContent& content) {
    RecordWriter writer;
    writer.begin(0, kSampleRate);
    DrumTake take;
    int64_t lastSample = 0;
    for (const midi::ReadNote& note : midi::drumTrackNotes(content)) {
        const std::optional<int> pad = midi::padForNote(note.note);
        if (!pad) {
            ++take.skipped;
            continue;
        }
        // Rounded to the nearest sample: a note at 0.5 seconds lands on sample 24000.
        const int64_t sample = std::llround(note.seconds * kSampleRate);
        writer.addHit(*pad, sample, midi::velocityShare(note.velocity));
        lastSample = std::max(lastSample, sample);
        ++take.played;
    }
    // The end is never before the last hit: with a length of 2 seconds (sample 96000) and a last
    // hit at sample 100800, the recording ends at 100800.
    writer.addEnd(std::max<int64_t>(lastSample, std::llround(content.lengthSeconds * kSampleRate)));
    take.recording = writer.dictionary();
    return take;
}

TransferOutcome importMidiRecording(const std::string& folder, const std::string& midiPath) {
    std::vector<uint8_t> bytes;
    if (!readBytes(midiPath, bytes)) return {1, "cannot read " + midiPath};
    std::string error;
    const auto content = midi::readMidiFile(bytes.data(), bytes.size(), error);
    if (!content) return {1, midiPath + ": " + error};
    // Only the last extension is dropped: "beat.one.mid" gives "beat.one".
    const std::string name = std::filesystem::path(midiPath).stem().string();
    // The name is held to the rules for renaming a recording before it becomes part of a path.
    if (checkRecordRename("", name, {}) != RenameRefusal::none) {
        return {2, "\"" + name + "\" cannot name a recording; rename the file"};
    }

    const DrumTake take = drumTakeOf(*content);
    // Checked before the folder is made, so a file without playable notes leaves nothing behind in
    // the library.
    if (take.played == 0) {
        return {1, midiPath + ": no drum notes (channel 10, or the only track with notes)"};
    }
    std::string fileName = name + std::string(kRecordExtension);
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    switch (saveRecording(*take.recording, folder, fileName)) {
        case RecordSaveResult::saved:
            break;
        case RecordSaveResult::invalid:
        case RecordSaveResult::failed:
            return {1, "cannot save the recording " + folder + fileName};
    }
    std::string message = "imported " + std::to_string(take.played) + " notes as \"" +
                          recordDisplayName(fileName) + "\"";
    if (take.skipped > 0) {
        message += "; skipped " + std::to_string(take.skipped) + " notes no pad plays";
    }
    return {0, message};
}

}  // namespace desktop
