#include <gtest/gtest.h>

#include <algorithm>

#include "PlistTestSupport.h"
#include "engine/io/AtomicFileWriter.h"
#include "engine/io/FileUtils.h"
#include "engine/io/PlistReader.h"
#include "engine/io/PlistScalar.h"
#include "engine/io/UserDefault.h"

namespace {

using engine::UserDefault;
using testsupport::ScratchFolder;

class StoredSettings : public testing::Test {
  protected:
    void SetUp() override { m_files.setWritablePath(m_folder.path()); }
    void TearDown() override { engine::setAtomicWriteHookForTesting({}); }
    std::string settingsFile() const { return m_folder.file(UserDefault::kFileName); }

    ScratchFolder m_folder;
    engine::FileUtils m_files;
};

TEST_F(StoredSettings, MissingKeysReadAsFalseAndZero) {
    UserDefault settings(m_files);
    EXPECT_FALSE(settings.getBoolForKey("isHaveSaveFileXml"));
    EXPECT_EQ(settings.getFloatForKey("drumVolume_4"), 0.0f);
    EXPECT_TRUE(m_folder.entries().empty());  // reading writes nothing
}

TEST_F(StoredSettings, FlushedValuesSurviveARestartExactly) {
    {
        UserDefault settings(m_files);
        EXPECT_EQ(settings.filePath(), settingsFile());
        settings.setBoolForKey("isHaveSaveFileXml", true);
        settings.setBoolForKey("off", false);
        settings.setFloatForKey("drumVolume_4", 0.3f);
        settings.setFloatForKey("drumVolume_5", 0.96f);
        settings.setFloatForKey("bgVolume", 1.0f / 3.0f);
        settings.setFloatForKey("tiny", 1e-7f);  // plain decimals, no exponent
        settings.setFloatForKey("large", 3e38f);
        EXPECT_EQ(settings.getFloatForKey("drumVolume_4"), 0.3f);
        ASSERT_TRUE(settings.flush());
        settings.setFloatForKey("drumVolume_4", 0.7f);  // never flushed
    }
    UserDefault restarted(m_files);
    EXPECT_TRUE(restarted.getBoolForKey("isHaveSaveFileXml"));
    EXPECT_FALSE(restarted.getBoolForKey("off"));
    EXPECT_EQ(restarted.getFloatForKey("drumVolume_4"), 0.3f);
    EXPECT_EQ(restarted.getFloatForKey("drumVolume_5"), 0.96f);
    EXPECT_EQ(restarted.getFloatForKey("bgVolume"), 1.0f / 3.0f);
    EXPECT_EQ(restarted.getFloatForKey("tiny"), 1e-7f);
    EXPECT_EQ(restarted.getFloatForKey("large"), 3e38f);
    // The file is a property list and nothing else was left in the folder.
    EXPECT_EQ(m_folder.entries(), std::vector<std::string>{UserDefault::kFileName});
    engine::RefPtr<engine::Dictionary> onDisk = engine::makeRef<engine::Dictionary>();
    EXPECT_EQ(engine::PlistReader::readFile(settingsFile(), *onDisk), engine::PlistReadResult::ok);
    EXPECT_EQ(onDisk->count(), 7u);
}

TEST_F(StoredSettings, ReadsTypedValuesWrittenByOtherTools) {
    testsupport::writeBytes(settingsFile(),
                            "<plist version=\"1.0\"><dict><key>t</key><true/><key>f</key><false/>"
                            "<key>one</key><integer>1</integer><key>v</key><real>0.25</real>"
                            "</dict></plist>");
    UserDefault settings(m_files);
    EXPECT_TRUE(settings.getBoolForKey("t"));
    EXPECT_FALSE(settings.getBoolForKey("f"));
    EXPECT_TRUE(settings.getBoolForKey("one"));
    EXPECT_EQ(settings.getFloatForKey("v"), 0.25f);
}

// The element a value is written in, as the reader tells it.
std::string elementOf(const engine::Ref* value) {
    const auto* scalar = dynamic_cast<const engine::PlistScalar*>(value);
    if (!scalar) return dynamic_cast<const engine::String*>(value) ? "string" : "none";
    switch (scalar->element()) {
        case engine::PlistElement::integer:
            return "integer";
        case engine::PlistElement::real:
            return "real";
        case engine::PlistElement::boolean:
            return "boolean";
        case engine::PlistElement::date:
            return "date";
        case engine::PlistElement::data:
            return "data";
    }
    return "?";
}

// A value the program did not change is written back in its own element; a changed one in the
// element its key had, when that element can hold it.
TEST_F(StoredSettings, ValuesKeepTheElementsAnotherToolWroteThemIn) {
    testsupport::writeBytes(
        settingsFile(),
        "<plist version=\"1.0\"><dict>"
        "<key>date</key><date>2024-03-05T14:07:09Z</date><key>data</key><data>AAE=</data>"
        "<key>tiny</key><real>1e-05</real><key>yes</key><true/><key>count</key><integer>12"
        "</integer><key>b</key><true/><key>bInteger</key><integer>1</integer><key>vReal</key>"
        "<real>0.25</real><key>vWhole</key><integer>1</integer><key>vHalf</key><integer>1"
        "</integer><key>vString</key><string>0.25</string><key>vBool</key><true/>"
        "<key>vDate</key><date>2024-03-05T14:07:09Z</date></dict></plist>");
    UserDefault settings(m_files);
    settings.setBoolForKey("b", false);
    settings.setBoolForKey("bInteger", false);
    settings.setFloatForKey("vReal", 0.5f);
    settings.setFloatForKey("vWhole", 2.0f);
    settings.setFloatForKey("vHalf", 0.5f);
    settings.setFloatForKey("vString", 0.5f);
    settings.setFloatForKey("vBool", 0.5f);
    settings.setFloatForKey("vDate", 0.5f);
    settings.setFloatForKey("new", 0.5f);
    settings.setFloatForKey("tiny", 1e-05f);  // the same value, in other digits: a change
    ASSERT_TRUE(settings.flush());

    const struct {
        const char* key;
        const char* element;
        const char* text;
    } expected[] = {
        // Not changed: as they were.
        {"date", "date", "2024-03-05T14:07:09Z"},
        {"data", "data", "AAE="},
        {"yes", "boolean", "true"},
        {"count", "integer", "12"},
        // Changed, in the element they had.
        {"b", "boolean", "false"},
        {"bInteger", "integer", "0"},
        {"vReal", "real", "0.5"},
        {"vWhole", "integer", "2"},
        {"tiny", "real", "0.00001"},
        // Changed, and the element cannot hold the value: a number stays a number where it can.
        {"vHalf", "real", "0.5"},
        {"vString", "string", "0.5"},
        {"vBool", "string", "0.5"},
        {"vDate", "string", "0.5"},
        {"new", "string", "0.5"},
    };
    engine::RefPtr<engine::Dictionary> onDisk = engine::makeRef<engine::Dictionary>();
    ASSERT_EQ(engine::PlistReader::readFile(settingsFile(), *onDisk), engine::PlistReadResult::ok);
    EXPECT_EQ(onDisk->count(), std::size(expected));
    for (const auto& e : expected) {
        EXPECT_EQ(elementOf(onDisk->objectForKey(e.key)), e.element) << e.key;
        EXPECT_EQ(onDisk->valueForKey(e.key), e.text) << e.key;
    }
    UserDefault reread(settingsFile());
    EXPECT_FALSE(reread.getBoolForKey("b"));
    EXPECT_FALSE(reread.getBoolForKey("bInteger"));
    EXPECT_TRUE(reread.getBoolForKey("yes"));
    EXPECT_EQ(reread.getFloatForKey("tiny"), 1e-05f);
    EXPECT_EQ(reread.getFloatForKey("vWhole"), 2.0f);
}

// Whatever a damaged file still holds is kept; the file itself is moved aside under a dated
// name (so nothing is overwritten), which one line on stderr names.
TEST_F(StoredSettings, ADamagedFileKeepsItsReadableValuesAndIsKeptAside) {
    struct Case {
        std::string bytes;
        float bgVolume;  // what still reads
    };
    const Case cases[] = {
        {std::string("\x00\x01garbage\xFF", 11), 0.0f},
        {"<plist><dict><key>bgVol", 0.0f},
        {"<plist><array/></plist>", 0.0f},
        {"", 0.0f},
        {"<plist><dict><key>bgVolume</key><string>0.5</string><key>drumVolume_3</key><str", 0.5f},
        {"<plist><dict><key>bgVolume</key><real>0.25</real><key>x</key><dict><key>a</key>", 0.25f},
    };
    int kept = 0;
    for (const Case& c : cases) {
        testsupport::writeBytes(settingsFile(), c.bytes);
        testing::internal::CaptureStderr();
        {
            UserDefault settings(m_files);
            EXPECT_FALSE(settings.getBoolForKey("isHaveSaveFileXml"));
            EXPECT_EQ(settings.getFloatForKey("bgVolume"), c.bgVolume);
            EXPECT_EQ(settings.hasValueForKey("bgVolume"), c.bgVolume != 0.0f);
            EXPECT_EQ(settings.getFloatForKey("drumVolume_3"), 0.0f);
            ASSERT_NE(settings.keptAsidePath(), "");
            EXPECT_EQ(testsupport::readBytes(settings.keptAsidePath()), c.bytes);
            ++kept;
            settings.setFloatForKey("drumVolume_3", 0.75f);
            ASSERT_TRUE(settings.flush());
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("is damaged"), std::string::npos) << said;
        UserDefault restarted(m_files);
        EXPECT_EQ(restarted.getFloatForKey("bgVolume"), c.bgVolume);
        EXPECT_EQ(restarted.getFloatForKey("drumVolume_3"), 0.75f);
        EXPECT_EQ(restarted.keptAsidePath(), "");
    }
    // The new file and every damaged one, none overwritten by another.
    EXPECT_EQ(m_folder.entries().size(), static_cast<size_t>(kept) + 1);
}

// A settings file that cannot be read is not taken for a missing one: it is reported, moved
// aside untouched, and the new file gets the usual permissions instead of copying its 000.
TEST_F(StoredSettings, AnUnreadableFileIsReportedKeptAndNotCopiedInMode) {
    {
        UserDefault before(m_files);
        before.setFloatForKey("bgVolume", 0.5f);
        ASSERT_TRUE(before.flush());
    }
    const std::string original = testsupport::readBytes(settingsFile());
    ASSERT_EQ(::chmod(settingsFile().c_str(), 0), 0);
    const std::string file = settingsFile();
    EXPECT_TRUE(testsupport::runAsOrdinaryUser(m_folder.path(), [&] {
        const mode_t mask = ::umask(022);
        UserDefault settings(file);
        bool ok = settings.getFloatForKey("bgVolume") == 0.0f && !settings.keptAsidePath().empty();
        settings.setFloatForKey("drumVolume_1", 0.25f);
        ok = ok && settings.flush();
        struct stat status {};
        ok = ok && ::stat(file.c_str(), &status) == 0 && (status.st_mode & 0777) == 0644;
        ok = ok && ::stat(settings.keptAsidePath().c_str(), &status) == 0 &&
             (status.st_mode & 0777) == 0;
        ok = ok && UserDefault(file).getFloatForKey("drumVolume_1") == 0.25f;
        ::umask(mask);
        return ok;
    }));
    // The kept file is the old one, byte for byte.
    int unreadable = 0;
    for (const std::string& name : m_folder.entries()) {
        if (name.rfind(std::string(UserDefault::kFileName) + ".unreadable-", 0) == 0) {
            ++unreadable;
            EXPECT_EQ(testsupport::readBytes(m_folder.file(name)), original);
        }
    }
    EXPECT_EQ(unreadable, 1);
}

TEST_F(StoredSettings, AFailedFlushKeepsTheOldFileAndTheValuesInMemory) {
    UserDefault settings(m_files);
    settings.setFloatForKey("bgVolume", 0.2f);
    ASSERT_TRUE(settings.flush());
    const std::string before = testsupport::readBytes(settingsFile());

    engine::setAtomicWriteHookForTesting([](const std::string&) { return false; });
    settings.setFloatForKey("bgVolume", 0.9f);
    EXPECT_FALSE(settings.flush());
    EXPECT_EQ(testsupport::readBytes(settingsFile()), before);
    EXPECT_EQ(settings.getFloatForKey("bgVolume"), 0.9f);

    engine::setAtomicWriteHookForTesting({});
    ASSERT_TRUE(settings.flush());
    EXPECT_EQ(UserDefault(m_files).getFloatForKey("bgVolume"), 0.9f);
}

}  // namespace

