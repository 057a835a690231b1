// The real program started on a data folder that holds what should never be there (pipes named
// like its files, journals with a NUL in the name they give or with a zeroed head), and told to
// quit by SIGTERM at any moment: every start ends in bounded time, recovers what can be read,
// moves aside what cannot, and a SIGTERM ends the program, saving the take it holds.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/journal/ProgramUnderTest.h"

namespace fs = std::filesystem;
using programundertest::Clock;

namespace {

// Far beyond any start on a loaded machine; a start that blocks or spins never gets there.
constexpr auto kDeadline = std::chrono::seconds(120);

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> entriesOf(const fs::path& data) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(data))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

using programundertest::headlessRun;
using programundertest::Program;

class JournalStart : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "drumkit-start-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
};

const std::string kHeader = "drumkit recording journal 1\n";
const std::string kHits = "hit 3 1.25 1\nhit 0 0.5 0.75\n";

std::string journalNamed(const std::string& fileName) {
    return kHeader + "name " + std::to_string(fileName.size()) + " " + fileName + "\n" + kHits;
}

}  // namespace

TEST_F(JournalStart, HostileFilesInTheDataFolderNeverHoldUpTheStart) {
    const auto pipe = [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); };
    std::string zeroedHead = journalNamed("zeroed.plist");
    std::fill(zeroedHead.begin(), zeroedHead.begin() + 30, '\0');
    const struct Case {
        const char* what;
        std::function<void(const fs::path& data)> plant;
        std::vector<std::string> after;  // the folder afterwards, besides the settings file
        const char* prompt;              // a part of the prompt shown, or ""
    } cases[] = {
        {"a pipe named like a journal",
         [&](const fs::path& d) { pipe(d / ".a.plist.journal"); },
         {".a.plist.journal"},
         ""},
        {"a journal whose name holds a NUL byte",
         [](const fs::path& d) {
             writeFile(d / ".b.plist.journal", journalNamed(std::string("\0.plist", 7)));
         },
         {"b.plist"},
         "Record Recovered"},
        {"a journal whose name begins with a NUL byte, beside its own name's file",
         [](const fs::path& d) {
             writeFile(d / ".c.plist.journal", journalNamed(std::string("\0", 1) + "c.plist"));
             writeFile(d / "c.plist", "not a recording");
         },
         {"c (2).plist", "c.plist"},
         "Record Recovered"},
        {"a journal with a zeroed head",
         [&](const fs::path& d) { writeFile(d / ".zeroed.plist.journal", zeroedHead); },
         {"zeroed.plist"},
         "Record Recovered"},
        {"a journal of zeros",
         [](const fs::path& d) { writeFile(d / ".z.plist.journal", std::string(8192, '\0')); },
         {"z.plist.journal.damaged"},
         "damaged take journal was kept as"},
        {"a pipe named like the recording a journal makes",
         [&](const fs::path& d) {
             pipe(d / "p.plist");
             writeFile(d / ".p.plist.journal", journalNamed("p.plist"));
         },
         {"p (2).plist", "p.plist"},
         "Record Recovered"},
        {"a pipe in place of the settings file",
         [&](const fs::path& d) { pipe(d / "UserDefault.xml"); },
         {},
         ""},
        {"a pipe named like an unfinished save",
         [&](const fs::path& d) { pipe(d / ".x.plist.1.0.abc.0.tmp"); },
         {".x.plist.1.0.abc.0.tmp"},
         ""},
    };
    writeFile(root / "start.txt", "wait 3.5\ndump " + (root / "tree-@.json").string() + "\nquit\n");
    // All the starts at once: the slowest sets the time.
    std::vector<std::unique_ptr<Program>> runs;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const fs::path data = root / ("data-" + std::to_string(i));
        fs::create_directories(data);
        cases[i].plant(data);
        std::string script = readFile(root / "start.txt");
        script.replace(script.find('@'), 1, std::to_string(i));
        writeFile(root / ("start-" + std::to_string(i) + ".txt"), script);
        runs.push_back(std::make_unique<Program>(
            headlessRun(data, root / ("start-" + std::to_string(i) + ".txt")),
            root / ("start-" + std::to_string(i) + ".log")));
        ASSERT_TRUE(runs.back()->started());
    }
    const auto until = Clock::now() + kDeadline;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const std::optional<int> code = runs[i]->waitUntil(until);
        ASSERT_TRUE(code.has_value()) << "the start did not end; its log:\n"
                                      << readFile(root / ("start-" + std::to_string(i) + ".log"));
        // A pipe in place of the settings file cannot be saved over: the run says so with 3.
        EXPECT_TRUE(*code == 0 || *code == 3) << *code;
        const fs::path data = root / ("data-" + std::to_string(i));
        std::vector<std::string> after = entriesOf(data);
        after.erase(std::remove(after.begin(), after.end(), "UserDefault.xml"), after.end());
        std::vector<std::string> expected = c.after;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(after, expected);
        const std::string tree = readFile(root / ("tree-" + std::to_string(i) + ".json"));
        EXPECT_FALSE(tree.empty()) << "the program did not get as far as its play surface";
        if (*c.prompt) {
            EXPECT_NE(tree.find(c.prompt), std::string::npos) << "no prompt says it";
        }
    }
}

