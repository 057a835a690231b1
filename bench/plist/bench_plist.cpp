// Reading and writing a recording-shaped property list of 40,000 numbered entries (about an
// hour of drumming), beside the bare parses of the same bytes by pugixml (into its DOM) and by
// libplist (plist_from_xml), measured in the same run. Also shown: what reading into our
// dictionaries would cost over libplist instead of pugixml, and how each library fares with
// 100,000 levels of nesting (run in a child process, so a crash is reported, not fatal).

#include <plist/plist.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/String.h"
#include "engine/io/PlistReader.h"
#include "engine/io/PlistWriter.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kEntries = 40000;
constexpr int kRuns = 21;

engine::RefPtr<engine::Dictionary> makeRecording() {
    auto recording = engine::makeRef<engine::Dictionary>();
    auto song = engine::makeRef<engine::Dictionary>();
    song->setValue("beginTime", "12.300000");
    song->setValue("URL", "/home/player/Music/Play along.ogg");
    song->setValue("volume", "0.800000");
    recording->setObject("bgMusic", song);
    char text[32];
    for (int i = 1; i <= kEntries; ++i) {
        auto hit = engine::makeRef<engine::Dictionary>();
        std::snprintf(text, sizeof text, "%d", (i * 7) % 10);
        hit->setValue("drumTag", text);
        std::snprintf(text, sizeof text, "%f", 0.05 + (i % 13) * 0.031);
        hit->setValue("time", text);
        std::snprintf(text, sizeof text, "%f", 0.5 + (i % 5) * 0.1);
        hit->setValue("volume", text);
        recording->setObject(std::to_string(i), hit);
    }
    auto end = engine::makeRef<engine::Dictionary>();
    end->setValue("time", "1.500000");
    recording->setObject(std::to_string(kEntries + 1), end);
    return recording;
}

// Median and fastest of kRuns timings of `work`; `reset` runs untimed after each run.
struct Timing {
    double medianMs;
    double bestMs;
};

Timing measure(const std::function<void()>& work, const std::function<void()>& reset = {}) {
    std::vector<double> ms;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        work();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (reset) reset();
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front()};
}

// The same mapping as our reader, over libplist's tree instead of pugixml's DOM.
void fromLibplist(plist_t node, engine::Dictionary& root) {
    struct Frame {
        plist_t source;
        engine::Ref* target;
    };
    std::vector<Frame> stack{{node, &root}};
    auto convert = [&](plist_t value) -> engine::RefPtr<engine::Ref> {
        switch (plist_get_node_type(value)) {
            case PLIST_STRING: {
                uint64_t length = 0;
                const char* text = plist_get_string_ptr(value, &length);
                return engine::RefPtr<engine::Ref>::adopt(
                    new engine::String(std::string(text, length)));
            }
            case PLIST_DICT: {
                auto* dictionary = new engine::Dictionary();
                stack.push_back({value, dictionary});
                return engine::RefPtr<engine::Ref>::adopt(dictionary);
            }
            case PLIST_ARRAY: {
                auto* array = new engine::Array();
                stack.push_back({value, array});
                return engine::RefPtr<engine::Ref>::adopt(array);
            }
            default:
                return engine::RefPtr<engine::Ref>::adopt(new engine::String(""));
        }
    };
    while (!stack.empty()) {
        const Frame frame = stack.back();
        stack.pop_back();
        if (auto* dictionary = dynamic_cast<engine::Dictionary*>(frame.target)) {
            plist_dict_iter iter = nullptr;
            plist_dict_new_iter(frame.source, &iter);
            for (;;) {
                char* key = nullptr;
                plist_t value = nullptr;
                plist_dict_next_item(frame.source, iter, &key, &value);
                if (!value) break;
                dictionary->setObject(key, convert(value));
                std::free(key);
            }
            std::free(iter);
        } else {
            auto* array = static_cast<engine::Array*>(frame.target);
            for (uint32_t i = 0; i < plist_array_get_size(frame.source); ++i) {
                array->addObject(convert(plist_array_get_item(frame.source, i)));
            }
        }
    }
}

// Runs `probe` in a child process and describes how it ended.
std::string survives(const std::function<bool()>& probe) {
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) ::_exit(probe() ? 0 : 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) return "crashed (signal " + std::to_string(WTERMSIG(status)) + ")";
    return WEXITSTATUS(status) == 0 ? "survived, rejected" : "survived, accepted";
}

std::string deeplyNested(int levels) {
    std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>";
    for (int i = 0; i < levels; ++i) xml += "<key>k</key><dict>";
    for (int i = 0; i < levels; ++i) xml += "</dict>";
    return xml + "</dict></plist>";
}

}  // namespace

