// Kills the real program (headless, in script mode) with SIGKILL at random moments of its
// life, which includes the saves of its settings at the first start and at the end: 240 times
// (60 under the address sanitizer; $DRUMKIT_KILLS sets how many, $DRUMKIT_KILL_SEED the
// moments). One kill in three comes at any moment of the run; the others come within 0.6 ms
// after a save has created its temporary file (seen through inotify), so that most of them land
// inside a save. After every kill the settings file must be whole: absent or the old bytes when
// the save had not finished, else the new bytes, never a mix; the next start must leave no
// temporary file of a cut-short save behind and end with the new file. The number of kills that
// hit a save (a temporary file was left) is printed.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/KillTest.h"

namespace fs = std::filesystem;
using killtest::readFile;
using killtest::writeFile;
using programrun::Clock;
using programrun::ProgramRun;

namespace {

// Names in the data folder that a save leaves while it runs.
int temporaryFiles(const fs::path& data) {
    int count = 0;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(data, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 4 && name[0] == '.' && name.compare(name.size() - 4, 4, ".tmp") == 0) {
            ++count;
        }
    }
    return count;
}

std::vector<std::string> entries(const fs::path& data) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(data, ignored)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// Settings as another tool might have laid them out, volumes without the first-run marker: the
// program keeps the volumes, adds the marker and saves new bytes at its start (a run that
// changes no value writes nothing).
const char* const kOldSettings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
    "<key>bgVolume</key><real>0.5</real>"
    "<key>drumVolume_0</key><real>0.25</real><key>drumVolume_1</key><real>1</real>"
    "<key>drumVolume_2</key><real>1</real><key>drumVolume_3</key><real>0.75</real>"
    "<key>drumVolume_4</key><real>1</real><key>drumVolume_5</key><real>1</real>"
    "<key>drumVolume_6</key><real>1</real><key>drumVolume_7</key><real>1</real>"
    "<key>drumVolume_8</key><real>1</real><key>drumVolume_9</key><real>1</real>"
    "</dict></plist>\n";

}  // namespace

TEST(KillDuringSaves, SettingsStayWholeAndTheNextStartLeavesNoTemporaryFiles) {
    const int kills = killtest::killCount(240, 60);
    const killtest::ScratchFolder scratch("drumkit-kill-");
    const fs::path& root = scratch.path;

    // The two starting points: a first run (no settings yet) and settings from elsewhere; for
    // each, the bytes an uninterrupted run leaves, and how long such a run takes.
    struct Start {
        bool hasOld;
        std::string newBytes;
    };
    Start starts[2] = {{false, {}}, {true, {}}};
    std::chrono::duration<double> longest{0};
    for (Start& s : starts) {
        const fs::path folder = root / (s.hasOld ? "reference-old" : "reference-first");
        fs::create_directories(folder / "data");
        writeFile(folder / "script.txt", "wait 0.05\nquit\n");
        if (s.hasOld) writeFile(folder / "data" / "UserDefault.xml", kOldSettings);
        const auto begin = Clock::now();
        ASSERT_EQ(ProgramRun(folder / "data", folder / "script.txt").wait(), 0);
        longest = std::max(longest, std::chrono::duration<double>(Clock::now() - begin));
        s.newBytes = readFile(folder / "data" / "UserDefault.xml");
        ASSERT_NE(s.newBytes.find("drumVolume_9"), std::string::npos);
        ASSERT_NE(s.newBytes, kOldSettings);
    }

    std::atomic<int> next{0}, hitASave{0}, broken{0};
    std::mutex firstFaultMutex;
    std::string firstFault;
    auto fault = [&](const std::string& what) {
        ++broken;
        std::lock_guard lock(firstFaultMutex);
        if (firstFault.empty()) firstFault = what;
    };
    const unsigned seed = killtest::killSeed();
    auto worker = [&] {
        const auto window = std::chrono::duration_cast<std::chrono::microseconds>(longest * 1.2);
        std::uniform_int_distribution<long> delay(0, window.count());
        for (int k; (k = next++) < kills;) {
            std::mt19937 random = killtest::randomFor(seed, k);
            const Start& s = starts[k % 2];
            const fs::path folder = root / ("kill-" + std::to_string(k));
            fs::create_directories(folder / "data");
            writeFile(folder / "script.txt", "wait 0.05\nquit\n");
            const fs::path file = folder / "data" / "UserDefault.xml";
            if (s.hasOld) writeFile(file, kOldSettings);

            killtest::SaveWatch watch(folder / "data");
            ProgramRun run(folder / "data", folder / "script.txt");
            if (!run.started()) {
                fault("could not start the program");
                continue;
            }
            // Choosing the moment of the kill is all the waiting does; nothing is timed.
            if (k % 3 != 0 && watch.isWatching()) {
                if (watch.waitForTemporary(".UserDefault.xml.", Clock::now() + window)) {
                    std::this_thread::sleep_for(std::chrono::microseconds(delay(random) % 600));
                }
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
            }
            run.kill();
            run.wait();

            const bool exists = fs::exists(file);
            const std::string bytes = exists ? readFile(file) : std::string();
            const bool whole =
                exists ? (bytes == s.newBytes || (s.hasOld && bytes == kOldSettings)) : !s.hasOld;
            if (!whole)
                fault("kill " + std::to_string(k) + " left a settings file of " +
                      std::to_string(bytes.size()) + " bytes that is neither old nor new");
            if (temporaryFiles(folder / "data") > 0) ++hitASave;

            // The next start removes what the cut-short save left and ends with the new file.
            if (ProgramRun(folder / "data", folder / "script.txt").wait() != 0)
                fault("the start after kill " + std::to_string(k) + " failed");
            if (temporaryFiles(folder / "data") != 0) {
                fault("temporary files outlived the start after kill " + std::to_string(k));
            }
            if (readFile(file) != s.newBytes)
                fault("kill " + std::to_string(k) + ": wrong file after restart");
            if (entries(folder / "data") != std::vector<std::string>{"UserDefault.xml"}) {
                fault("kill " + std::to_string(k) + ": other files in the data folder");
            }
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    };
    std::vector<std::thread> workers;
    const unsigned threads = std::max(2u, std::min(8u, std::thread::hardware_concurrency() / 2));
    for (unsigned i = 0; i < threads; ++i) workers.emplace_back(worker);
    for (std::thread& t : workers) t.join();

    std::printf("%d kills, %d of them during a save (a temporary file was left), %d faults\n",
                kills, hitASave.load(), broken.load());
    EXPECT_EQ(broken.load(), 0) << firstFault;
}