namespace {

// Replaces one value in the settings file, as someone editing it while the program runs does.
void editFile(const std::string& path, const std::string& key, float value) {
    engine::RefPtr<engine::Dictionary> values = engine::makeRef<engine::Dictionary>();
    ASSERT_EQ(engine::PlistReader::readFile(path, *values), engine::PlistReadResult::ok);
    UserDefault writer(path);
    for (const auto& k : values->allKeys()) writer.setFloatForKey(k, writer.getFloatForKey(k));
    writer.setFloatForKey(key, value);
    ASSERT_TRUE(writer.flush());
}

}  // namespace

// The file is only written when a value changed, and then only the changed values replace what
// the file holds: an edit made to the file while the program runs survives the program's
// flushes, and storing a value equal to the stored one writes nothing.
TEST_F(StoredSettings, AFlushWritesOnlyChangedValuesOverTheFileAsItIsNow) {
    UserDefault settings(m_files);
    settings.setFloatForKey("drumVolume_4", 0.5f);
    settings.setFloatForKey("drumVolume_6", 0.5f);
    ASSERT_TRUE(settings.flush());

    editFile(settingsFile(), "drumVolume_6", 0.2f);
    const auto edited = std::filesystem::last_write_time(settingsFile());
    settings.setFloatForKey("drumVolume_4", 0.5f);  // the same value: no change
    ASSERT_TRUE(settings.flush());
    EXPECT_EQ(std::filesystem::last_write_time(settingsFile()), edited);
    EXPECT_EQ(UserDefault(settingsFile()).getFloatForKey("drumVolume_6"), 0.2f);

    settings.setFloatForKey("drumVolume_4", 0.8f);
    ASSERT_TRUE(settings.flush());
    UserDefault reread(settingsFile());
    EXPECT_EQ(reread.getFloatForKey("drumVolume_4"), 0.8f);
    EXPECT_EQ(reread.getFloatForKey("drumVolume_6"), 0.2f);    // the edit is kept
    EXPECT_EQ(settings.getFloatForKey("drumVolume_6"), 0.2f);  // and now read by the program
}
