#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

// The real program run from a shell in a folder, headless drivers set.
struct RunResult {
    int exitCode;
    std::string output;
};

// Runs the program with `args` after the shell line `before` (a folder change, limits, traps);
// its exit code (-1 when it did not exit) and everything it printed on stdout and stderr.
inline RunResult runDrumkitAfter(const std::string& before, const std::string& args) {
    const std::string command = before + " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                                DRUMKIT_EXECUTABLE + "' " + args + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// Runs the program with `args` in `cwd`.
inline RunResult runDrumkit(const std::string& args, const std::filesystem::path& cwd) {
    return runDrumkitAfter("cd '" + cwd.string() + "' &&", args);
}
