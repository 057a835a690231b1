// The web program's start hook. In a browser tab the page starts it without arguments: the kit
// runs on the page's canvas between the browser's frames, with its pictures and sounds at
// /resources, its fonts at /fonts and its files in the data folder the page keeps in the
// browser's storage. Under node it takes the desktop program's command line for the headless
// script mode (--headless --script FILE ...), plus where its assets are:
//   --resources DIR   the generated pictures and sounds (default: the native build's)
//   --fonts DIR       the bundled fonts (default: this build's)

#include <cstdio>
#include <string>
#include <vector>

#include "desktop/Options.h"
#include "desktop/Script.h"
#include "engine/base/Ref.h"
#include "webhost/WebApp.h"

namespace {

// Takes "--name VALUE" out of the arguments into `value`; false when the value is missing.
bool takeOption(std::vector<std::string>& args, const std::string& name, std::string& value) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != name) continue;
        if (i + 1 >= args.size()) return false;
        value = args[i + 1];
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        return true;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    webhost::WebPaths paths{DRUMKIT_WEB_RESOURCES, DRUMKIT_WEB_FONTS, DRUMKIT_WEB_DATA};
    if (!takeOption(args, "--resources", paths.resources) ||
        !takeOption(args, "--fonts", paths.fonts)) {
        std::fprintf(stderr, "drumkit: --resources and --fonts need a folder\n");
        return 2;
    }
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
    if (!options.headless) {
        // The page's program: it lives for as long as the page does, between its frames.
        auto* app = new webhost::WebApp(options, paths);
        if (!app->start()) return 1;
        app->runInBrowser();
        return 0;
    }
    // A script is checked whole before anything starts.
    std::vector<desktop::ScriptCommand> script;
    if (!options.scriptPath.empty()) {
        auto loaded = desktop::loadScript(options.scriptPath);
        if (auto* bad = std::get_if<desktop::ScriptError>(&loaded)) {
            std::fprintf(stderr, "drumkit: %s:%d: %s\n", options.scriptPath.c_str(), bad->line,
                         bad->message.c_str());
            return 2;
        }
        script = std::move(std::get<std::vector<desktop::ScriptCommand>>(loaded));
    }
    int code = 1;
    {
        webhost::WebApp app(options, paths);
        if (app.start()) code = app.runHeadless(script);
    }
    engine::AutoreleasePool::drain();
    return code;
}
