#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/RecordFile.h"

// The text of a take's journal (see RecordJournal.h), one entry a line, each line whole only
// once its '\n' is written:
//   drumkit recording journal 1
//   name <bytes> <the recording's file name>
//   song <beginTime> <volume> <bytes> <url>        (when the take was made over a song)
//   hit <drumTag> <gap seconds> <volume>           (one per hit, in order)
//   saved <bytes> <file name>                      (before each attempt to save the take)
// Numbers are written so that they read back as the same double or float, so the recovered
// recording holds the very texts the recorder would have saved. Any thread.

namespace recordjournal {

// The journal's first line, without its '\n'.
inline constexpr std::string_view kHeader = "drumkit recording journal 1";
inline constexpr std::string_view kExtension = ".journal";

// The first lines of the journal of the recording `fileName`.
std::string headLines(const std::string& fileName);
std::string songLine(double beginTimeSeconds, const std::string& url, float volume);
std::string hitLine(int drumTag, double gapSeconds, float volume);
// Written, and flushed, before the take is saved under `fileName`: a start that finds the
// journal still there knows where to look for the take before saving it again.
std::string savedLine(const std::string& fileName);

}  // namespace recordjournal

// What a journal holds, read back. Reading stops at the first line that is not whole (a take
// cut short mid-write) or not understood; what came before it is kept.
struct RecordJournalContent {
    bool hasHeader = false;  // begins with the journal's first line
    std::string fileName;    // the recording's file name ("" when the line is missing)
    std::optional<RecordSong> song;
    struct Hit {
        int drumTag = 0;
        double gapSeconds = 0;
        float volume = 0;
    };
    std::vector<Hit> hits;
    std::vector<std::string> savedAs;  // the names a save was begun under, in order
    bool salvaged = false;             // read past damage (see salvageRecordJournal)
};

RecordJournalContent parseRecordJournal(std::string_view bytes);

// What can still be read of a journal that is damaged (a block zeroed by a power cut, or
// overwritten): the whole lines up to the damage as parseRecordJournal reads them, then, past
// each damaged stretch, the lines that read again from the first one on. A damaged head loses
// the name (empty) and a damaged song line the song; each hit keeps its own gap, so the hits
// lost in a damage shift those after it earlier by their time. `salvaged` tells that lines were
// skipped. Linear in the size of `bytes`.
RecordJournalContent salvageRecordJournal(std::string_view bytes);

// The name a journal file of the recording `fileName` takes in its folder: hidden, ending in
// ".journal", never a name the recording library lists.
std::string recordJournalFileName(const std::string& fileName);
