// The program's start hook: reads the command line and runs the drum kit.

#include <unistd.h>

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
#include "engine/runtime/backends/SoftwareRasterThreads.h"

namespace {

// After SIGINT or SIGTERM the program has this long to end by itself (ending the take, saving
// what it holds); then, or at a second signal, it ends at once. The take's journal keeps its hits
// even then.
constexpr unsigned kQuitGraceSeconds = 15;

void onSignal(int) {
    desktop::DesktopApp::requestQuit();
    struct sigaction now {};
    now.sa_handler = SIG_DFL;
    sigemptyset(&now.sa_mask);
    ::sigaction(SIGINT, &now, nullptr);
    ::sigaction(SIGTERM, &now, nullptr);
    ::sigaction(SIGALRM, &now, nullptr);
    ::alarm(kQuitGraceSeconds);
}

void quitOnSignals() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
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
    // Before any thread starts: it is set in the environment, read when GL starts.
    engine::preferFewSoftwareRasterThreads();
    desktop::DesktopApp app(options);
    // From here on a signal is a request to quit, which the app sees from its first frame.
    quitOnSignals();
    return app.run();
}
