// Property lists: speed and memory.
//
// Warm speed: reading and writing a recording-shaped property list of 40,000 numbered entries
// (about an hour of drumming), beside the bare parses of the same bytes by pugixml (into its
// DOM) and by expat with no handlers (the parser our reader is built on: its own share of a
// read). The runs are interleaved (baseline, ours, baseline, ours, ...) after warm-up runs, and
// freed memory stays with the allocator, so every run is warm: the page faults per run are
// printed to show it.
//
// Cold speed: the same file read by fresh child processes, ours and pugixml's in turn, several
// times; the medians and their ratio. Goal: a cold read no slower than 1.2 x the hand-written
// reader's, which read cold at 0.53 to 0.62 x pugixml's bare parse: at most 0.74 x pugixml.
//
// Memory: each hostile shape of file (many empty elements, deep nesting, long texts, many keys,
// a file far too large) is read by a fresh child process, which reports the peak resident
// memory the read added and how long it took; beside it the same for pugixml's bare parse, and
// the same for a real recording. The stated bound is checked for every shape.

#include <expat.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/String.h"
#include "engine/io/PlistReader.h"
#include "engine/io/PlistWriter.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kEntries = 40000;
constexpr int kWarmup = 5;
constexpr int kRuns = 31;
constexpr int kColdRuns = 9;
constexpr double kColdGoal = 1.2 * 0.62;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string recordingXml(int entries) {
    auto recording = engine::makeRef<engine::Dictionary>();
    auto song = engine::makeRef<engine::Dictionary>();
    song->setValue("beginTime", "12.300000");
    song->setValue("URL", "/home/player/Music/Play along.ogg");
    song->setValue("volume", "0.800000");
    recording->setObject("bgMusic", song);
    char text[32];
    for (int i = 1; i <= entries; ++i) {
        auto hit = engine::makeRef<engine::Dictionary>();
        std::snprintf(text, sizeof text, "%d", (i * 7) % 10);
        hit->setValue("drumTag", text);
        // Gaps at microsecond resolution, as a player's timing gives them: nearly all distinct.
        std::snprintf(text, sizeof text, "%f", 0.05 + ((i * 7919) % 400000) * 1e-6);
        hit->setValue("time", text);
        std::snprintf(text, sizeof text, "%f", 0.5 + (i % 5) * 0.1);
        hit->setValue("volume", text);
        recording->setObject(std::to_string(i), hit);
    }
    auto end = engine::makeRef<engine::Dictionary>();
    end->setValue("time", "1.500000");
    recording->setObject(std::to_string(entries + 1), end);
    return engine::PlistWriter::toXml(*recording);
}

long minorFaults() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

struct Series {
    const char* name;
    std::function<void()> work;   // timed
    std::function<void()> reset;  // untimed, after each run
    std::vector<double> ms = {};
    long faults = 0;

    double median() const {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
    double best() const { return *std::min_element(ms.begin(), ms.end()); }
};

// Runs every series once per round, in turn, for warm-up rounds and then measured rounds.
void interleave(std::vector<Series*> series) {
    for (int round = 0; round < kWarmup + kRuns; ++round) {
        for (Series* s : series) {
            const long faults = minorFaults();
            const auto start = Clock::now();
            s->work();
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            const long faulted = minorFaults() - faults;
            if (s->reset) s->reset();
            if (round < kWarmup) continue;
            s->ms.push_back(ms);
            s->faults += faulted;
        }
    }
}

// --- memory of one read, in a child process ----------------------------------------------

long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(in, line)) {
        if (line.compare(0, length, field) == 0) return std::atol(line.c_str() + length + 1);
    }
    return -1;
}

