// The program's start hook: reads the command line and runs the drum kit.

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "desktop/DesktopApp.h"
#include "desktop/Options.h"
#include "desktop/RecordTransfer.h"
#include "desktop/midi/DrumNoteMap.h"
#include "desktop/midi/MidiInput.h"
#include "engine/base/Ref.h"
#include "engine/io/FileUtils.h"

namespace {
void onSignal(int) {
    desktop::DesktopApp::requestQuit();
}
}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = desktop::parseOptions(args);
    if (auto* error = std::get_if<desktop::OptionsError>(&parsed)) {
        std::fprintf(stderr, "drumkit: %s\n", error->message.c_str());
        return 2;
    }
    const desktop::Options& options = std::get<desktop::Options>(parsed);
    if (options.showHelp) {
        std::fputs(desktop::helpText().c_str(), stdout);
        return 0;
    }
    if (options.showVersion) {
        std::printf("drumkit %s\n", DRUMKIT_VERSION);
        return 0;
    }
    if (options.midiList) {
        const auto ports = desktop::midi::listMidiInputs();
        std::printf("MIDI input ports:\n");
        if (ports.empty()) std::printf("  (none)\n");
        for (const auto& port : ports)
            std::printf("  %s  %s\n", port.api.c_str(), port.name.c_str());
        std::printf("\nDrum notes (General MIDI) of the pads:\n%s",
                    desktop::midi::drumNoteTableText().c_str());
        return 0;
    }
    if (!options.exportName.empty() || !options.importPath.empty()) {
        std::string folder =
            options.dataDir.empty() ? engine::FileUtils::defaultWritablePath() : options.dataDir;
        if (folder.back() != '/') folder += '/';
        desktop::TransferOutcome outcome;
        if (!options.importPath.empty()) {
            outcome = desktop::importMidiRecording(folder, options.importPath);
        } else if (!options.exportMidiPath.empty()) {
            outcome = desktop::exportRecordingToMidi(folder, options.exportName,
                                                     options.exportMidiPath, options.exportReplace);
        }
        if (outcome.exitCode == 0 && !options.exportWavPath.empty()) {
            outcome =
                desktop::exportRecordingToWav(folder, options.exportName, options.exportWavPath,
                                              options.exportSong, options.exportReplace);
        }
        // No frame runs here to release what the recordings handed to the autorelease pool.
        engine::AutoreleasePool::drain();
        std::fprintf(outcome.exitCode == 0 ? stdout : stderr, "drumkit: %s\n",
                     outcome.message.c_str());
        return outcome.exitCode;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    desktop::DesktopApp app(options);
    return app.run();
}
