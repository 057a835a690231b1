/*
 * Checks file lookup, the writable folder and plain file operations against real files in scratch
 * folders. The lookup tests share a fixture that lays out a small resource tree before each test
 * and compares results relative to its root. The writable-folder tests steer the result through
 * environment variables held for a scope, so where each override begins and ends decides what a
 * check sees. The file operation tests look at what is left on disk as well as at return values.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "PlistTestSupport.h"
#include "engine/io/FileUtils.h"
#include "support/ScopedEnv.h"

namespace {

using engine::FileUtils;
using testsupport::ScratchFolder;
using testsupport::writeBytes;

// The order matters to the expectations: "fonts" comes first, so ask.png resolves there although
// picture/ask has one too. Subfolders are listed by themselves, because listing "picture" does not
// cover what lies below it.
const std::vector<std::string> kFolders = {"fonts", "sounds", "picture", "picture/NewAnimation",
                                           "picture/ask"};

class ResourceLookup : public testing::Test {
  protected:
    void SetUp() override {
        // Each file holds its own relative path as content, so reading one also shows which file
        // the lookup chose.
        for (const char* file : {"sounds/kick.ogg", "sounds/both.png", "picture/both.png",
                                 "picture/home.png", "picture/NewAnimation/NewAnimation.png",
                                 "picture/NewAnimation/NewAnimation.ExportJson",
                                 "picture/ask/ask.png", "rootonly.txt", "fonts/ask.png"}) {
            writeBytes(m_root.file(file), file);
        }
        // A folder with a file-like name inside a searched folder, which a check for mere
        // existence would wrongly accept.
        std::filesystem::create_directories(m_root.file("sounds/folder.ogg"));
        m_files.setResourceRoot(m_root.path());
        m_files.setSearchPaths(kFolders);
    }

    // Strips the root so that expectations do not depend on where the scratch folder lies. The
    // root path ends with its separator, so the rest starts with a name. An empty result stays
    // empty and means not found.
    std::string found(const std::string& name) {
        const std::string full = m_files.fullPathForFilename(name);
        if (full.empty()) return "";
        // rfind from position 0 is a starts-with test. Without it, substr would cut characters off
        // an unrelated path and hide where it came from.
        EXPECT_EQ(full.rfind(m_root.path(), 0), 0u) << full;
        return full.substr(m_root.path().size());
    }

    ScratchFolder m_root;
    FileUtils m_files;
};

TEST_F(ResourceLookup, FindsNamesInFolderOrderThenTheRoot) {
    struct Case {
        const char* name;
        const char* expected;
    };
    for (const Case& c : {
             Case{"kick.ogg", "sounds/kick.ogg"},
             Case{"both.png", "sounds/both.png"},  // "sounds" comes before "picture"
             Case{"home.png", "picture/home.png"},
             Case{"NewAnimation.png", "picture/NewAnimation/NewAnimation.png"},
             Case{"ask.png", "fonts/ask.png"},  // first folder in the list wins
             Case{"rootonly.txt", "rootonly.txt"},
             // A name with its own folder resolves through the root only.
             Case{"picture/NewAnimation/NewAnimation.ExportJson",
                  "picture/NewAnimation/NewAnimation.ExportJson"},
             Case{"NewAnimation/NewAnimation.ExportJson", ""}, Case{"missing.png", ""},
             Case{"", ""}, Case{"folder.ogg", ""},  // folders are not files
         }) {
        EXPECT_EQ(found(c.name), c.expected) << c.name;
        // An expected text that is not empty means the file must exist, so both calls have to
        // agree on each name.
        EXPECT_EQ(m_files.isFileExist(c.name), *c.expected != '\0') << c.name;
    }
}

TEST_F(ResourceLookup, NewFolderListReplacesTheOldOne) {
    m_files.setSearchPaths({"picture"});
    EXPECT_EQ(found("both.png"), "picture/both.png");
    EXPECT_EQ(found("kick.ogg"), "");
    // With no folders listed, the root itself is still searched.
    m_files.setSearchPaths({});
    EXPECT_EQ(found("rootonly.txt"), "rootonly.txt");
    EXPECT_EQ(m_files.getSearchPaths().size(), 0u);
}

TEST_F(ResourceLookup, AbsolutePathsAndReading) {
    const std::string kick = m_root.file("sounds/kick.ogg");
    EXPECT_EQ(m_files.fullPathForFilename(kick), kick);
    // An absolute path is checked too: a missing file gives an empty result, not the path handed
    // in.
    EXPECT_EQ(m_files.fullPathForFilename(m_root.file("nope")), "");
    EXPECT_EQ(m_files.getStringFromFile("kick.ogg"), "sounds/kick.ogg");
    EXPECT_EQ(m_files.getStringFromFile(kick), "sounds/kick.ogg");
    EXPECT_FALSE(m_files.getDataFromFile("missing.png").has_value());
    writeBytes(m_root.file("empty.txt"), "");
    // An empty file gives an engaged optional with empty text, while the missing file above gives
    // none.
    ASSERT_TRUE(m_files.getDataFromFile("empty.txt").has_value());
    EXPECT_EQ(*m_files.getDataFromFile("empty.txt"), "");
}

TEST(WritablePath, DefaultFollowsXdgDataHomeElseHome) {
    // Held for the whole test, while each XDG_DATA_HOME override ends with its block or loop pass.
    ScopedEnv home("HOME", "/home/tester");
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/data/xdg");
        EXPECT_EQ(FileUtils::defaultWritablePath(), "/data/xdg/drumkit/");
    }
    {
        // A separator already at the end must not be doubled.
        ScopedEnv xdg("XDG_DATA_HOME", "/data/xdg/");
        EXPECT_EQ(FileUtils::defaultWritablePath(), "/data/xdg/drumkit/");
    }
    // The cast gives the braced list a single element type; a bare nullptr beside string literals
    // would not deduce.
    for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
        ScopedEnv xdg("XDG_DATA_HOME", ignored);
        EXPECT_EQ(FileUtils::defaultWritablePath(), "/home/tester/.local/share/drumkit/");
    }
    // A relative or empty HOME is ignored the same way: the home folder then comes from the
    // user database, never from the current folder.
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    std::string fromDatabase;
    {
        // The result without HOME serves as the reference for the unusable values below.
        ScopedEnv unset("HOME", nullptr);
        fromDatabase = FileUtils::defaultWritablePath();
    }
    ASSERT_EQ(fromDatabase.front(), '/');
    for (const char* ignored : {"", "relative/home", "./home", "~"}) {
        ScopedEnv relative("HOME", ignored);
        EXPECT_EQ(FileUtils::defaultWritablePath(), fromDatabase) << ignored;
    }
}

TEST(WritablePath, IsCreatedOnFirstUseAndEndsWithASeparator) {
    ScratchFolder scratch;
    FileUtils files;
    files.setWritablePath(scratch.file("a/b"));
    // Setting the path creates nothing. The first getWritablePath call makes both missing levels,
    // so this check must come before it.
    EXPECT_FALSE(std::filesystem::exists(scratch.file("a/b")));
    EXPECT_EQ(files.getWritablePath(), scratch.file("a/b/"));
    EXPECT_TRUE(std::filesystem::is_directory(scratch.file("a/b")));

    ScopedEnv xdg("XDG_DATA_HOME", scratch.file("xdg").c_str());
    FileUtils byDefault;
    EXPECT_EQ(byDefault.getWritablePath(), scratch.file("xdg/drumkit/"));
    EXPECT_TRUE(std::filesystem::is_directory(scratch.file("xdg/drumkit")));
}

TEST(FileOperations, RenameNeverReplacesAndRemoveToleratesMissing) {
    ScratchFolder scratch;
    FileUtils files;
    writeBytes(scratch.file("a"), "A");
    writeBytes(scratch.file("b"), "B");
    EXPECT_FALSE(files.renameFileNoReplace(scratch.file("a"), scratch.file("b")));
    EXPECT_EQ(testsupport::readBytes(scratch.file("a")), "A");
    EXPECT_EQ(testsupport::readBytes(scratch.file("b")), "B");
    // A failed rename must not leave "c" behind, or the next rename would find its target taken.
    EXPECT_FALSE(files.renameFileNoReplace(scratch.file("missing"), scratch.file("c")));
    EXPECT_TRUE(files.renameFileNoReplace(scratch.file("a"), scratch.file("c")));
    EXPECT_EQ(scratch.entries(), (std::vector<std::string>{"b", "c"}));

    EXPECT_TRUE(files.removeFile(scratch.file("b")));
    // The file is already gone here, and that still counts as success.
    EXPECT_TRUE(files.removeFile(scratch.file("b")));
    EXPECT_EQ(scratch.entries(), std::vector<std::string>{"c"});
}

TEST(FileOperations, BareFileNames) {
    for (const char* bare : {"a.plist", "2024-03-05 14:07:09.plist", ".hidden", "..x", "a\\b"}) {
        EXPECT_TRUE(FileUtils::isBareFileName(bare)) << bare;
    }
    // These are std::string so that the last one can carry its length of 3. As a C string it would
    // end at the NUL and look like the bare name "a".
    for (const std::string& notBare :
         {std::string(), std::string("."), std::string(".."), std::string("a/b"),
          std::string("/abs"), std::string("../x.plist"), std::string("dir/"),
          std::string("a\0b", 3)}) {
        EXPECT_FALSE(FileUtils::isBareFileName(notBare)) << notBare;
    }
}

}  // namespace
