/*
 * Checks that a folder read once into memory answers file lookups without going back to the disk.
 * The fixture gives each test a fresh temporary folder to fill; ResidentFiles::read then yields an
 * object, or null and a message. On that object, covers tells whether a path belongs to the folder
 * at all, and find gives the file's bytes or null.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/base/ResidentFiles.h"

using engine::ResidentFiles;

namespace {

class HeldFolder : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "drumkit-held-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs the string's own writable
        // buffer, and pattern holds the real folder name only after this call.
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        m_root = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    void write(const std::string& name, const std::string& bytes) {
        const std::filesystem::path path = m_root / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Plain concatenation rather than a path join keeps doubled slashes as written and lets
    // "-sibling/kit.txt" name a neighbouring folder.
    std::string at(const std::string& rest) const { return m_root.string() + rest; }

    std::filesystem::path m_root;
};

TEST_F(HeldFolder, HoldsEveryFileOfTheTreeByteForByte) {
    // The explicit length keeps the zero bytes; without it the string would end at the first one
    // and be empty.
    const std::string binary("\0\xff\x01png\0", 7);
    const std::string large(200000, 'x');  // more than one read's worth
    write("kit.txt", "snare\n");
    write("picture/ask/dialog.png", binary);
    write("sounds/long.ogg", large);
    write("sounds/empty.ogg", "");
    std::string error;
    const auto held = ResidentFiles::read(m_root.string(), error);
    ASSERT_TRUE(held) << error;
    // The folder's files are gone from the disk: the answers come from memory.
    std::filesystem::remove_all(m_root);
    std::filesystem::create_directories(m_root);

    EXPECT_EQ(held->fileCount(), 4u);
    // That is 6 + 7 + 200000 bytes; the empty file counts as a file but adds no bytes.
    EXPECT_EQ(held->byteCount(), 6u + binary.size() + large.size());
    struct Case {
        std::string path;
        std::optional<std::string> expected;  // nothing: no file there
    };
    for (const Case& c : {
             Case{at("/kit.txt"), "snare\n"}, Case{at("//picture/./ask//dialog.png"), binary},
             Case{at("/sounds/empty.ogg"), ""}, Case{at("/sounds/long.ogg"), large},
             Case{at("/sounds/missing.ogg"), std::nullopt},
             Case{at("/picture"), std::nullopt},  // a folder is no file
         }) {
        // A missing file and a subfolder are covered too: null from find then means there is no
        // such file, not that the path lies elsewhere.
        EXPECT_TRUE(held->covers(c.path)) << c.path;
        const std::string* bytes = held->find(c.path);
        if (!c.expected) {
            EXPECT_EQ(bytes, nullptr) << c.path;
        } else {
            ASSERT_NE(bytes, nullptr) << c.path;
            EXPECT_EQ(*bytes, *c.expected) << c.path;
        }
    }
}

TEST_F(HeldFolder, AnswersOnlyForPathsInsideIt) {
    write("kit.txt", "snare");
    std::string error;
    // A trailing slash on the folder must not change which paths match later.
    const auto held = ResidentFiles::read(m_root.string() + "/", error);
    ASSERT_TRUE(held) << error;
    ASSERT_NE(held->find(at("/kit.txt")), nullptr);
    for (const std::string& path : {
             at(""), at("/"),           // the folder itself
             at("-sibling/kit.txt"),    // a folder whose name starts alike
             at("/sounds/../kit.txt"),  // steps up: left to the file system
             std::string("kit.txt"),    // relative
         }) {
        EXPECT_FALSE(held->covers(path)) << path;
        EXPECT_EQ(held->find(path), nullptr) << path;
    }
}

TEST_F(HeldFolder, RefusesWhatIsNoFolder) {
    write("kit.txt", "snare");
    // A regular file, a missing folder and a relative path each give null, and the message has to
    // contain the path as it was passed in.
    for (const std::string& folder : {at("/kit.txt"), at("/missing"), std::string("relative")}) {
        std::string error;
        EXPECT_EQ(ResidentFiles::read(folder, error), nullptr) << folder;
        EXPECT_NE(error.find(folder), std::string::npos) << error;
    }
}

}  // namespace
