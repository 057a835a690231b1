/*
 * Checks how the store reads, edits, saves, deletes and renames property lists, using a folder
 * made afresh for each test. The fixture puts its own file service in the engine's slot, so the
 * names given to the store resolve against that folder, while the tests look at the disk directly
 * to judge the result. Edits change a dictionary in memory and a separate save writes it out, so
 * the tests build a dictionary, save it, then read it back or compare raw bytes. Refused or failed
 * operations show up as unchanged files, empty dictionaries or a raised assertion count, not as
 * return values.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "GameDataManager.h"
#include "engine/base/Log.h"
#include "engine/base/ScopedSlot.h"
#include "engine/base/String.h"
#include "engine/io/AtomicFileWriter.h"
#include "engine/io/FileUtils.h"

namespace {

using engine::Dictionary;
using engine::RefPtr;
using engine::String;

// A file that cannot be opened gives an empty string, since nothing is copied into the buffer.
// Binary mode keeps the bytes exact, so two snapshots can be compared.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// is complete when the function returns.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A writable folder inside a scratch folder (so names that climb out of it have somewhere to
// land), installed as the engine's file service.
class FileStore : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "drumkit-store-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs a mutable buffer and the pattern cannot
        // be a literal.
        m_scratch = ::mkdtemp(pattern.data());
        m_files.setWritablePath(m_scratch + "/data");
        // The path is read back instead of reusing the one passed in, because the tests append
        // file names directly to it and rely on its trailing separator.
        m_writable = m_files.getWritablePath();
    }
    void TearDown() override {
        // The hook outlives a single test, so it is cleared here; otherwise the failing hook of
        // one test would also break the saves of the next.
        engine::setAtomicWriteHookForTesting({});
        engine::AutoreleasePool::drain();
        std::filesystem::remove_all(m_scratch);
    }

    // Sorted because directory iteration has no fixed order. Subfolders are listed too, and a
    // leftover temporary file would show up as an extra name.
    std::vector<std::string> writableEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_writable)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    GameDataManager* store() { return GameDataManager::getInstance(); }

    std::string m_scratch;
    std::string m_writable;
    engine::FileUtils m_files;
    // Declared after the service it points to, so it is destroyed first and the slot never refers
    // to a dead object.
    engine::ScopedSlot<engine::FileUtils> m_installed{&engine::Context::fileUtils, &m_files};
};

// Both a name with no file and an empty name give a dictionary without entries, not null, so a
// caller can look up keys without a check.
TEST_F(FileStore, ReadingAMissingFileGivesAnEmptyDictionary) {
    Dictionary* dictionary = store()->readPlist("never written.plist", true);
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(dictionary->count(), 0u);
    EXPECT_TRUE(dictionary->allKeys().empty());
    EXPECT_EQ(store()->readPlist("", true)->count(), 0u);
}

// With a parent name the value goes into a nested dictionary, made on first use and reused
// afterwards: "k" and "j" both land in "p", so the top level has one key. A null parent puts the
// value at the top level instead.
TEST_F(FileStore, StoresOneOrTwoLevelsDeep) {
    Dictionary* dictionary = Dictionary::create();
    store()->writePlistDataWitchDic(dictionary, "ignored", "p", "k", String::create("a"));
    store()->writePlistDataWitchDic(dictionary, "ignored", "p", "j", String::create("b"));
    ASSERT_EQ(dictionary->allKeys(), std::vector<std::string>{"p"});
    Dictionary* parent = dictionary->dictionaryForKey("p");
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->count(), 2u);
    EXPECT_EQ(parent->valueForKey("k"), "a");
    EXPECT_EQ(parent->valueForKey("j"), "b");

    store()->writePlistDataWitchDic(dictionary, "", "p", "k", String::create("c"));
    // The pointer fetched before the write sees the new value, so the nested dictionary is changed
    // in place and not replaced.
    EXPECT_EQ(parent->valueForKey("k"), "c");

    store()->writePlistDataWitchDic(dictionary, "", nullptr, "top", String::create("1"));
    store()->writePlistDataWitchDic(dictionary, "", nullptr, "top", String::create("2"));
    EXPECT_EQ(dictionary->valueForKey("top"), "2");
    Dictionary* nested = Dictionary::create();
    // A value may itself be a dictionary, and it takes the place of the text stored under the same
    // key.
    store()->writePlistDataWitchDic(dictionary, "", nullptr, "top", nested);
    EXPECT_EQ(dictionary->objectForKey("top"), nested);

    // The store shares dictionaries: nothing is copied.
    EXPECT_EQ(dictionary->dictionaryForKey("p"), parent);
    // Nothing reached the disk.
    EXPECT_TRUE(writableEntries().empty());
}

TEST_F(FileStore, NeverOverwritesTextWithAParentDictionary) {
    Dictionary* dictionary = Dictionary::create();
    dictionary->setValue("p", "text");
    // The counter may already have been raised by earlier tests, so only the difference counts:
    // one refusal for a parent that holds text and one for a null value make two.
    const int before = engine::assertCount();
    store()->writePlistDataWitchDic(dictionary, "", "p", "k", String::create("a"));
    store()->writePlistDataWitchDic(dictionary, "", nullptr, "k", nullptr);
    EXPECT_EQ(engine::assertCount(), before + 2);
    EXPECT_EQ(dictionary->valueForKey("p"), "text");
    EXPECT_EQ(dictionary->count(), 1u);
}

// A round trip of a recording with fourteen entries: the song, twelve full hits and a last entry
// with only a time. Saving takes a full path, while reading takes the bare name in the writable
// folder.
TEST_F(FileStore, SavedRecordingReadsBackWithEntriesInTimeOrder) {
    Dictionary* recording = Dictionary::create();
    const std::string path = m_writable + "2024-03-05 14:07:09.plist";
    auto put = [&](const char* parent, const char* key, const std::string& text) {
        store()->writePlistDataWitchDic(recording, path, parent, key, String::create(text));
    };
    put("bgMusic", "beginTime", "12.300000");
    // The accented letter, ampersand and angle brackets must be escaped or encoded in the XML and
    // come back unchanged.
    put("bgMusic", "URL", "/music/Caf\u00E9 & <b>.ogg");
    put("bgMusic", "volume", "0.800000");
    // Running past 9 matters: sorted as text, "10" would come before "9", so twelve entries can
    // tell numeric order from text order.
    for (int i = 1; i <= 12; ++i) {
        const std::string key = std::to_string(i);
        put(key.c_str(), "drumTag", std::to_string(i % 10));
        put(key.c_str(), "time", "0.250000");
        put(key.c_str(), "volume", "1.000000");
    }
    put("13", "time", "2.000000");
    store()->savePlistDataWitchDic(recording, path);

    Dictionary* back = store()->readPlist("2024-03-05 14:07:09.plist", true);
    ASSERT_EQ(back->count(), 14u);
    EXPECT_EQ(back->dictionaryForKey("bgMusic")->valueForKey("URL"), "/music/Caf\u00E9 & <b>.ogg");
    float length = 0;
    for (const std::string& key : back->allKeys()) {
        const Dictionary* entry = back->dictionaryForKey(key);
        ASSERT_NE(entry, nullptr) << key;
        // The inner loop walks only the keys that were read back, so the counts are compared first
        // to catch a key lost on the way.
        EXPECT_EQ(entry->count(), recording->dictionaryForKey(key)->count()) << key;
        for (const std::string& inner : entry->allKeys()) {
            EXPECT_EQ(entry->valueForKey(inner),
                      recording->dictionaryForKey(key)->valueForKey(inner));
        }
        // The song has no "time", and its missing text has to convert to zero for the sum to hold:
        // 12 times 0.25 plus 2 is 5 seconds.
        length += engine::textToFloat(entry->valueForKey("time"));
    }
    EXPECT_FLOAT_EQ(length, 12 * 0.25f + 2.0f);

    // "10" follows "9" in the file, and the song entry comes after the numbered ones.
    const std::string xml = readBytes(path);
    EXPECT_LT(xml.find("<key>9</key>"), xml.find("<key>10</key>"));
    EXPECT_LT(xml.find("<key>13</key>"), xml.find("<key>bgMusic</key>"));
}

TEST_F(FileStore, EmptyAndNullDictionaries) {
    const std::string path = m_writable + "x.plist";
    store()->savePlistDataWitchDic(Dictionary::create(), path);
    EXPECT_NE(readBytes(path).find("<dict/>"), std::string::npos);
    EXPECT_EQ(store()->readPlist("x.plist", true)->count(), 0u);

    Dictionary* content = Dictionary::create();
    content->setValue("a", "1");
    store()->savePlistDataWitchDic(content, path);
    const std::string saved = readBytes(path);
    // Real content is on disk before the null save, so a null dictionary that emptied or rewrote
    // the file would show as a difference.
    store()->savePlistDataWitchDic(nullptr, path);
    EXPECT_EQ(readBytes(path), saved);
}

TEST_F(FileStore, AFailedSaveLeavesTheOldRecordingWhole) {
    const std::string path = m_writable + "rec.plist";
    Dictionary* recording = Dictionary::create();
    recording->setValue("1", "old");
    store()->savePlistDataWitchDic(recording, path);
    const std::string old = readBytes(path);

    // A hook that returns false makes the write fail. It stays in force until TearDown, covering
    // the save of "new" below.
    engine::setAtomicWriteHookForTesting([](const std::string&) { return false; });
    recording->setValue("1", "new");
    store()->savePlistDataWitchDic(recording, path);
    EXPECT_EQ(readBytes(path), old);
    // The single name shows that the failed write left no temporary file beside the recording.
    EXPECT_EQ(writableEntries(), std::vector<std::string>{"rec.plist"});
    EXPECT_EQ(store()->readPlist("rec.plist", true)->valueForKey("1"), "old");
}

// The second argument of readPlist chooses the place: false goes through the resource root and
// search paths, true looks in the writable folder.
TEST_F(FileStore, ReadsThroughTheResourceLookupWhenAsked) {
    std::filesystem::create_directories(m_scratch + "/res/sounds");
    writeBytes(m_scratch + "/res/sounds/kit.plist",
               "<plist><dict><key>a</key><string>1</string></dict></plist>");
    m_files.setResourceRoot(m_scratch + "/res");
    // No "fonts" folder exists here, so the lookup has to go on to the second search path to find
    // the file.
    m_files.setSearchPaths({"fonts", "sounds"});
    EXPECT_EQ(store()->readPlist("kit.plist", false)->valueForKey("a"), "1");
    EXPECT_EQ(store()->readPlist("kit.plist", true)->count(), 0u);
    EXPECT_EQ(store()->readPlist("missing.plist", false)->count(), 0u);
}

TEST_F(FileStore, DeletesOnlyBareNamesInTheWritableFolder) {
    writeBytes(m_writable + "a.plist", "a");
    store()->deletFile("a.plist");
    store()->deletFile("a.plist");  // already gone: nothing happens
    EXPECT_TRUE(writableEntries().empty());

    // Files a hostile or mistaken name could reach.
    writeBytes(m_scratch + "/outside.plist", "keep");
    std::filesystem::create_directories(m_writable + "sub");
    writeBytes(m_writable + "sub/inner.plist", "keep");
    // Covers an empty name, the dot names, a climb to the parent, a path into a subfolder, a
    // folder itself and an absolute path; none of them is a bare file name.
    for (const char* name :
         {"", ".", "..", "../outside.plist", "sub/inner.plist", "sub", "/etc/hostname"}) {
        store()->deletFile(name);
    }
    // This absolute path names a file that does exist, so its survival shows that the name was
    // refused, not merely unmatched.
    store()->deletFile((m_scratch + "/outside.plist").c_str());
    EXPECT_TRUE(std::filesystem::exists(m_scratch + "/outside.plist"));
    EXPECT_TRUE(std::filesystem::exists(m_writable + "sub/inner.plist"));
}

TEST_F(FileStore, RenamesWithinTheWritableFolderWithoutReplacingAnything) {
    writeBytes(m_writable + "2024-03-05 14:07:09.plist", "recording");
    store()->renameFile("2024-03-05 14:07:09.plist", "Alpha.plist");
    EXPECT_EQ(writableEntries(), std::vector<std::string>{"Alpha.plist"});
    EXPECT_EQ(readBytes(m_writable + "Alpha.plist"), "recording");

    writeBytes(m_writable + "Beta.plist", "other");
    store()->renameFile("Alpha.plist", "Beta.plist");  // taken: both stay as they are
    store()->renameFile("Alpha.plist", "Alpha.plist");
    // A missing source must not create the target either, which the listing below confirms by
    // having no "Gamma.plist".
    store()->renameFile("Missing.plist", "Gamma.plist");
    EXPECT_EQ(writableEntries(), (std::vector<std::string>{"Alpha.plist", "Beta.plist"}));
    EXPECT_EQ(readBytes(m_writable + "Alpha.plist"), "recording");
    EXPECT_EQ(readBytes(m_writable + "Beta.plist"), "other");

    struct Case {
        const char* from;
        const char* to;
    };
    for (const Case& c : {Case{"Alpha.plist", "../Alpha.plist"}, Case{"Alpha.plist", "sub/A.plist"},
                          Case{"Alpha.plist", ""}, Case{"Alpha.plist", "."},
                          Case{"Alpha.plist", ".."}, Case{"../x.plist", "x.plist"},
                          Case{"", "x.plist"}, Case{"Alpha.plist", "/tmp/Alpha.plist"}}) {
        store()->renameFile(c.from, c.to);
        // Checked after each pair, so that a failure names the rename that caused it.
        EXPECT_EQ(writableEntries(), (std::vector<std::string>{"Alpha.plist", "Beta.plist"}))
            << c.from << " -> " << c.to;
    }
    // The writable folder lies directly inside the scratch folder, so this is where
    // "../Alpha.plist" would have landed.
    EXPECT_FALSE(std::filesystem::exists(m_scratch + "/Alpha.plist"));
}

}  // namespace