// Child: reads `path` with `how` ("ours" or "pugixml") and prints "<peak extra kB> <ms> <ok>".
int childRead(const std::string& how, const std::string& path) {
    const long before = statusKb("VmRSS");
    const auto start = Clock::now();
    bool ok = false;
    if (how == "ours") {
        auto root = engine::makeRef<engine::Dictionary>();
        ok = engine::PlistReader::readFile(path, *root) == engine::PlistReadResult::ok;
    } else {
        pugi::xml_document document;
        ok = static_cast<bool>(document.load_file(path.c_str()));
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("%ld %.3f %d\n", statusKb("VmHWM") - before, ms, ok ? 1 : 0);
    return 0;
}

struct Peak {
    double extraMb = 0;
    double ms = 0;
    bool ok = false;
};

Peak readInChild(const std::string& self, const std::string& how, const std::string& path) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::string flag = "--read";
    char* argv[] = {const_cast<char*>(self.c_str()), flag.data(), const_cast<char*>(how.c_str()),
                    const_cast<char*>(path.c_str()), nullptr};
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    std::string output;
    char buffer[256];
    ssize_t got;
    while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) output.append(buffer, got);
    ::close(pipeEnds[0]);
    if (spawned != 0) return {};
    int status = 0;
    ::waitpid(child, &status, 0);
    Peak peak;
    long kb = 0;
    int ok = 0;
    std::istringstream in(output);
    if (in >> kb >> peak.ms >> ok) {
        peak.extraMb = kb / 1024.0;
        peak.ok = ok != 0;
    } else {
        peak.ms = -1;  // the child died
    }
    return peak;
}

struct Shape {
    const char* name;
    std::function<std::string()> make;
};

std::string header() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
}

constexpr size_t kShapeBytes = size_t{32} * 1024 * 1024;

std::string repeated(const std::string& open, const std::string& unit, const std::string& close,
                     size_t bytes = kShapeBytes) {
    std::string xml = header() + open;
    xml.reserve(bytes + 256);
    while (xml.size() + unit.size() + close.size() < bytes) xml += unit;
    return xml + close + "\n</plist>\n";
}

std::string manyKeys() {
    std::string xml = header() + "<dict>";
    xml.reserve(kShapeBytes + 256);
    char key[48];
    for (int i = 0; xml.size() < kShapeBytes - 64; ++i) {
        std::snprintf(key, sizeof key, "<key>k%d</key><string/>", i);
        xml += key;
    }
    return xml + "</dict></plist>\n";
}

std::string deepNesting() {
    // 511 levels under the root, over and over.
    std::string unit = "<key>k</key>";
    for (int i = 0; i < engine::PlistReader::kMaxDepth - 1; ++i) unit += "<array>";
    for (int i = 0; i < engine::PlistReader::kMaxDepth - 1; ++i) unit += "</array>";
    std::string xml = header() + "<dict>";
    for (int i = 0; xml.size() + unit.size() < kShapeBytes; ++i) {
        xml += "<key>" + std::to_string(i) + "</key>";
        xml += unit.substr(12);
    }
    return xml + "</dict></plist>\n";
}

std::string tooDeep() {
    std::string xml = header() + "<dict><key>k</key>";
    while (xml.size() < kShapeBytes / 2) xml += "<array>";
    return xml;
}

