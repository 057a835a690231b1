// A take whose data folder cannot keep it, through the real program: the folder removed in the
// middle of the take, a read-only folder, a folder with 8 kB free. No hit is lost: the folder is
// made again, or the take goes to its fallback folder (under $XDG_STATE_HOME, else under
// $TMPDIR), which the prompt and stderr name; the next start brings it home into the library.
// The read-only and full folders are made in a mount namespace of the program's own
// (unshare -rm; the cases are skipped where user namespaces are not allowed).

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/journal/ProgramUnderTest.h"

namespace fs = std::filesystem;
using programundertest::Clock;
using programundertest::headlessRun;
using programundertest::Program;

namespace {

constexpr auto kDeadline = std::chrono::seconds(300);

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
    return n;
}

// The recordings (*.plist) anywhere under `folder`.
std::vector<fs::path> recordingsUnder(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->path().extension() == ".plist") found.push_back(it->path());
    }
    return found;
}

// A take of `hits` hits on one pad, ended by the record button, then the node tree dumped.
std::string takeScript(int hits, const fs::path& tree) {
    std::string s = "wait 4.5\ntap 895 55\nwait 0.4\n";
    for (int i = 0; i < hits; ++i) s += "down 1 640 255\nwait 0.05\nup 1 640 255\nwait 0.05\n";
    return s + "tap 895 55\nwait 0.5\ndump " + tree.string() + "\nquit\n";
}

bool namespacesAllowed() {
    return std::system("unshare -rm true >/dev/null 2>&1") == 0;
}

class UnsavedTake : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "drumkit-unsaved-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        data = root / "data";
        fs::create_directories(data);
        fs::create_directories(root / "state");
        fs::create_directories(root / "tmp");
    }
    void TearDown() override { fs::remove_all(root); }

    // The program on `data`, with the shell line `mount` run first in a namespace of its own
    // when given.
    std::unique_ptr<Program> start(const std::string& mount, const fs::path& script,
                                   const fs::path& log, const std::vector<std::string>& env) {
        std::vector<std::string> argv = headlessRun(data, script);
        if (!mount.empty()) {
            std::string line = mount + " && exec";
            for (const std::string& a : argv) line += " '" + a + "'";
            argv = {"unshare", "-rm", "sh", "-c", line};
        }
        return std::make_unique<Program>(argv, log, env);
    }

    fs::path root;
    fs::path data;
};

}  // namespace

