// Kills the real program (headless, in script mode) with SIGKILL at random moments of its
// life, which includes the saves of its settings at the first start and at the end, a few
// hundred times ($DRUMKIT_KILLS sets how many). One kill in three comes at any moment of the
// run; the others come within 0.6 ms after a save has created its temporary file
// (seen through inotify), so that most of them land inside a save. After every kill the settings
// file must be whole: absent or the old bytes when the save had not finished, else the new bytes,
// never a mix; the next start must leave no temporary file of a cut-short save behind and end with
// the new file. The number of kills that hit a save (a temporary file was left) is printed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Starts the program on `data` with a short script; its output goes nowhere.
pid_t start(const fs::path& folder) {
    const std::string data = (folder / "data").string();
    const std::string script = (folder / "script.txt").string();
    const char* argv[] = {DRUMKIT_EXECUTABLE, "--headless",   "--data-dir", data.c_str(),
                          "--script",         script.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (::posix_spawn(&pid, DRUMKIT_EXECUTABLE, &actions, nullptr, const_cast<char**>(argv),
                      environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int runToEnd(const fs::path& folder) {
    const pid_t pid = start(folder);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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
    const int kills = std::getenv("DRUMKIT_KILLS") ? std::atoi(std::getenv("DRUMKIT_KILLS")) : 240;
    const fs::path root =
        fs::temp_directory_path() / ("drumkit-kill-" + std::to_string(::getpid()));
    fs::remove_all(root);
    // Removed however the test ends, a failed assertion included.
    struct RemoveAtEnd {
        fs::path path;
        ~RemoveAtEnd() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } cleanup{root};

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
        const auto begin = std::chrono::steady_clock::now();
        ASSERT_EQ(runToEnd(folder), 0);
        longest = std::max(longest,
                           std::chrono::duration<double>(std::chrono::steady_clock::now() - begin));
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
    auto worker = [&](unsigned seed) {
        std::mt19937 random(seed);
        const auto window = std::chrono::duration_cast<std::chrono::microseconds>(longest * 1.2);
        std::uniform_int_distribution<long> delay(0, window.count());
        for (int k; (k = next++) < kills;) {
            const Start& s = starts[k % 2];
            const fs::path folder = root / ("kill-" + std::to_string(k));
            fs::create_directories(folder / "data");
            writeFile(folder / "script.txt", "wait 0.05\nquit\n");
            const fs::path file = folder / "data" / "UserDefault.xml";
            if (s.hasOld) writeFile(file, kOldSettings);

            const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            if (watch >= 0) ::inotify_add_watch(watch, (folder / "data").c_str(), IN_CREATE);
            const pid_t pid = start(folder);
            if (pid < 0) {
                fault("could not start the program");
                if (watch >= 0) ::close(watch);
                continue;
            }
            // Choosing the moment of the kill is all the waiting does; nothing is timed.
            if (k % 3 != 0 && watch >= 0) {
                pollfd ready{watch, POLLIN, 0};
                const int timeoutMs = static_cast<int>(window.count() / 1000) + 1;
                if (::poll(&ready, 1, timeoutMs) > 0) {
                    std::this_thread::sleep_for(std::chrono::microseconds(delay(random) % 600));
                }
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
            }
            if (watch >= 0) ::close(watch);
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);

            const bool exists = fs::exists(file);
            const std::string bytes = exists ? readFile(file) : std::string();
            const bool whole =
                exists ? (bytes == s.newBytes || (s.hasOld && bytes == kOldSettings)) : !s.hasOld;
            if (!whole)
                fault("kill " + std::to_string(k) + " left a settings file of " +
                      std::to_string(bytes.size()) + " bytes that is neither old nor new");
            if (temporaryFiles(folder / "data") > 0) ++hitASave;

            // The next start removes what the cut-short save left and ends with the new file.
            if (runToEnd(folder) != 0)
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
    std::random_device seeds;
    for (unsigned i = 0; i < threads; ++i) workers.emplace_back(worker, seeds());
    for (std::thread& t : workers) t.join();
    fs::remove_all(root);

    std::printf("%d kills, %d of them during a save (a temporary file was left), %d faults\n",
                kills, hitASave.load(), broken.load());
    EXPECT_EQ(broken.load(), 0) << firstFault;
}
