/*
 * Pins the names under which settings are stored and checks the accessors that read and write them
 * through the installed settings service. The stored tests run against a real file in a scratch
 * folder: values are set, flushed, and read again by a fresh settings object that takes over the
 * slot. The last test empties the slot to show what the accessors do without a service.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "SettingsKeys.h"
#include "engine/base/Log.h"
#include "engine/base/ScopedSlot.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"

namespace {

// These strings are what the settings file contains, so changing one would leave values saved
// under the old name unread. Pad numbers run from 0 to 9 and are appended as they are.
TEST(SettingsKeys, KeyNames) {
    EXPECT_STREQ(SettingsKeys::kIsHaveSaveFileXml, "isHaveSaveFileXml");
    EXPECT_STREQ(SettingsKeys::kBgVolume, "bgVolume");
    EXPECT_EQ(SettingsKeys::drumVolumeKey(0), "drumVolume_0");
    EXPECT_EQ(SettingsKeys::drumVolumeKey(4), "drumVolume_4");
    EXPECT_EQ(SettingsKeys::drumVolumeKey(9), "drumVolume_9");
}

class StoredSettingsKeys : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "drumkit-keys-XXXXXX").string();
        m_folder = ::mkdtemp(pattern.data());
        m_files.setWritablePath(m_folder);
        restart();
    }
    void TearDown() override {
        m_installed.reset();
        std::filesystem::remove_all(m_folder);
    }
    // A new settings object over the same file, as at the next start of the app.
    void restart() {
        // The slot is emptied before the object is replaced, because the assignment destroys the
        // old settings while the slot would still point to them.
        m_installed.reset();
        m_settings = std::make_unique<engine::UserDefault>(m_files);
        m_installed.emplace(&engine::Context::userDefault, m_settings.get());
    }

    std::string m_folder;
    engine::FileUtils m_files;
    std::unique_ptr<engine::UserDefault> m_settings;
    // Optional so that it can be taken down and set up again within one test. As the last member
    // it is also destroyed before the settings it points to.
    std::optional<engine::ScopedSlot<engine::UserDefault>> m_installed;
};

TEST_F(StoredSettingsKeys, NeverWrittenKeysReadAsFalseAndZero) {
    EXPECT_FALSE(SettingsKeys::isHaveSaveFileXml());
    for (int pad = 0; pad < 10; ++pad) EXPECT_EQ(SettingsKeys::drumVolume(pad), 0.0f) << pad;
    EXPECT_EQ(SettingsKeys::bgVolume(), 0.0f);
}

TEST_F(StoredSettingsKeys, EachPadHasItsOwnKeyAndValuesPersistAfterFlush) {
    SettingsKeys::setHaveSaveFileXml(true);
    // Each pad gets a different value, for example 0.3 for pad 3, so two pads sharing a key would
    // be noticed.
    for (int pad = 0; pad < 10; ++pad) SettingsKeys::setDrumVolume(pad, pad / 10.0f);
    SettingsKeys::setBgVolume(0.96f);
    ASSERT_TRUE(SettingsKeys::flush());
    restart();
    EXPECT_TRUE(SettingsKeys::isHaveSaveFileXml());
    for (int pad = 0; pad < 10; ++pad) {
        EXPECT_EQ(SettingsKeys::drumVolume(pad), pad / 10.0f) << pad;
        // Reading by key as well proves that the accessor and drumVolumeKey agree on the name.
        EXPECT_EQ(m_settings->getFloatForKey(SettingsKeys::drumVolumeKey(pad)), pad / 10.0f);
    }
    EXPECT_EQ(SettingsKeys::bgVolume(), 0.96f);
}

TEST_F(StoredSettingsKeys, WithoutSettingsServiceReadsZeroAndAsserts) {
    const engine::ScopedSlot<engine::UserDefault> none(&engine::Context::userDefault, nullptr);
    const int before = engine::assertCount();
    EXPECT_EQ(SettingsKeys::drumVolume(3), 0.0f);
    SettingsKeys::setBgVolume(1.0f);
    EXPECT_FALSE(SettingsKeys::flush());
    // The read, the write and the flush raise one assertion each, which makes three.
    EXPECT_EQ(engine::assertCount(), before + 3);
}

}  // namespace
