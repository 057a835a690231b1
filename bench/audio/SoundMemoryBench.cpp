// The kit's sounds as the engine holds them: how many files a start-up decodes before a touch
// is enabled, how much memory their decoded samples take, and how long decoding them takes
// (one thread, and on eight as the start-up does), beside another build's sound folder (the
// baseline, decoded the same way in the same run). A folder with the sound table (kit.txt)
// decodes the first take of each pad's firm layer at start-up and the rest after; a folder
// without one decodes every file at start-up.
//
//   bench_sound_memory SOUNDS_DIR [--baseline OTHER_SOUNDS_DIR] [--rounds N]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "KitSounds.h"
#include "engine/audio/SoundLoader.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Folder {
    std::vector<std::string> atStartUp;  // decoded before touch is enabled
    std::vector<std::string> later;
};

Folder filesOf(const std::string& dir) {
    Folder folder;
    std::ifstream table(dir + "/kit.txt");
    if (table) {
        std::stringstream text;
        text << table.rdbuf();
        KitSoundTable kit;
        std::string error;
        if (kit.parse(text.str(), error)) {
            folder.atStartUp = kit.firstTouchFiles();
            folder.later = kit.laterFiles();
            return folder;
        }
        std::fprintf(stderr, "bench_sound_memory: %s/kit.txt: %s\n", dir.c_str(), error.c_str());
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() == ".ogg") folder.atStartUp.push_back(entry.path().filename());
    }
    std::sort(folder.atStartUp.begin(), folder.atStartUp.end());
    return folder;
}

struct Figures {
    double megabytes = 0;
    double oneThreadMs = 0;
    double eightThreadsMs = 0;
};

Figures decode(const std::string& dir, const std::vector<std::string>& files) {
    Figures f;
    auto start = Clock::now();
    for (const std::string& file : files) {
        const auto sound = engine::loadSound(dir + "/" + file, 48000);
        if (sound) f.megabytes += double(sound->frameCount() * sound->channelCount()) * 4 / 1e6;
    }
    f.oneThreadMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    start = Clock::now();
    std::atomic<size_t> next{0};
    std::vector<std::future<void>> workers;
    for (int w = 0; w < 8; ++w) {
        workers.push_back(std::async(std::launch::async, [&] {
            for (size_t i = next++; i < files.size(); i = next++)
                engine::loadSound(dir + "/" + files[i], 48000);
        }));
    }
    for (auto& w : workers) w.get();
    f.eightThreadsMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return f;
}

void report(const char* name, const std::string& dir, int rounds) {
    const Folder folder = filesOf(dir);
    Figures first, rest;
    for (int r = 0; r < rounds; ++r) {
        const Figures a = decode(dir, folder.atStartUp), b = decode(dir, folder.later);
        if (r == 0 || a.eightThreadsMs < first.eightThreadsMs) first = a;
        if (r == 0 || b.eightThreadsMs < rest.eightThreadsMs) rest = b;
    }
    std::printf(
        "%-10s start-up: %3zu files %7.1f MB decoded, %7.1f ms on 1 thread, %6.1f ms on 8\n", name,
        folder.atStartUp.size(), first.megabytes, first.oneThreadMs, first.eightThreadsMs);
    std::printf(
        "%-10s after:    %3zu files %7.1f MB decoded, %7.1f ms on 1 thread, %6.1f ms on 8\n", "",
        folder.later.size(), rest.megabytes, rest.oneThreadMs, rest.eightThreadsMs);
    std::printf("%-10s total:    %3zu files %7.1f MB of decoded samples\n", "",
                folder.atStartUp.size() + folder.later.size(), first.megabytes + rest.megabytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(
            stderr,
            "usage: bench_sound_memory SOUNDS_DIR [--baseline OTHER_SOUNDS_DIR] [--rounds N]\n");
        return 2;
    }
    std::string baseline;
    int rounds = 3;
    for (int i = 2; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--baseline"))
            baseline = argv[++i];
        else if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::max(1, std::atoi(argv[++i]));
    }
    std::printf("decoded pad sounds (48 kHz float, as the engine holds them); best of %d rounds\n",
                rounds);
    report("this", argv[1], rounds);
    if (!baseline.empty()) report("baseline", baseline, rounds);
    return 0;
}
