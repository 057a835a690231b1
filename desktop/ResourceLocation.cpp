/*
 * Locates the program's assets by building an ordered list of candidate folders and taking the
 * first that has a `picture` folder inside. The list depends on the environment and on the
 * executable path the caller passes in, which currentExecutablePath can supply.
 */
#include "desktop/ResourceLocation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#ifndef DRUMKIT_RELATIVE_RESOURCES
#define DRUMKIT_RELATIVE_RESOURCES "../share/drumkit/resources"
#endif

namespace desktop {

namespace {

bool isDirectory(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string parentFolder(const std::string& path) {
    // A bare name gives ".", and "/drumkit" gives "/" rather than an empty string.
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::vector<std::string> resourceCandidates(const std::string& executablePath) {
    std::vector<std::string> folders;
    // An empty variable counts as unset. A set one only goes first: if it holds no pictures, the
    // search moves on.
    if (const char* env = std::getenv("DRUMKIT_RESOURCES"); env && *env) folders.emplace_back(env);
    if (!executablePath.empty()) {
        const std::string bin = parentFolder(executablePath);
        folders.push_back(bin + "/" + DRUMKIT_RELATIVE_RESOURCES);
        folders.push_back(bin + "/resources");
    }
    return folders;
}

std::string findResourceRoot(const std::string& executablePath) {
    for (const std::string& folder : resourceCandidates(executablePath)) {
        if (isDirectory(folder + "/picture")) return folder;
    }
    return {};
}

std::string currentExecutablePath() {
    std::string path(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0) return {};
    // readlink adds no terminating null, so its return value sets the length.
    path.resize(static_cast<size_t>(n));
    return path;
}

}  // namespace desktop
