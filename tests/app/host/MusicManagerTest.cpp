/*
 * Checks the static calls of RV_MusicManager from the caller's side: which host method each one
 * reaches, how often, and with what values. MusicHost supplies a full set of music methods that
 * store their arguments in fields or return fixed results, while a plain TestHost stands for a
 * host that has none. Either must be alive when the manager is called, because constructing it is
 * what installs its registry.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "RV/RV_MusicManager.h"
#include "app/host/TestHost.h"
#include "engine/base/Log.h"

namespace {

// A host whose music methods all exist and report what they were given.
struct MusicHost : TestHost {
    // The numbers start at -1, which no test passes, so a field that was never written cannot look
    // like a delivered value.
    std::string location;
    double position = -1;
    int64_t sample = -1;
    float volume = -1;

    // The lambdas that store or read fields hold this, so the object has to stay where it was
    // built; the deleted copy operations of TestHost also rule out moving it.
    MusicHost() {
        add("resetMusicData", "()V", [] {});
        add("getMusicName", "()[Ljava/lang/String;", [] {
            return std::vector<std::string>{"Zebra", "Ärger", "鼓"};
        });
        // One entry fewer than the names above, which lets a test see that the lists are not
        // trimmed to match.
        add("getMusicURL", "()[Ljava/lang/String;", [] {
            return std::vector<std::string>{"/z.ogg", "/a.ogg"};
        });
        add("initPlayerWithURL", "(Ljava/lang/String;)V",
            [this](const std::string& url) { location = url; });
        add("playMusic", "()V", [] {});
        add("playMusicAtTime", "(D)V", [this](double seconds) { position = seconds; });
        // In the signature D is the double of seconds and J the 64-bit sample; both are stored so
        // that each can be checked.
        add("playMusicAtTimeOnSample", "(DJ)V", [this](double seconds, int64_t at) {
            position = seconds;
            sample = at;
        });
        add("stopMusic", "()V", [] {});
        add("setvolume", "(F)V", [this](float v) { volume = v; });
        add("isMusicPlaying", "()Z", [] { return true; });
        add("getMusicTimes", "()D", [] { return 185.7; });
        add("getMusicCurTimes", "()D", [] { return 12.25; });
        add("getCurMusicURL", "()Ljava/lang/String;", [this] { return location; });
    }
};

// Pairs a manager call with the name under which TestHost counts it.
struct Operation {
    const char* hostMethod;
    std::function<void()> call;
};

// Each operation reaches exactly its own host method, exactly once.
TEST(MusicManager, EachOperationIsOneCallOfItsHostMethod) {
    const std::vector<Operation> operations = {
        {"resetMusicData", [] { RV_MusicManager::resetMusicData(); }},
        {"getMusicName", [] { RV_MusicManager::getMusicName(); }},
        {"getMusicURL", [] { RV_MusicManager::getMusicURL(); }},
        {"initPlayerWithURL", [] { RV_MusicManager::initPlayerWithURL("/a.ogg"); }},
        {"playMusic", [] { RV_MusicManager::playMusic(); }},
        {"playMusicAtTime", [] { RV_MusicManager::playMusicAtTime(3.0); }},
        {"playMusicAtTimeOnSample", [] { RV_MusicManager::playMusicAtTimeOnSample(3.0, 96000); }},
        {"stopMusic", [] { RV_MusicManager::stopMusic(); }},
        {"setvolume", [] { RV_MusicManager::setvolume(0.5f); }},
        {"isMusicPlaying", [] { RV_MusicManager::isMusicPlaying(); }},
        {"getMusicTimes", [] { RV_MusicManager::getMusicTimes(); }},
        {"getMusicCurTimes", [] { RV_MusicManager::getMusicCurTimes(); }},
        {"getCurMusicURL", [] { RV_MusicManager::getCurMusicURL(); }},
    };
    for (const Operation& operation : operations) {
        // With counts starting from zero for each operation, a total of one also rules out an
        // extra call to some other host method.
        MusicHost host;
        operation.call();
        EXPECT_EQ(host.callCount(operation.hostMethod), 1) << operation.hostMethod;
        EXPECT_EQ(host.totalCalls(), 1) << operation.hostMethod;
    }
}

// getCurMusicURL returns the stored location, so that check covers the text both into the host and
// back out.
TEST(MusicManager, ValuesPassThroughUnchanged) {
    MusicHost host;
    RV_MusicManager::initPlayerWithURL("/music/Café.ogg");
    RV_MusicManager::playMusicAtTime(61.5);
    RV_MusicManager::setvolume(0.96f);
    EXPECT_EQ(host.location, "/music/Café.ogg");
    EXPECT_EQ(host.position, 61.5);
    EXPECT_EQ(host.volume, 0.96f);
    EXPECT_EQ(RV_MusicManager::getCurMusicURL(), "/music/Café.ogg");
    EXPECT_TRUE(RV_MusicManager::isMusicPlaying());
    EXPECT_EQ(RV_MusicManager::getMusicTimes(), 185.7);
    EXPECT_EQ(RV_MusicManager::getMusicCurTimes(), 12.25);
    // A sample past 2^31 passes whole.
    RV_MusicManager::playMusicAtTimeOnSample(7.25, int64_t{1} << 40);
    // Position held 61.5 from the earlier call, so 7.25 must come from this one. The sample, 2^40,
    // would turn into 0 if it were cut to 32 bits.
    EXPECT_EQ(host.position, 7.25);
    EXPECT_EQ(host.sample, int64_t{1} << 40);
}

// Lists of different lengths are handed on as the host built them; pairing is the caller's.
TEST(MusicManager, ListsPassAsTheHostBuiltThem) {
    MusicHost host;
    // Three names against two locations, neither in sorted order: sorting would put "/a.ogg"
    // before "/z.ogg".
    EXPECT_EQ(RV_MusicManager::getMusicName(), (std::vector<std::string>{"Zebra", "Ärger", "鼓"}));
    EXPECT_EQ(RV_MusicManager::getMusicURL(), (std::vector<std::string>{"/z.ogg", "/a.ogg"}));
}

// A registry is installed here but empty, so every lookup fails. Calls without a result simply
// return, and the others give an empty list or string, false or 0.
TEST(MusicManager, AHostWithoutMusicGivesTheDefaults) {
    TestHost host;
    RV_MusicManager::resetMusicData();
    RV_MusicManager::initPlayerWithURL("/a.ogg");
    RV_MusicManager::playMusic();
    RV_MusicManager::playMusicAtTime(2.0);
    RV_MusicManager::playMusicAtTimeOnSample(2.0, 48000);
    RV_MusicManager::stopMusic();
    RV_MusicManager::setvolume(1.0f);
    EXPECT_TRUE(RV_MusicManager::getMusicName().empty());
    EXPECT_TRUE(RV_MusicManager::getMusicURL().empty());
    EXPECT_FALSE(RV_MusicManager::isMusicPlaying());
    EXPECT_EQ(RV_MusicManager::getMusicTimes(), 0.0);
    EXPECT_EQ(RV_MusicManager::getMusicCurTimes(), 0.0);
    EXPECT_EQ(RV_MusicManager::getCurMusicURL(), "");
}

// A null location is reported once but does not cancel the call, unlike a null class path or
// method name given to RV_JniManage. Since location starts out empty, it is the call count that
// proves the host received the empty text.
TEST(MusicManager, ANullLocationIsReportedAndPassedAsEmpty) {
    MusicHost host;
    const int asserts = engine::assertCount();
    RV_MusicManager::initPlayerWithURL(nullptr);
    EXPECT_EQ(engine::assertCount(), asserts + 1);
    EXPECT_EQ(host.callCount("initPlayerWithURL"), 1);
    EXPECT_EQ(host.location, "");
}

}  // namespace
