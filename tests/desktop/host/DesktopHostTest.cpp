#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "HostActivity.h"
#include "RV/RV_JniManage.h"
#include "RV/RV_MusicManager.h"
#include "desktop/DesktopHost.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/ScopedSlot.h"
#include "engine/runtime/HostMethodRegistry.h"
#include "tests/desktop/host/SongFiles.h"

namespace {

// The desktop host installed in the context over a headless audio engine, with a demo folder
// and a user music folder of its own.
class DesktopHostFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(
            songs.song("demo/groove.wav", 1.0, SF_FORMAT_WAV | SF_FORMAT_PCM_16, "Demo Groove")
                .empty());
        ASSERT_FALSE(songs.song("user/mine.ogg", 0.5, SF_FORMAT_OGG | SF_FORMAT_VORBIS).empty());
        ASSERT_FALSE(songs.song("extra/other.wav", 0.5).empty());
        const char* previous = getenv("XDG_MUSIC_DIR");
        if (previous) m_previousMusicDir = previous;
        setenv("XDG_MUSIC_DIR", (songs.root / "user").c_str(), 1);

        engine::AudioOptions options;
        options.headless = true;
        ASSERT_TRUE(audio.open(options));
    }
    void TearDown() override {
        host.reset();
        audio.close();
        if (m_previousMusicDir) {
            setenv("XDG_MUSIC_DIR", m_previousMusicDir->c_str(), 1);
        } else {
            unsetenv("XDG_MUSIC_DIR");
        }
    }

    void makeHost(std::vector<std::string> musicDirs = {}) {
        host = std::make_unique<desktop::DesktopHost>(
            registry, &audio, (songs.root / "demo").string(), std::move(musicDirs),
            [this] { ++quitRequests; });
    }
    std::string at(const std::string& relative) const { return (songs.root / relative).string(); }

    SongFolder songs;
    engine::AudioEngine audio;
    engine::HostMethodRegistry registry;
    // The app's call helper finds the host's methods through the installed registry.
    engine::ScopedSlot<engine::HostMethodRegistry> installed{&engine::Context::hostMethods,
                                                             &registry};
    std::unique_ptr<desktop::DesktopHost> host;
    int quitRequests = 0;

  private:
    std::optional<std::string> m_previousMusicDir;
};

TEST_F(DesktopHostFixture, RegistersEveryHostMethodForItsLifetime) {
    const std::vector<std::pair<const char*, const char*>> methods = {
        {"showEnterAd", "()V"},
        {"KeyBackClick", "()V"},
        {"getGiftNum", "()I"},
        {"LinkVantoqApps", "()V"},
        {"resetMusicData", "()V"},
        {"getMusicName", "()[Ljava/lang/String;"},
        {"getMusicURL", "()[Ljava/lang/String;"},
        {"initPlayerWithURL", "(Ljava/lang/String;)V"},
        {"playMusic", "()V"},
        {"playMusicAtTime", "(D)V"},
        {"playMusicAtTimeOnSample", "(DJ)V"},
        {"stopMusic", "()V"},
        {"setvolume", "(F)V"},
        {"isMusicPlaying", "()Z"},
        {"getMusicTimes", "()D"},
        {"getMusicCurTimes", "()D"},
        {"getCurMusicURL", "()Ljava/lang/String;"},
    };
    // Someone else's method under the same class path stays when the host goes.
    registry.add(kHostActivityClassPath, "otherMethod", "()V", [] {});
    makeHost();
    EXPECT_EQ(registry.size(), static_cast<int>(methods.size()) + 1);
    for (const auto& [name, signature] : methods) {
        EXPECT_NE(registry.find(kHostActivityClassPath, name, signature), nullptr) << name;
    }
    host.reset();
    EXPECT_EQ(registry.size(), 1);
}

TEST_F(DesktopHostFixture, HooksAndBackKey) {
    makeHost();
    RV_JniManage* jni = RV_JniManage::sharedManage();
    jni->getStaticMethod(kHostActivityClassPath, "showEnterAd");
    jni->getStaticMethod(kHostActivityClassPath, "LinkVantoqApps");
    EXPECT_EQ(jni->getStaticMethodWithInt_R(kHostActivityClassPath, "getGiftNum"), 0);
    EXPECT_EQ(quitRequests, 0);
    jni->getStaticMethod(kHostActivityClassPath, "KeyBackClick");
    EXPECT_EQ(quitRequests, 1);
}

TEST_F(DesktopHostFixture, ScansDemoSongsThenTheUserFolder) {
    makeHost();
    RV_MusicManager::resetMusicData();
    EXPECT_EQ(RV_MusicManager::getMusicName(), (std::vector<std::string>{"Demo Groove", "mine"}));
    EXPECT_EQ(RV_MusicManager::getMusicURL(),
              (std::vector<std::string>{at("demo/groove.wav"), at("user/mine.ogg")}));
}

