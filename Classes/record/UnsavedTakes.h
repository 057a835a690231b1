#pragma once

#include <string>

#include "record/RecordJournalRecovery.h"

// The place a take goes when its data folder cannot take it (read-only, full, or its parent
// gone): a private folder of its own, made exclusively with mode 0700 under
// $XDG_STATE_HOME/drumkit/unsaved/ (else ~/.local/state/drumkit/unsaved/), or, when that cannot
// be made, under $TMPDIR (else /tmp). It holds a note of the data folder it belongs to, so the
// next start on that data folder finds it and brings its takes home. Main thread.

// A folder for the unsaved takes of `dataFolder` (ending with '/'): the one made earlier in this
// run, else a new one; its path ending with '/', or empty when none can be made.
std::string unsavedTakeFolder(const std::string& dataFolder);

// Whether `folder` (with or without its final '/') is one unsavedTakeFolder makes.
bool isUnsavedTakeFolder(const std::string& folder);

// Removes the folder unsavedTakeFolder made for `dataFolder` in this run when it keeps nothing.
void releaseUnsavedTakeFolder(const std::string& dataFolder);

// Brings the takes kept for `dataFolder` back into it: their journals made recordings first,
// then every recording moved into the data folder (under a free name); a folder emptied so is
// removed. What cannot be moved stays where it is for the next start.
JournalRecovery recoverUnsavedTakes(const std::string& dataFolder);