int runBenchmarks(const std::string& self) {
    // Freed memory stays with the allocator, so no run pays for mapping it again.
    ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
    ::mallopt(M_MMAP_THRESHOLD, 1 << 30);

    const std::string bytes = recordingXml(kEntries);
    std::printf(
        "recording: %d entries, %.2f MB of XML; %d warm-up rounds, then %d rounds "
        "interleaved, median and best\n\n",
        kEntries, bytes.size() / 1e6, kWarmup, kRuns);

    const std::string folder =
        (std::filesystem::temp_directory_path() / ("bench-plist-" + std::to_string(getpid())))
            .string();
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/recording.plist";
    {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }

    bool readOk = true;
    bool writeOk = true;
    auto dom = std::make_unique<pugi::xml_document>();
    auto target = engine::makeRef<engine::Dictionary>();
    auto recording = engine::makeRef<engine::Dictionary>();
    engine::PlistReader::parse(bytes, *recording);
    std::string written;

    Series pugiBare{
        "pugixml load_buffer into its DOM",
        [&] { readOk &= static_cast<bool>(dom->load_buffer(bytes.data(), bytes.size())); },
        [&] { dom = std::make_unique<pugi::xml_document>(); }};
    Series expatBare{"expat, no handlers, in 256 kB pieces",
                     [&] {
                         XML_Parser parser = XML_ParserCreate("UTF-8");
                         constexpr size_t kPiece = 256 * 1024;
                         for (size_t at = 0; at < bytes.size(); at += kPiece) {
                             const size_t size = std::min(kPiece, bytes.size() - at);
                             readOk &= XML_Parse(parser, bytes.data() + at, static_cast<int>(size),
                                                 at + size == bytes.size()) == XML_STATUS_OK;
                         }
                         XML_ParserFree(parser);
                     },
                     {}};
    Series ourRead{"read bytes into Dictionary",
                   [&] {
                       readOk &= engine::PlistReader::parse(bytes, *target) ==
                                 engine::PlistReadResult::ok;
                   },
                   [&] { target->removeAllObjects(); }};
    Series ourReadFile{"read file into Dictionary",
                       [&] {
                           readOk &= engine::PlistReader::readFile(path, *target) ==
                                     engine::PlistReadResult::ok;
                       },
                       [&] { target->removeAllObjects(); }};
    Series ourWrite{"write Dictionary to XML text",
                    [&] { written = engine::PlistWriter::toXml(*recording); },
                    {}};
    Series ourSave{"save to file (atomic, with fsync)",
                   [&] { writeOk &= engine::PlistWriter::writeFile(*recording, path); },
                   {}};
    // The allocator's state after one library's frees slows the next one's allocations, so only
    // like with like shares a pass: the reads, then the writes, then the other library.
    interleave({&pugiBare, &expatBare, &ourRead, &ourReadFile});
    interleave({&ourWrite, &ourSave});

    engine::PlistReader::parse(bytes, *target);
    const bool sameContent = target->count() == static_cast<size_t>(kEntries + 2) &&
                             engine::PlistWriter::toXml(*target) == bytes && written == bytes;

    const double bare = pugiBare.median();
    auto row = [&](const Series& s, bool ratio) {
        std::printf("  %-40s %8.2f ms  (best %7.2f)  %7.1f faults/run", s.name, s.median(),
                    s.best(), static_cast<double>(s.faults) / kRuns);
        if (ratio) std::printf("  %5.2f x pugixml", s.median() / bare);
        std::printf("\n");
    };
    std::printf("baselines (bare parse of the same bytes):\n");
    row(pugiBare, true);
    row(expatBare, true);
    std::printf("ours:\n");
    row(ourRead, true);
    row(ourReadFile, true);
    row(ourWrite, false);
    row(ourSave, false);
    std::printf("our warm read: %.2f x pugixml's bare parse, %.2f x expat's bare parse\n",
                ourRead.median() / bare, ourRead.median() / expatBare.median());
    std::printf("checks: reads %s, writes %s, content %s\n\n", readOk ? "ok" : "FAILED",
                writeOk ? "ok" : "FAILED", sameContent ? "same" : "DIFFERENT");

    // Cold: fresh processes, in turn.
    std::vector<double> coldOurs;
    std::vector<double> coldPugi;
    for (int run = 0; run < kColdRuns; ++run) {
        const Peak ours = readInChild(self, "ours", path);
        const Peak pugi = readInChild(self, "pugixml", path);
        readOk &= ours.ok && pugi.ok;
        coldOurs.push_back(ours.ms);
        coldPugi.push_back(pugi.ms);
    }
    const double coldRatio = median(coldOurs) / median(coldPugi);
    std::printf(
        "cold read of the recording, a fresh process each, %d runs in turn, median (best):\n"
        "  pugixml load_file into its DOM           %8.2f ms  (best %7.2f)\n"
        "  ours, read file into Dictionary          %8.2f ms  (best %7.2f)  %5.2f x pugixml\n",
        kColdRuns, median(coldPugi), *std::min_element(coldPugi.begin(), coldPugi.end()),
        median(coldOurs), *std::min_element(coldOurs.begin(), coldOurs.end()), coldRatio);
    std::printf(
        "goal: a cold read <= %.2f x pugixml's (1.2 x the hand-written reader's 0.62 x): "
        "%s\n\n",
        kColdGoal, coldRatio <= kColdGoal ? "met" : "NOT met");

    // Memory per shape.
    const std::vector<Shape> shapes = {
        {"real recording, 40,000 hits", [&] { return bytes; }},
        {"real recording, 400,000 hits", [] { return recordingXml(400000); }},
        {"empty strings in an array",
         [] { return repeated("<dict><key>a</key><array>", "<string/>", "</array></dict>"); }},
        {"empty dicts in an array",
         [] { return repeated("<dict><key>a</key><array>", "<dict/>", "</array></dict>"); }},
        {"empty arrays in an array",
         [] { return repeated("<dict><key>a</key><array>", "<array/>", "</array></dict>"); }},
        {"empty keys with empty dicts",
         [] { return repeated("<dict>", "<key/><dict/>", "</dict>"); }},
        {"empty unknown elements <a/>", [] { return repeated("<dict>", "<a/>", "</dict>"); }},
        {"distinct keys, empty strings", [] { return manyKeys(); }},
        {"one key repeated",
         [] { return repeated("<dict>", "<key>a</key><string>b</string>", "</dict>"); }},
        {"511 levels of nesting, repeated", [] { return deepNesting(); }},
        {"unclosed nesting far past the limit", [] { return tooDeep(); }},
        {"one 32 MB text",
         [] {
             return header() + "<dict><key>t</key><string>" + std::string(kShapeBytes, 'x') +
                    "</string></dict></plist>\n";
         }},
        {"1 kB texts in an array",
         [] {
             return repeated("<dict><key>a</key><array>",
                             "<string>" + std::string(1024, 'y') + "</string>", "</array></dict>");
         }},
        {"texts full of entities",
         [] {
             return repeated("<dict><key>a</key><array>", "<string>&amp;&lt;&#x263A;</string>",
                             "</array></dict>");
         }},
        {"comments between every element",
         [] {
             return repeated("<dict><key>a</key><array>", "<!--c--><string/><!--c-->",
                             "</array></dict>");
         }},
    };
    // The bound stated in PlistReader.h: peak memory of a read <= 16 x size + 1 MiB.
    auto bound = [](size_t size) { return 16.0 * size / (1024.0 * 1024.0) + 1.0; };
    std::printf(
        "peak memory added by one read of the file (fresh process each, the file's bytes "
        "included; bound: 16 x size + 1 MiB):\n");
    std::printf("  %-36s %8s | %9s %7s %9s %6s | %9s %9s\n", "shape", "file MB", "ours MB",
                "x size", "ms", "result", "pugi MB", "pugi ms");
    bool withinBound = true;
    const std::string shapePath = folder + "/shape.plist";
    for (const Shape& shape : shapes) {
        size_t size = 0;
        {
            const std::string xml = shape.make();
            size = xml.size();
            std::ofstream out(shapePath, std::ios::binary | std::ios::trunc);
            out << xml;
        }
        const Peak ours = readInChild(self, "ours", shapePath);
        const Peak pugi = readInChild(self, "pugixml", shapePath);
        const double mb = size / (1024.0 * 1024.0);
        const bool inside = ours.ms >= 0 && ours.extraMb <= bound(size);
        withinBound &= inside;
        std::printf("  %-36s %8.2f | %9.1f %7.2f %9.1f %6s | %9.1f %9.1f%s\n", shape.name, mb,
                    ours.extraMb, ours.extraMb / mb, ours.ms, ours.ok ? "read" : "refused",
                    pugi.extraMb, pugi.ms, inside ? "" : "  OVER THE BOUND");
    }
    // Far beyond any real recording: refused before a byte is parsed (a sparse file).
    {
        std::ofstream(shapePath, std::ios::trunc).close();
        std::filesystem::resize_file(shapePath, size_t{200} * 1000 * 1000);
        const Peak ours = readInChild(self, "ours", shapePath);
        const bool inside = ours.ms >= 0 && ours.extraMb <= 1.0;
        withinBound &= inside;
        std::printf("  %-36s %8.2f | %9.1f %7s %9.3f %6s |\n", "200 MB file (past the size limit)",
                    200e6 / (1024.0 * 1024.0), ours.extraMb, "-", ours.ms,
                    ours.ok ? "read" : "refused");
    }
    std::printf("bound: %s\n", withinBound ? "held for every shape" : "NOT HELD");
    std::filesystem::remove_all(folder);
    return readOk && writeOk && sameContent && withinBound ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--read") return childRead(argv[2], argv[3]);
    return runBenchmarks(std::filesystem::canonical("/proc/self/exe").string());
}
