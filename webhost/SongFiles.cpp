/*
 * Copies a song the user picked into the songs folder, and makes file names for downloads.
 * keepSong first has the player's library probe the staged file, then walks the candidate names
 * until one is free or already holds the same bytes. The copy goes into a hidden part file that is
 * renamed last, so a failure part way leaves no half song under the final name.
 */
#include "webhost/SongFiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "desktop/MusicLibrary.h"

namespace fs = std::filesystem;

namespace webhost {

namespace {

// The name a picked file goes under: no folder part, not hidden, never empty.
std::string keptName(const std::string& fileName) {
    std::string name = fs::path(fileName).filename().string();
    if (name.empty() || name == "." || name == "..") return "song";
    if (name.front() == '.') name.front() = '_';
    return name;
}

bool sameBytes(const fs::path& a, const fs::path& b) {
    std::error_code sizeA, sizeB;
    // file_size returns the same value for every failure, so without the two codes a pair of
    // unreadable files would pass as equal in size.
    if (fs::file_size(a, sizeA) != fs::file_size(b, sizeB) || sizeA || sizeB) return false;
    std::ifstream inA(a, std::ios::binary), inB(b, std::ios::binary);
    if (!inA || !inB) return false;
    return std::equal(std::istreambuf_iterator<char>(inA), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(inB), std::istreambuf_iterator<char>());
}

}  // namespace

HostOutcome keepSong(const std::string& stagedPath, const std::string& fileName,
                     const std::string& folder) {
    const std::string name = keptName(fileName);
    std::error_code error;
    if (!fs::is_regular_file(stagedPath, error) || !desktop::MusicLibrary::probe(stagedPath)) {
        return {false, "\"" + name + "\" is not a song the player can play", {}, "Not a song"};
    }
    fs::create_directories(folder, error);
    const fs::path wanted = fs::path(folder) / name;
    const std::string stem = wanted.stem().string();
    const std::string extension = wanted.extension().string();
    fs::path target = wanted;
    // symlink_status looks at the link itself, so a dangling link counts as a taken name;
    // sameBytes fails on it and the next number is tried.
    for (int n = 2; fs::exists(fs::symlink_status(target, error)); ++n) {
        if (sameBytes(stagedPath, target)) {
            return {true, "\"" + target.filename().string() + "\" is among the songs already",
                    target.string(), "Song already there"};
        }
        // Built from the wanted stem each time, so "beat (2).mp3" is followed by "beat (3).mp3",
        // not "beat (2) (3).mp3".
        std::string numbered = stem;
        numbered.append(" (").append(std::to_string(n)).append(")").append(extension);
        target = fs::path(folder) / numbered;
    }
    std::string partName = target.filename().string();
    partName.insert(0, 1, '.');
    partName.append(".part");
    const fs::path part = fs::path(folder) / partName;
    // A folder that could not be made above shows up here as a failed copy.
    fs::copy_file(stagedPath, part, fs::copy_options::overwrite_existing, error);
    if (!error) fs::rename(part, target, error);
    if (error) {
        std::error_code ignored;
        fs::remove(part, ignored);
        return {
            false, "\"" + name + "\" could not be kept: " + error.message(), {}, "Song not kept"};
    }
    return {true, "added \"" + target.filename().string() + "\" to the songs", target.string(),
            "Song added"};
}

std::string downloadName(const std::string& name, const std::string& extension) {
    std::string file = name.empty() ? "recording" : name;
    // With "wav", "a/b" becomes "a_b.wav" and an empty name "recording.wav".
    std::replace(file.begin(), file.end(), '/', '_');
    std::replace(file.begin(), file.end(), '\\', '_');
    return file + "." + extension;
}

}  // namespace webhost
