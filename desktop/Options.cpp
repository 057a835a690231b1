/*
 * Turns the command line into an Options value or a message about the first problem found, and
 * builds the help text. parseOptions goes through the arguments once, starting from the defaults
 * in Options and overwriting fields as options appear. Rules that involve several options are
 * checked after that loop, so the order in which they were typed does not matter. Nothing is
 * opened or run here; file and folder names are only stored.
 */
#include "desktop/Options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "desktop/Credits.h"
#include "desktop/PadKeyboard.h"

namespace desktop {

namespace {

// Accepts a decimal number only if it fills the whole string up to its end: "12x" fails because
// strtol stops at the "x". On failure `out` keeps its old value.
bool parseInt(const std::string& s, int& out) {
    // strtol would read an empty string as 0 with nothing left over, so it has to be refused here.
    if (s.empty()) return false;
    char* end = nullptr;
    // strtol sets errno when the number overflows but does not clear it on success, so an old
    // error would look like a new one.
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    // long can be wider than int, so the range is checked before the cast. The lower bound leaves
    // out -2147483648, the smallest 32-bit int.
    if (errno != 0 || *end != '\0' || v < -2147483647L || v > 2147483647L) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

// A repeated option overwrites its earlier value, except --music-dir, which adds to a list. The
// first bad argument ends the parse, and the caller then gets the error without any of the options
// read so far.
std::variant<Options, OptionsError> parseOptions(const std::vector<std::string>& args) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the option's value and moves the loop past it. If there is
        // none, or it is empty, it returns false and changes neither `out` nor `i`. A value may
        // start with a dash, since its look is not checked.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size() || args[i + 1].empty()) return false;
            out = args[++i];
            return true;
        };
        // Fresh for each argument, so it stays empty when value() fails. The branches for
        // --midi-channel and --audio count on that to end in their error message.
        std::string v;
        if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a wrong option elsewhere on the line still gives an
            // error in place of the help.
            o.showHelp = true;
        } else if (a == "--version") {
            o.showVersion = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--log-events") {
            o.logEvents = true;
        } else if (a == "--draw-inline") {
            o.drawInline = true;
        } else if (a == "--jack") {
            o.jackAudio = true;
        } else if (a == "--midi-list") {
            o.midiList = true;
        } else if (a == "--midi-in") {
            if (!value(o.midiIn))
                return OptionsError{"--midi-in needs a port name (try --midi-list)"};
        } else if (a == "--midi-channel") {
            int n = 0;
            // A missing value leaves `v` empty, which is not "all" and which parseInt refuses, so
            // it falls through to the error.
            if (value(v) && v == "all") {
                o.midiChannel = -1;
            } else if (!parseInt(v, n) || n < 1 || n > 16) {
                return OptionsError{"--midi-channel needs a channel from 1 to 16, or all"};
            } else {
                // Stored counting from 0: channel 10 becomes 9, and 1 to 16 become 0 to 15. That
                // leaves -1 free to mean all channels.
                o.midiChannel = n - 1;
            }
        } else if (a == "--export") {
            if (!value(o.exportName)) return OptionsError{"--export needs a recording's name"};
        } else if (a == "--midi") {
            if (!value(o.exportMidiPath)) return OptionsError{"--midi needs a file"};
        } else if (a == "--wav") {
            if (!value(o.exportWavPath)) return OptionsError{"--wav needs a file"};
        } else if (a == "--no-song") {
            o.exportSong = false;
        } else if (a == "--force") {
            o.exportReplace = true;
        } else if (a == "--import") {
            if (!value(o.importPath)) return OptionsError{"--import needs a MIDI file"};
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return OptionsError{"--data-dir needs a folder"};
        } else if (a == "--music-dir") {
            if (!value(v)) return OptionsError{"--music-dir needs a folder"};
            // Kept in the order given, which is also the order in which musicScanFolders lists
            // them.
            o.musicDirs.push_back(v);
        } else if (a == "--script") {
            if (!value(o.scriptPath)) return OptionsError{"--script needs a file"};
        } else if (a == "--audio-capture") {
            if (!value(o.audioCapturePath)) return OptionsError{"--audio-capture needs a file"};
        } else if (a == "--size") {
            // For "1280x720" the "x" is at index 4, so the width is read from "1280" and the
            // height from "720". "1280x" and "x720" leave an empty part, which parseInt refuses,
            // and "1280x720x2" fails on the second "x".
            const size_t x = value(v) ? v.find('x') : std::string::npos;
            int w = 0, h = 0;
            // The test for npos must come first: npos + 1 wraps to 0, and the height would be read
            // from the start of the string.
            if (x == std::string::npos || !parseInt(v.substr(0, x), w) ||
                !parseInt(v.substr(x + 1), h) || w < 320 || h < 240 || w > 16384 || h > 16384) {
                return OptionsError{
                    "--size needs WIDTHxHEIGHT in pixels, for example 1280x720 (at least 320x240)"};
            }
            // The kit is laid out for landscape screens; a portrait window would squeeze it.
            if (h > w) {
                return OptionsError{"--size " + v +
                                    " is portrait; the kit needs a landscape window, its width at "
                                    "least its height (for example 1280x720)"};
            }
            o.width = w;
            o.height = h;
        } else if (a == "--audio") {
            // The result can be ignored, because an empty `v` matches none of the names below and
            // ends in the error.
            value(v);
            if (v == "auto") {
                o.audioOutput = AudioOutputChoice::automatic;
            } else if (v == "pipewire") {
                o.audioOutput = AudioOutputChoice::pipewire;
            } else if (v == "sdl") {
                o.audioOutput = AudioOutputChoice::sdl;
            } else {
                return OptionsError{"--audio needs auto, pipewire or sdl"};
            }
        } else if (a == "--audio-buffer") {
            int n = 0;
            // Both ends are allowed, so 32 and 4096 pass. The checks run from left to right, so
            // `n` is compared only after it has been parsed.
            if (!value(v) || !parseInt(v, n) || n < 32 || n > 4096) {
                return OptionsError{"--audio-buffer needs a number of frames from 32 to 4096"};
            }
            o.audioBufferFrames = n;
        } else if (a == "--run-seconds") {
            // Stays null when there is no value, and the first test below catches that before
            // `*end` is read.
            char* end = nullptr;
            const double s = value(v) ? std::strtod(v.c_str(), &end) : -1;
            // "5s" fails because strtod stops at the "s", and "abc" because it does not get past
            // the start. strtod also reads "inf" and "nan", which isfinite turns away. The upper
            // limit of 86400 seconds is one day, and 0 itself is refused.
            if (!end || *end != '\0' || !std::isfinite(s) || s <= 0 || s > 86400) {
                return OptionsError{"--run-seconds needs a number of seconds above 0"};
            }
            o.runSeconds = s;
        } else {
            return OptionsError{"unknown option '" + a + "' (try --help)"};
        }
    }
    // One target is enough, and --midi and --wav may be given together. As this runs after the
    // loop, "--wav a.wav --export Take" is as good as the other order.
    const bool exportTarget = !o.exportMidiPath.empty() || !o.exportWavPath.empty();
    if (!o.exportName.empty() && !exportTarget) {
        return OptionsError{"--export needs --midi FILE or --wav FILE"};
    }
    // The reverse case: a target file without a recording to write into it is an error too, so it
    // is not silently ignored.
    if (o.exportName.empty() && exportTarget)
        return OptionsError{"--midi and --wav go with --export NAME"};
    if (o.exportName.empty() && o.exportReplace) return OptionsError{"--force goes with --export"};
    // Compares with the default value, so "--jack --audio auto" is accepted just like --jack
    // alone; only pipewire or sdl clash with it.
    if (o.jackAudio && o.audioOutput != AudioOutputChoice::automatic) {
        return OptionsError{"--jack and --audio name two sound outputs; give one"};
    }
    // Reached only with a complete export, since the checks above have already turned away a
    // half-given one.
    if (!o.exportName.empty() && !o.importPath.empty()) {
        return OptionsError{"--export and --import cannot run together"};
    }
    return o;
}