int main() {
    const engine::RefPtr<engine::Dictionary> recording = makeRecording();
    const std::string bytes = engine::PlistWriter::toXml(*recording);
    std::printf("recording: %d entries, %.2f MB of XML, median and best of %d runs\n\n", kEntries,
                bytes.size() / 1e6, kRuns);

    // Baselines: the bare parses.
    pugi::xml_document dom;
    const Timing pugiBare =
        measure([&] { dom.load_buffer(bytes.data(), bytes.size()); }, [&] { dom.reset(); });
    plist_t tree = nullptr;
    const Timing plistBare =
        measure([&] { plist_from_xml(bytes.data(), static_cast<uint32_t>(bytes.size()), &tree); },
                [&] {
                    plist_free(tree);
                    tree = nullptr;
                });

    // Ours.
    auto target = engine::makeRef<engine::Dictionary>();
    bool readOk = true;
    const Timing ourRead = measure(
        [&] {
            readOk &= engine::PlistReader::parse(bytes, *target) == engine::PlistReadResult::ok;
        },
        [&] { target->removeAllObjects(); });
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("bench-plist-" + std::to_string(getpid())))
            .string();
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/recording.plist";
    bool writeOk = engine::PlistWriter::writeFile(*recording, path);
    const Timing ourReadFile = measure(
        [&] {
            readOk &= engine::PlistReader::readFile(path, *target) == engine::PlistReadResult::ok;
        },
        [&] { target->removeAllObjects(); });
    std::string written;
    const Timing ourWrite = measure([&] { written = engine::PlistWriter::toXml(*recording); });
    const Timing ourSave =
        measure([&] { writeOk &= engine::PlistWriter::writeFile(*recording, path); });

    // The other library under the same mapping.
    const Timing overLibplist = measure(
        [&] {
            plist_t parsed = nullptr;
            plist_from_xml(bytes.data(), static_cast<uint32_t>(bytes.size()), &parsed);
            fromLibplist(parsed, *target);
            plist_free(parsed);
        },
        [&] { target->removeAllObjects(); });

    engine::PlistReader::parse(bytes, *target);
    const bool sameContent = target->count() == recording->count() && written == bytes;
    std::filesystem::remove_all(folder);

    const double fasterBare = std::min(pugiBare.medianMs, plistBare.medianMs);
    auto row = [&](const char* name, const Timing& t, bool ratio) {
        std::printf("  %-44s %8.2f ms  (best %7.2f)", name, t.medianMs, t.bestMs);
        if (ratio) std::printf("  %5.2f x faster bare parse", t.medianMs / fasterBare);
        std::printf("\n");
    };
    std::printf("baselines (bare parse of the same bytes):\n");
    row("pugixml load_buffer into its DOM", pugiBare, true);
    row("libplist plist_from_xml", plistBare, true);
    std::printf("ours:\n");
    row("read bytes into Dictionary (pugixml)", ourRead, true);
    row("read file into Dictionary (pugixml)", ourReadFile, true);
    row("read bytes into Dictionary over libplist", overLibplist, true);
    row("write Dictionary to XML text", ourWrite, false);
    row("save to file (atomic, with fsync)", ourSave, false);
    std::printf("goal: our read <= 1.5 x the faster bare parse: %s (%.2f x)\n",
                ourRead.medianMs <= 1.5 * fasterBare ? "met" : "NOT met",
                ourRead.medianMs / fasterBare);
    std::printf("checks: reads %s, writes %s, content %s\n\n", readOk ? "ok" : "FAILED",
                writeOk ? "ok" : "FAILED", sameContent ? "same" : "DIFFERENT");

    const std::string deep = deeplyNested(100000);
    std::printf("100,000 levels of nested dictionaries (%.1f MB):\n", deep.size() / 1e6);
    std::printf("  %-44s %s\n", "our reader (pugixml)",
                survives([&] {
                    auto root = engine::makeRef<engine::Dictionary>();
                    return engine::PlistReader::parse(deep, *root) != engine::PlistReadResult::ok;
                }).c_str());
    std::printf("  %-44s %s\n", "libplist plist_from_xml + plist_free",
                survives([&] {
                    plist_t parsed = nullptr;
                    plist_from_xml(deep.data(), static_cast<uint32_t>(deep.size()), &parsed);
                    const bool rejected = parsed == nullptr;
                    plist_free(parsed);
                    return rejected;
                }).c_str());
    return readOk && writeOk && sameContent ? 0 : 1;
}
