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

struct JournalRecovery {
    std::vector<RecoveredRecording> recovered;
    // Journals of which nothing could be read, moved aside under these paths (no longer hidden,
    // never taken for a journal again) for the user to look at.
    std::vector<std::string> movedAside;
};

// Turns each journal in `folder` (ending with '/') that no running take holds into a recording
// and removes the journal: the recording takes the name the take had (or, when another
// recording has it, the next free one: see freeRecordName), its hits in order, and ends at its
// last hit. A damaged journal gives what can still be read of it (salvageRecordJournal), under
// the name its file gives when its own was lost.
// Before a recording is saved its name is noted in the journal, so a journal whose take was
// saved already (the take ended, or an earlier start saved it, and the stop came before the
// journal was removed: a recording of a noted name holds the journal's song and hits) is only
// removed, as is one that holds no hit and no song. One whose recording cannot be saved is kept
// for the next start; one of which nothing can be read is moved aside as "<name>.damaged".
// Only regular files are opened, without blocking; every step ends in time bounded by the
// folder's size. Main thread (it builds dictionaries).
JournalRecovery recoverRecordJournals(const std::string& folder);