// The limits and defaults in this text are typed in by hand, not read from the code. A change to
// the --audio-buffer range, for example, has to be made here, in the check in parseOptions and in
// its error message.
std::string helpText() {
    std::string text =
        "Usage: drumkit [options]\n"
        "\n"
        "A drum kit: ten drum and cymbal pads, played with the mouse, a touch screen or the "
        "keyboard.\n"
        "\n"
        "Options:\n"
        "  --data-dir DIR       keep recordings and settings in DIR\n"
        "                       (default: $XDG_DATA_HOME/drumkit or ~/.local/share/drumkit)\n"
        "  --music-dir DIR      list the songs in DIR for play-along (repeatable;\n"
        "                       default: your music folder, $XDG_MUSIC_DIR or ~/Music)\n"
        "  --size WxH           window size in pixels (default 1280x720)\n"
        "  --fullscreen         open full screen\n"
        "  --audio auto|pipewire|sdl\n"
        "                       where the sound goes: auto (the default) plays through\n"
        "                       PipeWire when it is the sound server, else through SDL's\n"
        "                       sound device (as SDL_AUDIODRIVER picks)\n"
        "  --audio-buffer N     audio buffer in frames, 32 to 4096 (default 128); on PipeWire\n"
        "                       the quantum asked for\n"
        "  --headless           run without a window, in virtual time\n"
        "  --script FILE        run the commands in FILE (see the README), then quit\n"
        "  --audio-capture FILE write everything the headless mixer plays to a WAV file\n"
        "  --run-seconds S      headless without a script: run S seconds of app time (default 5)\n"
        "  --log-events         log every touch phase (design points) and each sound it starts\n"
        "                       (in a window with the monotonic clock's time of handling),\n"
        "                       and each panel and the quit question as they come and go\n"
        "  --draw-inline        in a window, draw every frame and wait for it before handling\n"
        "                       input again (to measure against; the default draws only\n"
        "                       changed frames, on a thread of their own)\n"
        "  --midi-in NAME       play the pads from the MIDI input port whose name contains NAME\n"
        "                       (ALSA sequencer or JACK; by default no port is opened)\n"
        "  --midi-channel N     the MIDI channel of the drums, 1 to 16 or all (default 10)\n"
        "  --midi-list          list the MIDI input ports and the drum note of each pad\n"
        "  --jack               play through a running JACK server (its period is the buffer)\n"
        "  --export NAME --midi FILE\n"
        "                       write the recording NAME as a Standard MIDI File\n"
        "  --export NAME --wav FILE [--no-song]\n"
        "                       render the recording NAME into a WAV file (48 kHz, 24-bit),\n"
        "                       with its song unless --no-song\n"
        "  --force              let --export replace an existing file (only a regular file\n"
        "                       is ever replaced)\n"
        "  --import FILE.mid    make the drum track of a MIDI file a recording, named after it\n"
        "  --version            print the version\n"
        "  --help               print this help\n"
        "\n"
        "Keys (they mirror the pads on screen):\n";
    // The pad keys come from the keyboard module, so this part follows the layout without an edit
    // here. The fixed lines after it cover the keys that are not pads.
    text += keyboardLayoutText();
    text += "  Escape, Backspace, Return: back\n";
    text +=
        "  F1 or h: show or hide each pad's key on the pad (shown for the first seconds of\n"
        "           the first run)\n";
    text += "\nCredits:\n";
    text += creditsText();
    return text;
}

}  // namespace desktop
