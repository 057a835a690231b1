#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "desktop/HostMethods.h"
#include "desktop/MusicLibrary.h"
#include "desktop/MusicPlayer.h"
#include "desktop/PlayerNotices.h"
#include "webhost/SongFiles.h"
#include "webhost/WebMidiDrums.h"

// The browser program's host activity: the static methods the app calls on its host,
// registered under the host activity's class path for the lifetime of this object.
//   - Songs: the bundled demo songs, then the songs the user gave the page (its file picker or a
//     drop), which are kept in the data folder's songs/ folder; they play through the engine's
//     music stream and its decoder, as on the desktop.
//   - The back key closes what is on top (the About box, a message box, a panel); on the bare
//     kit it does nothing, since a browser tab has nothing to quit.
//   - The gift item shows the desktop's About box; the gift count is 0; the advert only logs.
//   - Recordings go out as WAV or MIDI files, and MIDI files come in as recordings.
//   - Web MIDI notes play their pads (midi()).
// The data folder is the program's writable folder; the page keeps it in the browser's storage
// (web/js/host.js mounts it on IndexedDB before main() runs and writes it back after every
// change). The page reaches this object through WebHostBindings.cpp. Main thread only.

namespace engine {
class EngineServices;
}

namespace webhost {

// Which of the play surface's panels shows, for the page's tools beside it.
enum class OpenPanel { none = 0, songs = 1, recordings = 2, settings = 3 };

class WebHost {
  public:
    // Where the page mounts the browser's storage; the writable path the program runs with.
    static constexpr const char* kDataFolder = "/drumkit/";
    // Where the page puts a file it hands over, and where an export waits for its download.
    static constexpr const char* kScratchFolder = "/tmp/drumkit-host/";

    // Registers the host methods in `services`' method table; the music plays through its
    // audio engine and the files are kept in its writable folder. `resourceRoot` holds the
    // bundled songs (music/) and the pad sounds a WAV export renders with; exports are written
    // to `scratchFolder` (ending with '/'). `services` must outlive this object.
    WebHost(engine::EngineServices& services, std::string resourceRoot,
            std::string scratchFolder = kScratchFolder);
    // Stops the music and removes the methods it registered.
    ~WebHost();
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    // The host the page talks to: the one made last that still lives, or null.
    static WebHost* current();

    // The folder the user's songs are kept in (the data folder's songs/).
    std::string songsFolder() const;
    // A file the page put at `stagedPath`, picked or dropped by the user as `fileName`: kept in
    // the songs folder when it is a song the player plays (under a free name, unless the same
    // file is there already), and listed from the next "resetMusicData" on (at once by the songs
    // panel when it shows). The staged file is removed either way.
    HostOutcome addSong(const std::string& stagedPath, const std::string& fileName);
    // A MIDI file the page put at `stagedPath` (its name is the recording's): its drum track
    // saved as a recording in the data folder, listed at once by the recordings panel when it
    // shows. The staged file is removed either way.
    HostOutcome importMidi(const std::string& stagedPath);
    // Writes the recording `name` (as the recordings panel lists it) as "wav" (with its song)
    // or "mid" into the scratch folder, for the page to download and then remove.
    HostOutcome exportRecording(const std::string& name, const std::string& format);
    // The recordings the panel lists, newest first.
    std::vector<std::string> recordingNames() const;

    // The page is hidden (another tab, the phone's home screen) or is being closed: what waits
    // in memory is written to the data folder now, so the page's write-back keeps it.
    void pageHidden();
    // The panel on the play surface, if any.
    OpenPanel openPanel() const;

    WebMidiDrums& midi() { return m_midi; }
    // The song list the host methods report, as of the last "resetMusicData".
    const std::vector<desktop::Song>& songs() const { return m_library.songs(); }
    const desktop::MusicPlayer& player() const { return m_player; }

  private:
    void registerMethods();
    // Logs the outcome's message and shows its prompt on the play surface.
    HostOutcome tell(HostOutcome outcome);

    engine::EngineServices& m_services;
    std::string m_resourceRoot;
    std::string m_scratchFolder;
    desktop::HostMethods m_methods;  // removed last, after the player they reach has stopped
    desktop::MusicLibrary m_library;
    desktop::MusicPlayer m_player;
    desktop::PlayerNotices m_notices;
    WebMidiDrums m_midi;
    WebHost* m_previous = nullptr;  // the current host before this one
};

}  // namespace webhost
