#include <gtest/gtest.h>

#include "PlistTestSupport.h"
#include "engine/io/AtomicFileWriter.h"
#include "engine/io/FileUtils.h"
#include "engine/io/PlistReader.h"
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

TEST_F(StoredSettings, ACorruptFileReadsAsEmptyAndIsReplacedOnFlush) {
    for (const std::string& corrupt :
         {std::string("\x00\x01garbage\xFF", 11), std::string("<plist><dict><key>bgVol"),
          std::string("<plist><array/></plist>"), std::string()}) {
        testsupport::writeBytes(settingsFile(), corrupt);
        {
            UserDefault settings(m_files);
            EXPECT_FALSE(settings.getBoolForKey("isHaveSaveFileXml"));
            EXPECT_EQ(settings.getFloatForKey("bgVolume"), 0.0f);
            settings.setFloatForKey("bgVolume", 0.5f);
            ASSERT_TRUE(settings.flush());
        }
        UserDefault restarted(m_files);
        EXPECT_EQ(restarted.getFloatForKey("bgVolume"), 0.5f);
    }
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
