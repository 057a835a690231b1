/*
 * Holds each way of renaming a file to the same promise: the move succeeds only if the target name
 * is free, and a failed move leaves the folder as it was. The suite is parameterised, so every
 * test runs once per listed NoReplaceWay, in its own scratch folder.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "PlistTestSupport.h"
#include "engine/io/RenameNoReplace.h"

namespace {

using engine::NoReplaceWay;
using testsupport::readBytes;
using testsupport::ScratchFolder;
using testsupport::writeBytes;

// Every way keeps the same promise, so each is held to it here, where all of them work.
class RenameNoReplace : public testing::TestWithParam<NoReplaceWay> {
  protected:
    bool move(const std::string& from, const std::string& to) {
        return engine::renameNoReplace(m_folder.file(from).c_str(), m_folder.file(to).c_str(),
                                       GetParam());
    }
    ScratchFolder m_folder;
};

TEST_P(RenameNoReplace, MovesToAFreeName) {
    writeBytes(m_folder.file("take"), "hits");
    ASSERT_TRUE(move("take", "take.plist"));
    // The old name must be gone too, which a way that links before it unlinks could miss.
    EXPECT_EQ(m_folder.entries(), std::vector<std::string>{"take.plist"});
    EXPECT_EQ(readBytes(m_folder.file("take.plist")), "hits");
}

TEST_P(RenameNoReplace, LeavesBothFilesWhenTheNameIsTaken) {
    writeBytes(m_folder.file("new"), "new");
    writeBytes(m_folder.file("old"), "old");
    // Cleared so that a value left by an earlier call cannot pass for this one's.
    errno = 0;
    EXPECT_FALSE(move("new", "old"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(readBytes(m_folder.file("new")), "new");
    EXPECT_EQ(readBytes(m_folder.file("old")), "old");
    EXPECT_EQ(m_folder.entries(), (std::vector<std::string>{"new", "old"}));
}

TEST_P(RenameNoReplace, AMissingSourceLeavesNothingBehind) {
    errno = 0;
    EXPECT_FALSE(move("missing", "target"));
    EXPECT_EQ(errno, ENOENT);
    // A way that reserves the target before moving must give it up again when the source is
    // missing.
    EXPECT_TRUE(m_folder.entries().empty());
}

TEST_P(RenameNoReplace, AnEmptyFileAtTheNameCountsAsTaken) {
    writeBytes(m_folder.file("new"), "new");
    writeBytes(m_folder.file("empty"), "");
    EXPECT_FALSE(move("new", "empty"));
    EXPECT_EQ(readBytes(m_folder.file("new")), "new");
    EXPECT_EQ(m_folder.entries(), (std::vector<std::string>{"empty", "new"}));
}

std::string wayName(const testing::TestParamInfo<NoReplaceWay>& way) {
    // Indexed by the enumerator's value, so the names must stay in the enum's order; GoogleTest
    // allows only letters, digits and underscores in them.
    static const char* const kNames[] = {"best", "renameFlag", "hardLink", "placeholder"};
    return kNames[static_cast<int>(way.param)];
}

INSTANTIATE_TEST_SUITE_P(Ways, RenameNoReplace,
                         testing::Values(NoReplaceWay::best, NoReplaceWay::renameFlag,
                                         NoReplaceWay::hardLink, NoReplaceWay::placeholder),
                         wayName);

}  // namespace