TEST_F(UnsavedTake, ATakeTheDataFolderCannotKeepIsKeptElsewhereAndComesHomeNextStart) {
    const std::string d = "'" + data.string() + "'";
    const struct Case {
        const char* what;
        std::string mount;  // run first, in the program's own mount namespace
        std::vector<std::string> env;
        fs::path keptUnder;  // where the take is kept
        int hits;
    } cases[] = {
        {"a read-only data folder",
         "mount --bind " + d + " " + d + " && mount -o remount,bind,ro " + d,
         {"XDG_STATE_HOME=" + (root / "state").string()},
         root / "state" / "drumkit" / "unsaved",
         300},
        {"a read-only data folder, no state folder to be had",
         "mount --bind " + d + " " + d + " && mount -o remount,bind,ro " + d,
         {"XDG_STATE_HOME=/proc/none", "TMPDIR=" + (root / "tmp").string()},
         root / "tmp",
         300},
        {"a data folder with 8 kB free",
         "mount -t tmpfs -o size=12k tmpfs " + d,
         {"XDG_STATE_HOME=" + (root / "state").string()},
         root / "state" / "drumkit" / "unsaved",
         3000},
    };
    if (!namespacesAllowed()) GTEST_SKIP() << "no user namespaces here (unshare -rm)";
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.what);
        fs::remove_all(data);
        fs::create_directories(data);
        fs::remove_all(root / "state");
        fs::remove_all(root / "tmp");
        fs::create_directories(root / "tmp");
        const fs::path tree = root / ("tree-" + std::to_string(k) + ".json");
        const fs::path log = root / ("take-" + std::to_string(k) + ".log");
        writeFile(root / "take.txt", takeScript(c.hits, tree));
        auto run = start(c.mount, root / "take.txt", log, c.env);
        ASSERT_TRUE(run->started());
        const auto code = run->waitUntil(Clock::now() + kDeadline);
        ASSERT_TRUE(code.has_value()) << "the take never ended";
        // The folder could not take the settings either: the headless run says so with 3.
        EXPECT_EQ(*code, 3) << readFile(log);
        const std::string err = readFile(log);
        ASSERT_EQ(count(err, "drumkit: sound "), static_cast<size_t>(c.hits));

        // Kept, whole, in a private folder, and said so where the user sees it.
        const std::vector<fs::path> kept = recordingsUnder(c.keptUnder);
        ASSERT_EQ(kept.size(), 1u) << err;
        EXPECT_EQ(count(readFile(kept[0]), "<key>drumTag</key>"), static_cast<size_t>(c.hits));
        struct stat status {};
        ASSERT_EQ(::lstat(kept[0].parent_path().c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0700u);
        EXPECT_NE(err.find("the take is kept in \"" + kept[0].string() + "\""), std::string::npos)
            << err;
        EXPECT_NE(readFile(tree).find("the take is kept in"), std::string::npos)
            << "no prompt says where the take is";

        // The next start, on the folder as it is outside the namespace, brings it home.
        const fs::path again = root / ("again-" + std::to_string(k) + ".json");
        writeFile(root / "again.txt", "wait 3.5\ndump " + again.string() + "\nquit\n");
        auto next = start("", root / "again.txt", root / "again.log", c.env);
        ASSERT_EQ(next->waitUntil(Clock::now() + kDeadline), 0) << readFile(root / "again.log");
        const std::vector<fs::path> home = recordingsUnder(data);
        ASSERT_EQ(home.size(), 1u);
        EXPECT_EQ(count(readFile(home[0]), "<key>drumTag</key>"), static_cast<size_t>(c.hits));
        EXPECT_TRUE(recordingsUnder(c.keptUnder).empty());
        EXPECT_FALSE(fs::exists(kept[0].parent_path())) << "the emptied folder stays";
        EXPECT_NE(readFile(again).find("Record Recovered"), std::string::npos);
    }
}

TEST_F(UnsavedTake, ADataFolderRemovedMidTakeIsMadeAgainWithTheWholeTake) {
    const fs::path tree = root / "tree.json";
    const fs::path log = root / "take.log";
    constexpr int kHits = 3000;
    writeFile(root / "take.txt", takeScript(kHits, tree));
    auto run = start("", root / "take.txt", log, {"XDG_STATE_HOME=" + (root / "state").string()});
    ASSERT_TRUE(run->started());
    // Stopped while it hits, the folder removed, then it goes on.
    const auto giveUp = Clock::now() + kDeadline;
    while (count(readFile(log), "drumkit: sound ") < 50 && Clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    run->signal(SIGSTOP);
    const size_t before = count(readFile(log), "drumkit: sound ");
    ASSERT_GE(before, 50u);
    ASSERT_LT(before, static_cast<size_t>(kHits)) << "the take ended before the folder went";
    fs::remove_all(data);
    run->signal(SIGCONT);
    ASSERT_EQ(run->waitUntil(Clock::now() + kDeadline), 0) << readFile(log);

    const std::vector<fs::path> saved = recordingsUnder(data);
    ASSERT_EQ(saved.size(), 1u) << readFile(log);
    EXPECT_EQ(count(readFile(saved[0]), "<key>drumTag</key>"), static_cast<size_t>(kHits));
    EXPECT_NE(readFile(tree).find("Record End, Save File"), std::string::npos);
    for (const auto& entry : fs::directory_iterator(data)) {
        EXPECT_NE(entry.path().extension(), ".journal") << "a journal outlived the take";
    }
    EXPECT_TRUE(recordingsUnder(root / "state").empty()) << "kept elsewhere for no reason";
}
