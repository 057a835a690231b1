#pragma once

#include <string>

// The files the web host keeps and hands out: a song the user gave the page, copied into the
// songs folder under a name of its own, and the name a recording is downloaded under.

namespace webhost {

// What became of a file the page handed over: `message` is for the log, `prompt` its short
// form for the play surface.
struct HostOutcome {
    bool ok = false;
    std::string message;
    std::string path;  // the file made (a kept song, an export to download); empty on failure
    std::string prompt;
};

// Keeps the file at `stagedPath`, given by the user as `fileName`, in `folder` (ending with '/';
// made when missing) when the music player plays it (desktop::MusicLibrary::probe). It goes
// under `fileName` without any folder part, a leading "." (a hidden file the song list skips)
// made "_"; when that name is taken by another file, under "name (2).ext", "name (3).ext" and
// so on; when the same bytes are there already under one of those names, nothing is copied and
// that file is the outcome's. The copy is written under a hidden name and renamed when whole.
// The staged file stays.
HostOutcome keepSong(const std::string& stagedPath, const std::string& fileName,
                     const std::string& folder);

// The file name a recording `name` downloads under as `extension` ("wav", "mid").
std::string downloadName(const std::string& name, const std::string& extension);

}  // namespace webhost
