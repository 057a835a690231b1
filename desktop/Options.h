#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

// The program's command line.

namespace desktop {

// Where the sound goes without --jack: PipeWire's own stream when the user's sound server is
// PipeWire, else SDL's sound device (automatic); or the one named.
enum class AudioOutputChoice { automatic, pipewire, sdl };

struct Options {
    std::string dataDir;                 // --data-dir; empty: the default writable folder
    std::vector<std::string> musicDirs;  // --music-dir, repeatable
    int width = 1280;                    // --size WxH
    int height = 720;
    bool fullscreen = false;       // --fullscreen
    int audioBufferFrames = 128;   // --audio-buffer N (32 to 4096)
    bool headless = false;         // --headless
    std::string scriptPath;        // --script FILE
    std::string audioCapturePath;  // --audio-capture FILE
    double runSeconds = 5.0;       // --run-seconds S: headless run without a script
    bool logEvents = false;        // --log-events: touches and started sounds on stderr
    bool drawInline = false;       // --draw-inline: every frame drawn, the input thread waiting
    std::string midiIn;            // --midi-in NAME: play from the MIDI port with NAME in its name
    int midiChannel = 9;           // --midi-channel N (1 to 16, stored from 0) or all (-1)
    bool midiList = false;         // --midi-list
    bool jackAudio = false;        // --jack: sound through a running JACK server
    AudioOutputChoice audioOutput = AudioOutputChoice::automatic;  // --audio auto|pipewire|sdl
    std::string exportName;      // --export NAME: a recording of the library, written out
    std::string exportMidiPath;  // --midi FILE (with --export)
    std::string exportWavPath;   // --wav FILE (with --export)
    bool exportSong = true;      // false with --no-song
    bool exportReplace = false;  // --force: an export may replace a regular file
    std::string importPath;      // --import FILE.mid
    bool showVersion = false;    // --version
    bool showHelp = false;       // --help
};

struct OptionsError {
    std::string message;
};

// Parses argv; a clear message for the first bad option.
std::variant<Options, OptionsError> parseOptions(const std::vector<std::string>& args);

// The --help text, with the keyboard layout.
std::string helpText();

}  // namespace desktop