// SIGTERM at moments from the very start to the middle of a take: the program ends soon after,
// and a take it held is saved as a recording (no journal left for the next start to recover).
// (A signal only asks the program to quit; the program then has a grace time to end by itself,
// after which, or at a second signal, it ends at once.)
TEST_F(JournalStart, SigtermAtAnyMomentEndsTheProgramSavingTheTake) {
    // The record button, hits ten a second, then idling for far longer than any test waits.
    std::string script = "wait 4.5\ntap 895 55\nwait 0.4\n";
    for (int i = 0; i < 600; ++i) {
        script += "down 1 640 255\nwait 0.05\nup 1 640 255\nwait 0.05\n";
    }
    for (int day = 0; day < 1000; ++day) script += "wait 86400\n";
    script += "quit\n";
    writeFile(root / "take.txt", script);
    // Seconds after the start at which the signal comes, and whether the take has begun by
    // then (the last one waits for the hits).
    const double moments[] = {0.0, 0.02, 0.2, 1.0, -1.0};
    for (size_t k = 0; k < std::size(moments); ++k) {
        SCOPED_TRACE("signal at " + std::to_string(moments[k]) + " s");
        const fs::path data = root / ("term-" + std::to_string(k));
        fs::create_directories(data);
        // A pipe named like a journal, which once held the start up for ever, signal or not.
        ASSERT_EQ(::mkfifo((data / ".a.plist.journal").c_str(), 0600), 0);
        const fs::path log = root / ("term-" + std::to_string(k) + ".log");
        Program run(headlessRun(data, root / "take.txt"), log);
        ASSERT_TRUE(run.started());
        size_t heard = 0;
        if (moments[k] >= 0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(moments[k]));
        } else {
            // Mid-take: after the first hundred hits.
            const auto giveUp = Clock::now() + kDeadline;
            for (;;) {
                const std::string text = readFile(log);
                heard = 0;
                for (size_t at = 0; (at = text.find("drumkit: sound ", at)) != std::string::npos;
                     ++at) {
                    ++heard;
                }
                if (heard >= 100 || Clock::now() > giveUp) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            ASSERT_GE(heard, 100u);
        }
        run.signal(SIGTERM);
        const std::optional<int> code = run.waitUntil(Clock::now() + kDeadline);
        ASSERT_TRUE(code.has_value()) << "SIGTERM did not end the program";
        // Before the program takes signals up (its first moments) SIGTERM ends it as it ends any
        // process: it holds nothing yet.
        if (moments[k] < 0) {
            EXPECT_EQ(*code, 0);
        } else {
            EXPECT_TRUE(*code == 0 || *code == -1) << *code;
        }
        if (moments[k] < 0) {
            std::vector<std::string> recordings;
            for (const std::string& name : entriesOf(data)) {
                if (name != ".a.plist.journal") {
                    EXPECT_EQ(name.find(".journal"), std::string::npos) << name;
                }
                if (name.size() > 6 && name.compare(name.size() - 6, 6, ".plist") == 0)
                    recordings.push_back(name);
            }
            ASSERT_EQ(recordings.size(), 1u);
            const std::string xml = readFile(data / recordings.front());
            size_t hits = 0;
            for (size_t at = 0; (at = xml.find("<key>drumTag</key>", at)) != std::string::npos;
                 ++at) {
                ++hits;
            }
            EXPECT_GE(hits, heard) << "hits heard before the signal are missing";
        }
    }
}
