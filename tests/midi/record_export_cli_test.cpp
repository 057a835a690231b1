// The program's export from the command line (--export NAME --midi FILE / --wav FILE) against
// whatever is already at FILE or under the name a careless export would write first: it never
// writes through a link, never replaces anything without --force and nothing but a regular file
// with it, says why with exit code 2, and leaves no temporary file behind on any way out.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/app/script/RunDrumkit.h"

namespace fs = std::filesystem;

namespace {

const char* const kRecording =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
    "<key>1</key><dict><key>drumTag</key><string>0</string><key>time</key>"
    "<string>0.100000</string><key>volume</key><string>1.000000</string></dict>"
    "<key>2</key><dict><key>time</key><string>0.200000</string></dict></dict></plist>\n";
const std::string kVictim = "the user's own file\n";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> entriesOf(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

using ProgramResult = RunResult;

// The program with `args`, after the shell line `before` (limits, traps).
ProgramResult runDrumkit(const std::string& before, const std::string& args) {
    return runDrumkitAfter(before, args);
}

class ExportCli : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "drumkit-export-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::create_directories(root / "data");
        fs::create_directories(root / "out");
        writeFile(root / "data" / "take.plist", kRecording);
        writeFile(root / "victim.txt", kVictim);
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
};

}  // namespace

TEST_F(ExportCli, NeverWritesThroughALinkNorReplacesWithoutForce) {
    const struct Kind {
        const char* option;
        const char* file;
        const char* magic;  // what a written file starts with
    } kinds[] = {{"--midi", "take.mid", "MThd"}, {"--wav", "take.wav", "RIFF"}};
    const fs::path victim = root / "victim.txt";
    struct Case {
        const char* what;
        std::function<void(const fs::path& target)> plant;
        bool force;
        int exitCode;
        std::string said;                             // a part of the message
        std::function<bool(const fs::path&)> target;  // what is at FILE afterwards
    };
    const auto written = [](const char* magic) {
        return [magic](const fs::path& p) {
            return fs::is_regular_file(fs::symlink_status(p)) && readFile(p).rfind(magic, 0) == 0;
        };
    };
    const auto untouchedFile = [](const fs::path& p) {
        return fs::is_regular_file(fs::symlink_status(p)) && readFile(p) == kVictim;
    };
    for (const Kind& kind : kinds) {
        const Case cases[] = {
            {"a link planted at FILE.part",
             [&](const fs::path& t) { fs::create_symlink(victim, t.string() + ".part"); }, false, 0,
             "wrote", written(kind.magic)},
            {"a plain file at FILE.part",
             [&](const fs::path& t) { writeFile(t.string() + ".part", kVictim); }, false, 0,
             "wrote", written(kind.magic)},
            {"a file at FILE", [&](const fs::path& t) { writeFile(t, kVictim); }, false, 2,
             "--force", untouchedFile},
            {"a file at FILE, with --force", [&](const fs::path& t) { writeFile(t, kVictim); },
             true, 0, "wrote", written(kind.magic)},
            {"a pipe at FILE, with --force",
             [&](const fs::path& t) { ASSERT_EQ(::mkfifo(t.c_str(), 0600), 0); }, true, 2, "a pipe",
             [](const fs::path& p) { return fs::is_fifo(fs::symlink_status(p)); }},
            {"a link to a file at FILE, with --force",
             [&](const fs::path& t) { fs::create_symlink(victim, t); }, true, 2, "a symbolic link",
             [](const fs::path& p) { return fs::is_symlink(p); }},
            {"a folder at FILE, with --force", [&](const fs::path& t) { fs::create_directory(t); },
             true, 2, "a folder", [](const fs::path& p) { return fs::is_directory(p); }},
            {"a device at FILE, with --force",
             // As /dev/null is; only where the test may make devices (else the case is skipped).
             [&](const fs::path& t) { ::mknod(t.c_str(), S_IFCHR | 0666, makedev(1, 3)); }, true, 2,
             "a device",
             [](const fs::path& p) { return fs::is_character_file(fs::symlink_status(p)); }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.option) + ": " + c.what);
            fs::remove_all(root / "out");
            fs::create_directories(root / "out");
            const fs::path target = root / "out" / kind.file;
            c.plant(target);
            // Every refused case plants something at FILE; where it could not (a device, made
            // only where the test may), the case is skipped.
            if (c.exitCode == 2 && !fs::exists(fs::symlink_status(target))) continue;
            const std::vector<std::string> before = entriesOf(root / "out");
            const ProgramResult run = runDrumkit(
                "", "--data-dir '" + (root / "data").string() + "' --export take " + kind.option +
                        " '" + target.string() + "'" + (c.force ? " --force" : ""));
            EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
            EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
            EXPECT_TRUE(c.target(target));
            EXPECT_EQ(readFile(victim), kVictim) << "written through a link";
            std::vector<std::string> after = before;
            if (std::find(after.begin(), after.end(), kind.file) == after.end())
                after.push_back(kind.file);
            std::sort(after.begin(), after.end());
            EXPECT_EQ(entriesOf(root / "out"), after) << "a temporary file was left";
        }
    }
}

// An export whose writing fails (here: the process may write no byte to any file) fails with
// exit code 1 and leaves nothing in the target's folder.
TEST_F(ExportCli, AFailedExportLeavesNothingBehind) {
    for (const char* option : {"--midi", "--wav"}) {
        SCOPED_TRACE(option);
        const fs::path target = root / "out" / "take.out";
        const ProgramResult run =
            runDrumkit("trap '' XFSZ; ulimit -f 0;", "--data-dir '" + (root / "data").string() +
                                                         "' --export take " + option + " '" +
                                                         target.string() + "'");
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find("cannot write"), std::string::npos) << run.output;
        EXPECT_TRUE(fs::is_empty(root / "out")) << entriesOf(root / "out").front();
    }
}
