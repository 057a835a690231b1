#pragma once

#include <string>
#include <vector>

// Takes whose program ended before they did (a crash, a kill, a power cut), turned into
// recordings from the journals they left (see RecordJournal.h).

// A recording made from a journal left behind.
struct RecoveredRecording {
    std::string fileName;  // the recording's file name as saved
    size_t hits = 0;
};

// Turns each journal in `folder` (ending with '/') that no running take holds into a recording
// and removes the journal: the recording takes the name the take had (or, when another
// recording has it, the next free one: see freeRecordName), its hits in order, and ends at its
// last hit. A journal whose take was saved already (the take ended, and the stop came before
// its journal was removed: a recording of that name holds the journal's song and hits), or that
// holds no hit and no song, is only removed; one whose recording cannot be saved is kept for the
// next start. Main thread (it builds dictionaries).
std::vector<RecoveredRecording> recoverRecordJournals(const std::string& folder);
