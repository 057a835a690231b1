// The program's own PipeWire output on a real PipeWire session of the test's own: the automatic
// choice finds it, a live hit sounds at the sink exactly its live delay after its moment on the
// graph's clock, and a server that goes away leaves a silent program until one is back.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "desktop/DesktopSoundOutput.h"
#include "desktop/PipeWireAudioOutput.h"
#include "engine/audio/AudioEngine.h"
#include "tests/desktop/pipewire/MonitorProbe.h"
#include "tests/desktop/pipewire/PipeWireSession.h"

namespace {

constexpr int kRate = 48000;
constexpr int kAskedFrames = 128;

#define SKIP_WITHOUT_PIPEWIRE()                                                          \
    if (const std::string missing = PipeWireSession::missingProgram(); !missing.empty()) \
    GTEST_SKIP() << "pipewire is absent: no " << missing << " on PATH"

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Sets an environment variable for the scope (an empty value unsets it).
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old, m_had = true;
        if (value.empty()) {
            ::unsetenv(name);
        } else {
            ::setenv(name, value.c_str(), 1);
        }
    }
    ~ScopedEnv() {
        if (m_had) {
            ::setenv(m_name, m_old.c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }

  private:
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

// Onsets in the mixer's own output, by sample, seen through the engine's output tap.
struct TapOnsets {
    std::vector<int64_t> samples = std::vector<int64_t>(256, 0);
    std::atomic<size_t> count{0};
    int64_t quiet = MonitorProbe::kQuietFrames;

    static void tap(void* self, const float* frames, int frameCount, int64_t firstSample) {
        auto* t = static_cast<TapOnsets*>(self);
        for (int i = 0; i < frameCount; ++i) {
            if (std::fabs(frames[i * 2]) < MonitorProbe::kThreshold) {
                ++t->quiet;
                continue;
            }
            const size_t n = t->count.load(std::memory_order_relaxed);
            if (t->quiet >= MonitorProbe::kQuietFrames && n < t->samples.size()) {
                t->samples[n] = firstSample + i;
                t->count.store(n + 1, std::memory_order_release);
            }
            t->quiet = 0;
        }
    }
};

template <class F>
bool waitFor(F ready, double seconds) {
    const double end = steadySeconds() + seconds;
    while (!ready()) {
        if (steadySeconds() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace

TEST(PipeWireOutput, TheAutomaticChoiceTakesPipeWireWhereItIsTheSoundServer) {
    SKIP_WITHOUT_PIPEWIRE();
    PipeWireSession session;
    ASSERT_TRUE(session.ready()) << "the PipeWire session did not start";
    char empty[] = "/tmp/drumkit-no-server-XXXXXX";
    ASSERT_NE(::mkdtemp(empty), nullptr);
    struct Case {
        const char* what;
        desktop::AudioOutputChoice choice;
        std::string runtime;    // XDG_RUNTIME_DIR
        std::string sdlDriver;  // SDL_AUDIODRIVER, empty: unset
        std::string expected;   // the start of the output's description; empty: none opens
    };
    const Case cases[] = {
        {"automatic on PipeWire", desktop::AudioOutputChoice::automatic, session.runtimeFolder(),
         "", "PipeWire"},
        {"automatic, SDL's driver named", desktop::AudioOutputChoice::automatic,
         session.runtimeFolder(), "dummy", "SDL device (dummy"},
        {"automatic, no server", desktop::AudioOutputChoice::automatic, empty, "dummy",
         "SDL device (dummy"},
        {"SDL named on PipeWire", desktop::AudioOutputChoice::sdl, session.runtimeFolder(), "dummy",
         "SDL device (dummy"},
        {"PipeWire named, no server", desktop::AudioOutputChoice::pipewire, empty, "", ""},
    };
    for (const Case& c : cases) {
        ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime);
        ScopedEnv driver("SDL_AUDIODRIVER", c.sdlDriver);
        std::string error;
        const auto output = desktop::openDesktopSoundOutput(c.choice, kRate, kAskedFrames, error);
        if (c.expected.empty()) {
            EXPECT_EQ(output, nullptr) << c.what;
            EXPECT_EQ(error, "no PipeWire server is running") << c.what;
        } else {
            ASSERT_NE(output, nullptr) << c.what << ": " << error;
            EXPECT_EQ(output->describe().rfind(c.expected, 0), 0u)
                << c.what << ": " << output->describe();
        }
    }
    ::rmdir(empty);
}

// A hit made at moment t is placed at the sample the graph plays at t plus the live delay; the
// probe at the sink's monitor hears it there on the graph's own clock. A stream whose buffer
// played a cycle later than the cycle it was rendered in, or a mapping on another clock, puts
// every hit a quantum or more away from that moment.
TEST(PipeWireOutput, ALiveHitSoundsAtTheSinkItsLiveDelayAfterItsMoment) {
    SKIP_WITHOUT_PIPEWIRE();
    PipeWireSession session;
    ASSERT_TRUE(session.ready()) << "the PipeWire session did not start";
    MonitorProbe probe;
    ASSERT_TRUE(probe.listenTo("bench-program:monitor_FL"));

    engine::AudioEngine audio;
    const std::string sounds = std::string(DRUMKIT_TEST_RESOURCES) + "/sounds/";
    audio.setPathResolver([&sounds](const std::string& name) { return sounds + name; });
    TapOnsets tapped;
    audio.setOutputTap(&TapOnsets::tap, &tapped);
    std::string error;
    auto output = desktop::PipeWireAudioOutput::open(kRate, kAskedFrames, error);
    ASSERT_TRUE(output) << error;
    ASSERT_TRUE(audio.open(std::move(output)));
    constexpr const char* kSound = "closedhh.ogg";  // short: each hit starts from silence
    ASSERT_TRUE(audio.preloadEffect(kSound));
    ASSERT_TRUE(waitFor([&] { return audio.sampleClock() > kRate; }, 10))
        << "the stream did not run";
    EXPECT_EQ(audio.bufferFrames(), kAskedFrames) << "nothing else asks the graph for a quantum";

    constexpr int kHits = 6;
    constexpr double kToleranceFrames = 2.0;
    std::mt19937 random(7);
    bool agreed = false;
    for (int attempt = 0; attempt < 4 && !agreed; ++attempt) {
        const size_t heardBefore = probe.onsets().size();
        const size_t tappedBefore = tapped.count.load();
        const int64_t lateBefore = audio.lateStarts();
        std::vector<double> moments;
        std::vector<int64_t> placed, delays;
        bool steady = true;  // no hit was held up between its moment and its post
        for (int i = 0; i < kHits; ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(250'000 + random() % 3000));
            const int64_t delay = audio.liveLatencyFrames();
            const double before = steadySeconds();
            const int64_t start = audio.playEffect(kSound);
            steady =
                steady && steadySeconds() - before < 0.0002 && audio.liveLatencyFrames() == delay;
            moments.push_back(before);
            placed.push_back(start);
            delays.push_back(delay);
        }
        ASSERT_TRUE(waitFor([&] { return probe.onsets().size() >= heardBefore + kHits; }, 5))
            << "the probe heard " << probe.onsets().size() - heardBefore << " of " << kHits;
        ASSERT_TRUE(waitFor([&] { return tapped.count.load() >= tappedBefore + kHits; }, 5));
        const std::vector<int64_t> heard = probe.onsets();
        bool all = true;
        for (int i = 0; i < kHits; ++i) {
            const auto at = static_cast<size_t>(i);
            // The frames of the sound before it reaches the threshold, as the mixer played it.
            const int64_t lead = tapped.samples[tappedBefore + at] - placed[at];
            const double expected = moments[at] + static_cast<double>(delays[at] + lead) / kRate;
            const double offFrames =
                (static_cast<double>(heard[heardBefore + at]) * 1e-9 - expected) * kRate;
            // The graph running late only ever makes a sound later.
            EXPECT_GT(offFrames, -kToleranceFrames) << "hit " << i << " came early";
            all = all && std::fabs(offFrames) <= kToleranceFrames;
            if (attempt == 3 || (!all && steady)) {
                std::printf("hit %d: %.1f frames from its moment plus %lld (live delay %lld)\n", i,
                            offFrames, static_cast<long long>(delays[at] + lead),
                            static_cast<long long>(delays[at]));
            }
        }
        agreed = all;
        if (!agreed && (!steady || audio.lateStarts() != lateBefore)) {
            std::printf("the machine held a hit up; playing them again\n");
        }
    }
    EXPECT_TRUE(agreed) << "no run of hits sounded at their live delay";
    audio.close();
}

// The server stops under a running program: the output says so, hits go on being taken (to no
// sound), and it cannot reconnect while no server runs; once one runs again it reconnects and
// the stream plays on from the sample the mixer had reached.
TEST(PipeWireOutput, AServerThatGoesAwayLeavesTheProgramSilentUntilOneIsBack) {
    SKIP_WITHOUT_PIPEWIRE();
    auto session = std::make_unique<PipeWireSession>();
    ASSERT_TRUE(session->ready()) << "the PipeWire session did not start";
    engine::AudioEngine audio;
    const std::string sounds = std::string(DRUMKIT_TEST_RESOURCES) + "/sounds/";
    audio.setPathResolver([&sounds](const std::string& name) { return sounds + name; });
    std::string error;
    auto output = desktop::PipeWireAudioOutput::open(kRate, kAskedFrames, error);
    ASSERT_TRUE(output) << error;
    desktop::PipeWireAudioOutput* pipewire = output.get();
    ASSERT_TRUE(audio.open(std::move(output)));
    ASSERT_TRUE(audio.preloadEffect("snare.ogg"));
    ASSERT_TRUE(waitFor([&] { return audio.sampleClock() > kRate / 10; }, 10));

    session.reset();
    EXPECT_TRUE(waitFor([&] { return pipewire->serverGone(); }, 10));
    double sample = 0;
    EXPECT_FALSE(pipewire->mixPositionAt(steadySeconds(), sample));
    EXPECT_NE(audio.playEffect("snare.ogg"), engine::AudioEngine::kNotPlayed);
    EXPECT_FALSE(pipewire->reconnect(error));
    EXPECT_EQ(error, "no PipeWire server is running");
    EXPECT_TRUE(pipewire->serverGone());

    session = std::make_unique<PipeWireSession>();
    ASSERT_TRUE(session->ready()) << "the second PipeWire session did not start";
    error.clear();
    ASSERT_TRUE(pipewire->reconnect(error)) << error;
    EXPECT_FALSE(pipewire->serverGone());
    const int64_t reached = audio.sampleClock();
    ASSERT_TRUE(waitFor([&] { return audio.sampleClock() > reached + kRate / 10; }, 10))
        << "the stream did not run again";
    EXPECT_TRUE(pipewire->mixPositionAt(steadySeconds(), sample));
    const double before = steadySeconds();
    audio.close();
    EXPECT_LT(steadySeconds() - before, 5.0) << "closing waited for the server";
}
