#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PlistTestSupport.h"
#include "engine/io/AtomicFileWriter.h"

namespace {

using testsupport::readBytes;
using testsupport::ScratchFolder;

class AtomicWrite : public testing::Test {
  protected:
    void TearDown() override { engine::setAtomicWriteHookForTesting({}); }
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
        EXPECT_EQ(std::filesystem::path(temporary).parent_path(),
                  std::filesystem::path(path).parent_path());
        return false;
    });
    EXPECT_FALSE(engine::writeFileAtomically(path, std::string(100000, 'n')));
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
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(engine::writeFileAtomically(path, "b"));
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(AtomicWrite, FailsWithoutAFolderOrAName) {
    EXPECT_FALSE(engine::writeFileAtomically(m_folder.file("no/such/folder/x"), "a"));
    EXPECT_FALSE(engine::writeFileAtomically(m_folder.path(), "a"));
    EXPECT_FALSE(engine::writeFileAtomically("", "a"));
    EXPECT_TRUE(m_folder.entries().empty());
}

}  // namespace
