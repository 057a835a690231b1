#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where the desktop host looks for songs. Main thread only (reads the environment).

namespace desktop {

// The XDG_MUSIC_DIR entry of a user-dirs.dirs text, with a leading $HOME replaced by `home`;
// nullopt when there is no such line, its value is neither under $HOME nor absolute, or it
// names the home folder itself (how that file marks a folder as unset).
std::optional<std::string> musicDirFromUserDirs(std::string_view fileText, std::string_view home);

// The user's music folder: $XDG_MUSIC_DIR when set, else the XDG_MUSIC_DIR line of
// $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config/user-dirs.dirs), else ~/Music; empty when
// neither is set and there is no home folder.
std::string userMusicFolder();

// The folders a song scan walks, in order: the bundled demo songs (when given), then each
// --music-dir folder, or the user's music folder when no --music-dir was given.
std::vector<std::string> musicScanFolders(const std::string& demoSongsFolder,
                                          const std::vector<std::string>& musicDirs);

}  // namespace desktop
