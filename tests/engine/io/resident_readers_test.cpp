#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "PlistTestSupport.h"
#include "engine/audio/AudioFile.h"
#include "engine/base/ResidentFiles.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Image.h"
#include "tests/engine/audio/ToneFile.h"
#include "tests/engine/render/PvrCczWriter.h"

// The readers of the start-up's loads (the file lookup, the picture decoder, the sound files)
// take a held folder's files from memory: once held, the files are removed from the disk and
// still read, while a file outside the folder still comes from the disk.

namespace {

using testsupport::ScratchFolder;
using testsupport::writeBytes;

TEST(ResidentReaders, ReadTheHeldFolderFromMemoryAndTheRestFromDisk) {
    ScratchFolder resources;
    ScratchFolder elsewhere;
    writeBytes(resources.file("picture/kit.pvr.ccz"), makePvrCcz({}));
    writeBytes(resources.file("picture/kit.plist"), "<plist/>");
    std::filesystem::create_directories(resources.file("sounds"));
    const std::vector<float> tone = tonefile::sine(480, 440.0, 48000, 0.5f, 2);
    ASSERT_TRUE(tonefile::write(resources.file("sounds/snare.wav"), tone, 2, 48000));
    writeBytes(elsewhere.file("saved.txt"), "on disk");

    std::string error;
    auto held = engine::ResidentFiles::read(resources.path(), error);
    ASSERT_TRUE(held) << error;
    engine::holdResidentFiles(std::move(held));
    std::filesystem::remove_all(resources.path());
    // Made after the hold: not part of the folder as held.
    writeBytes(resources.file("picture/late.png"), "late");

    engine::FileUtils files;
    files.setResourceRoot(resources.path());
    files.setSearchPaths({"sounds", "picture"});
    EXPECT_EQ(files.fullPathForFilename("kit.plist"), resources.file("picture/kit.plist"));
    EXPECT_EQ(files.getStringFromFile("kit.plist"), "<plist/>");
    EXPECT_EQ(files.fullPathForFilename("late.png"), "");
    EXPECT_EQ(files.getDataFromFile(elsewhere.file("saved.txt")), "on disk");

    const engine::ImageResult picture =
        engine::decodeImageFile(resources.file("picture/kit.pvr.ccz"));
    ASSERT_TRUE(picture.image) << engine::imageErrorText(picture.error);
    EXPECT_EQ(picture.image->rgba, patternPixels(3, 2));
    EXPECT_EQ(engine::decodeImageFile(resources.file("picture/late.png")).error,
              engine::ImageError::missing);

    engine::AudioFile sound;
    ASSERT_TRUE(sound.open(resources.file("sounds/snare.wav"))) << sound.error();
    EXPECT_EQ(sound.channelCount(), 2);
    EXPECT_EQ(sound.frameCount(), 480);
    std::vector<float> samples(tone.size());
    EXPECT_EQ(sound.read(samples.data(), 480), 480);
    EXPECT_EQ(samples, tone);
    // Seeking works within the held bytes; reading past the end ends cleanly.
    ASSERT_TRUE(sound.seek(470));
    EXPECT_EQ(sound.read(samples.data(), 480), 10);
    EXPECT_EQ(samples[0], tone[940]);
    engine::AudioFile missing;
    EXPECT_FALSE(missing.open(resources.file("sounds/kick.wav")));
    EXPECT_FALSE(missing.error().empty());

    engine::holdResidentFiles(nullptr);
    EXPECT_EQ(engine::residentFiles(), nullptr);
}

}  // namespace