TEST_F(DesktopHostFixture, MusicDirsReplaceTheUserFolder) {
    makeHost({at("extra")});
    EXPECT_TRUE(RV_MusicManager::getMusicName().empty());  // nothing before the first scan
    RV_MusicManager::resetMusicData();
    EXPECT_EQ(RV_MusicManager::getMusicName(), (std::vector<std::string>{"Demo Groove", "other"}));
}

// Scanning on a worker: the list comes at start-up through the main-thread queue (a task the
// headless loop waits for); "resetMusicData" starts a new scan and, with a wait, returns with
// its list; without one the list stands until the scan is handed over.
TEST_F(DesktopHostFixture, ScansOnAWorkerAndHandsTheListOverOnTheMainThread) {
    engine::MainThreadQueue queue;
    makeHost();
    host->scanInBackground(queue, 0.0);
    queue.waitForTasks();
    EXPECT_TRUE(RV_MusicManager::getMusicName().empty());  // not handed over yet
    queue.drain();
    EXPECT_EQ(RV_MusicManager::getMusicName(), (std::vector<std::string>{"Demo Groove", "mine"}));

    ASSERT_FALSE(songs.song("user/new.wav", 0.5).empty());
    RV_MusicManager::resetMusicData();
    queue.waitForTasks();
    queue.drain();
    RV_MusicManager::resetMusicData();  // lists what the scan found
    EXPECT_EQ(RV_MusicManager::getMusicName(),
              (std::vector<std::string>{"Demo Groove", "mine", "new"}));
    queue.waitForTasks();
    queue.drain();

    // Waiting for the scan returns with it. The song is there before the scan starts: a scan
    // under way is waited for, not started again, so a file written during it may be missed.
    host.reset();
    ASSERT_FALSE(songs.song("user/newer.wav", 0.5).empty());
    makeHost();
    host->scanInBackground(queue, desktop::DesktopHost::kWaitForever);
    RV_MusicManager::resetMusicData();
    EXPECT_EQ(RV_MusicManager::getMusicName().size(), 4u);
    // A host that goes while its list is queued leaves nothing to run on it.
    host.reset();
    queue.waitForTasks();
    queue.drain();
}

// What the music library panel, the recorder and playback do with the host's player.
TEST_F(DesktopHostFixture, PlaysASongThroughTheBridge) {
    makeHost();
    RV_MusicManager::resetMusicData();
    const std::vector<std::string> locations = RV_MusicManager::getMusicURL();
    ASSERT_FALSE(locations.empty());

    RV_MusicManager::initPlayerWithURL(locations[0].c_str());
    RV_MusicManager::playMusic();
    RV_MusicManager::setvolume(0.8f);
    EXPECT_TRUE(RV_MusicManager::isMusicPlaying());
    EXPECT_DOUBLE_EQ(RV_MusicManager::getMusicTimes(), 1.0);
    audio.pull(24000);
    EXPECT_NEAR(RV_MusicManager::getMusicCurTimes(), 0.5, 0.005);
    const std::string held = RV_MusicManager::getCurMusicURL();
    EXPECT_EQ(held, locations[0]);

    RV_MusicManager::stopMusic();
    EXPECT_FALSE(RV_MusicManager::isMusicPlaying());

    // A replay restarts the stored song at the stored position.
    RV_MusicManager::initPlayerWithURL(held.c_str());
    RV_MusicManager::playMusicAtTime(0.9);
    EXPECT_TRUE(RV_MusicManager::isMusicPlaying());
    for (int i = 0; i < 10; ++i) audio.pull(800);
    EXPECT_FALSE(RV_MusicManager::isMusicPlaying());
    EXPECT_EQ(RV_MusicManager::getMusicCurTimes(), RV_MusicManager::getMusicTimes());

    // A replay's song starts on the sample its hits are counted from: until then the stored
    // position waits, from then on the song runs with the clock.
    RV_MusicManager::initPlayerWithURL(held.c_str());
    const int64_t start = audio.heardSample() + 9600;
    RV_MusicManager::playMusicAtTimeOnSample(0.25, start);
    EXPECT_TRUE(RV_MusicManager::isMusicPlaying());
    audio.pull(4800);
    EXPECT_NEAR(RV_MusicManager::getMusicCurTimes(), 0.25, 0.005);
    while (audio.heardSample() < start + 12000) audio.pull(800);
    const double ranSeconds = static_cast<double>(audio.heardSample() - start) / 48000;
    EXPECT_NEAR(RV_MusicManager::getMusicCurTimes(), 0.25 + ranSeconds, 0.005);
}

TEST_F(DesktopHostFixture, AnUnplayableLocationHoldsNothing) {
    makeHost();
    RV_MusicManager::initPlayerWithURL(at("demo").c_str());
    RV_MusicManager::playMusic();
    EXPECT_FALSE(RV_MusicManager::isMusicPlaying());
    EXPECT_EQ(RV_MusicManager::getMusicTimes(), 0.0);
    EXPECT_EQ(RV_MusicManager::getMusicCurTimes(), 0.0);
    EXPECT_EQ(RV_MusicManager::getCurMusicURL(), "");
}

}  // namespace
