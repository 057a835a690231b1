// Kills the real program (headless, in script mode) with SIGKILL at random moments while it
// records a take of 3,000 hits, saves it as a recording when the record button ends it, and saves
// its first-run settings: 200 times (50 under the address sanitizer; $DRUMKIT_KILLS sets how
// many, $DRUMKIT_KILL_SEED the moments). One kill in three comes at any moment of the run; the
// others within 0.6 ms after the settings' save or the recording's has created its temporary
// file (seen through inotify), so that most land inside a save. After every kill each file is
// whole: a recording is the take's recording byte for byte, the settings are absent or the new
// bytes. The next start must leave no temporary file and no journal behind, exactly one
// recording of the take (the one saved, or the one made from its journal, whose hits are the
// take's first hits) or none when the kill came before any hit was on disk, and the new settings.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/KillTest.h"

namespace fs = std::filesystem;
using killtest::readFile;
using killtest::writeFile;
using programrun::ProgramRun;

namespace {

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

struct Folder {
    std::vector<std::string> recordings, temporaries, journals, others;
};

Folder look(const fs::path& data) {
    Folder f;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(data, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name[0] == '.' && endsWith(name, ".tmp")) {
            f.temporaries.push_back(name);
        } else if (name[0] == '.' && endsWith(name, ".journal")) {
            f.journals.push_back(name);
        } else if (endsWith(name, ".plist")) {
            f.recordings.push_back(name);
        } else if (name != "UserDefault.xml") {
            f.others.push_back(name);
        }
    }
    return f;
}

const int kPads[][2] = {{640, 255}, {460, 360}, {820, 360},  {370, 135}, {910, 135},
                        {640, 510}, {170, 280}, {1110, 280}, {280, 490}, {1000, 490}};

// A take of `hits` hits on every pad in turn, ended by the record button, then the end.
std::string takeScript(int hits) {
    std::ostringstream s;
    s << "wait 4.5\ntap 895 55\nwait 0.4\n";
    for (int i = 0; i < hits; ++i) {
        const int* p = kPads[i % 10];
        s << "down 1 " << p[0] << " " << p[1] << "\nwait 0.05\nup 1 " << p[0] << " " << p[1]
          << "\nwait 0.05\n";
    }
    s << "tap 895 55\nwait 0.2\nquit\n";
    return s.str();
}

}  // namespace

TEST(KillDuringSaves, RecordingsAndSettingsStayWholeAndTheNextStartLeavesOneRecording) {
    const int kills = killtest::killCount(200, 50);
    const killtest::ScratchFolder scratch("drumkit-kill-rec-");
    const fs::path& root = scratch.path;
    writeFile(root / "take.txt", takeScript(3000));
    writeFile(root / "restart.txt", "wait 5\nquit\n");

    // What an uninterrupted run leaves, and how long it takes.
    fs::create_directories(root / "reference");
    const auto begin = programrun::Clock::now();
    {
        ProgramRun run(root / "reference", root / "take.txt");
        ASSERT_EQ(run.wait(), 0);
    }
    const auto longest = programrun::Clock::now() - begin;
    const Folder reference = look(root / "reference");
    ASSERT_EQ(reference.recordings.size(), 1u);
    ASSERT_TRUE(reference.journals.empty() && reference.temporaries.empty());
    const std::string recording = readFile(root / "reference" / reference.recordings[0]);
    const programrun::Take take = programrun::readTake(recording);
    ASSERT_EQ(take.hits.size(), 3000u);
    // A first run: the settings are written once, the first-run defaults.
    const std::string settings = readFile(root / "reference" / "UserDefault.xml");
    ASSERT_NE(settings.find("drumVolume_9"), std::string::npos);

    std::atomic<int> next{0}, inASave{0}, saved{0}, recovered{0}, lost{0}, faults{0};
    std::mutex faultMutex;
    std::string firstFault;
    auto fault = [&](int k, const std::string& what) {
        ++faults;
        std::lock_guard lock(faultMutex);
        if (firstFault.empty()) firstFault = "kill " + std::to_string(k) + ": " + what;
    };
    const unsigned seed = killtest::killSeed();
    auto worker = [&] {
        const auto window =
            std::chrono::duration_cast<std::chrono::microseconds>(longest * 1.2).count();
        std::uniform_int_distribution<long> delay(0, window);
        for (int k; (k = next++) < kills;) {
            std::mt19937 random = killtest::randomFor(seed, k);
            const fs::path data = root / ("kill-" + std::to_string(k));
            fs::create_directories(data);
            killtest::SaveWatch watch(data);
            ProgramRun run(data, root / "take.txt");
            if (!run.started()) {
                fault(k, "could not start the program");
                continue;
            }
            // Choosing the moment of the kill is all the waiting does; nothing is timed.
            if (k % 3 != 0 && watch.isWatching()) {
                // The first temporary file of the settings' save, or of the recording's.
                const std::string saving = k % 3 == 1 ? ".UserDefault.xml." : ".plist.";
                watch.waitForTemporary(
                    saving, programrun::Clock::now() + std::chrono::microseconds(window));
                std::this_thread::sleep_for(std::chrono::microseconds(delay(random) % 600));
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
            }
            run.kill();
            run.wait();

            Folder after = look(data);
            if (!after.temporaries.empty()) ++inASave;
            for (const std::string& name : after.recordings) {
                if (readFile(data / name) != recording)
                    fault(k, "the recording \"" + name + "\" is not the take's, byte for byte");
            }
            if (fs::exists(data / "UserDefault.xml") &&
                readFile(data / "UserDefault.xml") != settings)
                fault(k, "settings that are neither absent nor the new ones");

            // The next start.
            ProgramRun restart(data, root / "restart.txt");
            if (restart.wait() != 0) fault(k, "the start after the kill failed");
            after = look(data);
            if (!after.temporaries.empty()) fault(k, "temporary files outlived the next start");
            if (!after.journals.empty()) fault(k, "a journal outlived the next start");
            if (!after.others.empty()) fault(k, "other files: " + after.others[0]);
            if (readFile(data / "UserDefault.xml") != settings)
                fault(k, "not the new settings after the next start");
            if (after.recordings.size() > 1) fault(k, "more than one recording of one take");
            if (after.recordings.empty()) {
                ++lost;
            } else {
                const std::string bytes = readFile(data / after.recordings[0]);
                if (bytes == recording) {
                    ++saved;
                } else {
                    const programrun::Take got = programrun::readTake(bytes);
                    if (got.hits.empty() || got.hits.size() > take.hits.size() ||
                        !std::equal(got.hits.begin(), got.hits.end(), take.hits.begin()))
                        fault(k, "the recovered recording is not the take's first hits");
                    ++recovered;
                }
            }
            std::error_code ignored;
            fs::remove_all(data, ignored);
        }
    };
    std::vector<std::thread> workers;
    const unsigned threads = std::max(2u, std::min(8u, std::thread::hardware_concurrency() / 2));
    for (unsigned i = 0; i < threads; ++i) workers.emplace_back(worker);
    for (std::thread& t : workers) t.join();

    std::printf(
        "%d kills, %d inside a save (a temporary file was left); after the next start: %d "
        "saved recordings, %d recovered from the journal, %d takes killed before any hit "
        "was on disk; %d faults\n",
        kills, inASave.load(), saved.load(), recovered.load(), lost.load(), faults.load());
    EXPECT_EQ(faults.load(), 0) << firstFault;
}
