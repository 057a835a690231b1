/*
 * Checks that a save either replaces the whole file or leaves the old one untouched, and that
 * failures are reported. writeFileAtomically fills a hidden temporary file in the target's folder,
 * calls the test hook, then renames the file over the target; the hook lets a test fail or kill
 * the save at that last moment. Hook and failure record are global to the process, so the fixture
 * resets them. Other tests cover permissions, temporary files left by dead processes, and the
 * messages on stderr.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PlistTestSupport.h"
#include "engine/io/AtomicFileWriter.h"
#include "engine/io/FileUtils.h"
#include "engine/io/PlistWriter.h"
#include "engine/io/SaveFailures.h"

namespace {

using testsupport::readBytes;
using testsupport::ScratchFolder;

class AtomicWrite : public testing::Test {
  protected:
    void SetUp() override { engine::resetSaveFailures(); }
    void TearDown() override {
        // A hook may capture a test's locals by reference, so it must not outlive the test.
        engine::setAtomicWriteHookForTesting({});
        engine::resetSaveFailures();
    }
    ScratchFolder m_folder;
};

TEST_F(AtomicWrite, ReplacesTheFileAndLeavesNothingElse) {
    const std::string path = m_folder.file("rec.plist");
    ASSERT_TRUE(engine::writeFileAtomically(path, "old"));
    ASSERT_TRUE(engine::writeFileAtomically(path, "new content"));
    EXPECT_EQ(readBytes(path), "new content");
    EXPECT_EQ(m_folder.entries(), std::vector<std::string>{"rec.plist"});
}

TEST_F(AtomicWrite, AFailureBeforeTheRenameKeepsTheOldFileWhole) {
    const std::string path = m_folder.file("rec.plist");
    ASSERT_TRUE(engine::writeFileAtomically(path, "old content"));
    std::string seenTemporary;
    engine::setAtomicWriteHookForTesting([&](const std::string& temporary) {
        seenTemporary = temporary;
        // By now the new bytes are complete in the temporary file, in the same folder.
        EXPECT_EQ(readBytes(temporary), std::string(100000, 'n'));
        // A rename is atomic only within one file system, hence the same folder.
        EXPECT_EQ(std::filesystem::path(temporary).parent_path(),
                  std::filesystem::path(path).parent_path());
        // Returning false makes the save fail just before the rename; the temporary file must then
        // be removed.
        return false;
    });
    EXPECT_FALSE(engine::writeFileAtomically(path, std::string(100000, 'n')));
    // Shows that the hook ran; without this the checks inside it could be skipped unnoticed.
    EXPECT_FALSE(seenTemporary.empty());
    EXPECT_EQ(readBytes(path), "old content");
    EXPECT_EQ(m_folder.entries(), std::vector<std::string>{"rec.plist"});
}

TEST_F(AtomicWrite, AProcessKilledBeforeTheRenameKeepsTheOldFileWhole) {
    const std::string path = m_folder.file("rec.plist");
    ASSERT_TRUE(engine::writeFileAtomically(path, "old content"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // _exit skips destructors and cleanup, like a kill, and so also keeps the child from
        // deleting the parent's scratch folder. Status 3 proves that it died in the hook, as a
        // finished save would exit with 0.
        engine::setAtomicWriteHookForTesting([](const std::string&) -> bool { ::_exit(3); });
        engine::writeFileAtomically(path, "new content that never lands");
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(readBytes(path), "old content");
    // The stray temporary file is hidden and does not end in a file type the app lists.
    for (const std::string& name : m_folder.entries()) {
        if (name == "rec.plist") continue;
        EXPECT_EQ(name.front(), '.');
        EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
    }
}

TEST_F(AtomicWrite, KeepsThePermissionsOfTheReplacedFile) {
    const std::string path = m_folder.file("settings");
    ASSERT_TRUE(engine::writeFileAtomically(path, "a"));
    // The rename puts a new file in place, so the old mode survives only if it is carried over.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(engine::writeFileAtomically(path, "b"));
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(AtomicWrite, NewPermissionsWhenTheOldOnesDenyTheOwner) {
    const std::string path = m_folder.file("settings");
    // With this mask a file created as 0666 gets 0644, whatever the caller's mask was. The mask is
    // process-wide and is put back at the end.
    const mode_t mask = ::umask(022);
    // Each of these denies the owner reading, writing or both. Replacing still works, as a rename
    // needs rights on the folder, not on the file.
    for (mode_t old : {0000, 0200, 0400, 0055}) {
        ASSERT_TRUE(engine::writeFileAtomically(path, "a"));
        ASSERT_EQ(::chmod(path.c_str(), old), 0);
        ASSERT_TRUE(engine::writeFileAtomically(path, "b"));
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0644u) << std::oct << old;
    }
    ::umask(mask);
}

// Temporary files of saves that were cut short are removed when the folder is first used, but
// not those of a save that may still be running, nor files that only look similar.
TEST_F(AtomicWrite, StaleTemporaryFilesAreRemovedAtStart) {
    // A process that is gone: a child that has exited and been reaped.
    const pid_t gone = ::fork();
    // Reaping the child matters: until then it is a zombie whose pid still exists.
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string base = ".UserDefault.xml.";
    auto temporary = [&](pid_t pid, const char* rest) { return base + std::to_string(pid) + rest; };
    struct Case {
        std::string name;
        bool removed;
    };
    // The three near misses each break one rule: the ending, the number after the pid, or the
    // leading dot. The second name has dots of its own, so the pid cannot be found by counting
    // fields from the front.
    const std::vector<Case> cases = {
        {temporary(gone, ".0.1a2b3c.0.tmp"), true},
        {".2024-03-05 14:07:09.plist." + std::to_string(gone) + ".3.ff.1.tmp", true},
        {temporary(::getpid(), ".0.1a2b3c.0.tmp"), false},  // ours, written after we started
        {temporary(1, ".0.1a2b3c.0.tmp"), true},  // pid 1 started long before this file...
        {temporary(gone, ".0.1a2b3c.0.txt"), false},
        {temporary(gone, ".x.1a2b3c.0.tmp"), false},
        {"UserDefault.xml." + std::to_string(gone) + ".0.1a2b3c.0.tmp", false},  // not hidden
        {"UserDefault.xml", false},
        {"2024-03-05 14:07:09.plist", false},
    };
    for (const Case& c : cases) testsupport::writeBytes(m_folder.file(c.name), "x");
    // ...so a file of pid 1 is stale only if it is older than that process: make it so.
    const std::string pidOne = m_folder.file(cases[3].name);
    // Sets access and modification time to one second past the epoch, older than any running
    // process. Index 3 above is the pid 1 entry, so the order of cases matters.
    struct timespec old[2] = {{1, 0}, {1, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, pidOne.c_str(), old, 0), 0);
    // (and a file of pid 1 newer than it stays)
    const std::string recentOfOne = temporary(1, ".9.1a2b3c.0.tmp");
    testsupport::writeBytes(m_folder.file(recentOfOne), "x");

    engine::FileUtils files;
    files.setWritablePath(m_folder.path());
    // The result is dropped: the call counts as use of the folder, by the end of which the cleanup
    // must be done.
    files.getWritablePath();
    for (const Case& c : cases) {
        EXPECT_EQ(std::filesystem::exists(m_folder.file(c.name)), !c.removed) << c.name;
    }
    EXPECT_TRUE(std::filesystem::exists(m_folder.file(recentOfOne)));
}

// A save that fails says so once on stderr, naming the folder and the reason, is remembered
// for the end of the run, and reaches the app's listener once per folder and reason.
TEST_F(AtomicWrite, FailedSavesAreSaidOnceWithTheFolderAndTheReason) {
    struct Case {
        const char* name;
        std::function<std::string()> prepare;  // the path to save to
        const char* reason;
        // Root bypasses permission bits, so such a case cannot fail when run as root.
        bool asOrdinaryUser;
    };
    const Case cases[] = {
        {"the data folder is a file",
         [&] {
             testsupport::writeBytes(m_folder.file("data"), "not a folder");
             return m_folder.file("data/UserDefault.xml");
         },
         "Not a directory", false},
        {"a read-only folder",
         [&] {
             std::filesystem::create_directory(m_folder.file("readonly"));
             ::chmod(m_folder.file("readonly").c_str(), 0555);
             return m_folder.file("readonly/UserDefault.xml");
         },
         "Permission denied", true},
        {"a full disk",
         [&] {
             engine::setAtomicWriteHookForTesting([](const std::string&) {
                 // The reported reason comes from errno, so the hook sets it before failing.
                 errno = ENOSPC;
                 return false;
             });
             return m_folder.file("full/UserDefault.xml");
         },
         "No space left on device", false},
    };
    for (const Case& c : cases) {
        engine::resetSaveFailures();
        std::filesystem::create_directories(m_folder.file("full"));
        const std::string path = c.prepare();
        // May run in a forked child, where a failed EXPECT would not reach the parent, so
        // everything is folded into one bool.
        auto attempt = [&] {
            int heard = 0;
            engine::setSaveFailureListener([&](const engine::SaveFailure&) { ++heard; });
            testing::internal::CaptureStderr();
            const bool first = engine::writeFileAtomically(path, "a");
            const bool second = engine::writeFileAtomically(path, "b");
            const std::string said = testing::internal::GetCapturedStderr();
            const auto failure = engine::lastSaveFailure();
            const std::string folder = std::filesystem::path(path).parent_path().string();
            const std::string line = "cannot save in the folder \"" + folder + "\": " + c.reason;
            const size_t at = said.find(line);
            // Searching again from at + 1 would find a second copy of the line, so the two
            // searches together mean exactly once.
            const bool ok = !first && !second && engine::anySaveFailed() && failure &&
                            failure->folder == folder && failure->reason == c.reason &&
                            at != std::string::npos &&
                            said.find(line, at + 1) == std::string::npos && heard == 1;
            if (!ok) std::fprintf(stderr, "%s: %s\n", c.name, said.c_str());
            // The listener refers to heard, which dies on return.
            engine::setSaveFailureListener({});
            return ok;
        };
        EXPECT_TRUE(c.asOrdinaryUser ? testsupport::runAsOrdinaryUser(m_folder.path(), attempt)
                                     : attempt())
            << c.name;
        engine::setAtomicWriteHookForTesting({});
    }
}

TEST_F(AtomicWrite, FailsWithoutAFolderOrAName) {
    EXPECT_FALSE(engine::writeFileAtomically(m_folder.file("no/such/folder/x"), "a"));
    // This path ends with a slash, so it has no file name.
    EXPECT_FALSE(engine::writeFileAtomically(m_folder.path(), "a"));
    EXPECT_FALSE(engine::writeFileAtomically("", "a"));
    // Nothing was created on the way, not even the missing folders.
    EXPECT_TRUE(m_folder.entries().empty());
}

}  // namespace
