// The live margin: sized from the scatter of the callbacks around the clock mapping in use,
// never letting a hit come too late for its buffer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/LiveMarginEstimator.h"
#include "tests/engine/audio/ToneFile.h"

namespace engine {
namespace {

constexpr int kRate = 48000;
constexpr int kPeriod = 128;
constexpr int kCallbacksPerSecond = kRate / kPeriod;
constexpr int kGuard = LiveMarginEstimator::kGuardFrames;
constexpr int kStart = AudioEngine::kLiveMarginFrames;

// The lead of callback `k`: where, by the mapping, the callback took its commands, in frames
// after its buffer's first sample.
using Leads = std::function<double(int k, std::mt19937& random)>;

double uniform(std::mt19937& random, double from, double to) {
    return std::uniform_real_distribution<double>(from, to)(random);
}

TEST(LiveMargin, FollowsTheScatterOfTheCallbacksAroundTheMapping) {
    const struct Case {
        const char* name;
        Leads lead;
        int lowest, highest;  // the margin after 12 seconds
    } cases[] = {
        {"callbacks on the line", [](int, std::mt19937&) { return 0.0; }, kGuard, kGuard},
        {"late wake-ups only cost nothing",
         [](int, std::mt19937& r) { return uniform(r, 0.0, 200.0); }, kGuard, kGuard},
        {"scatter of 0.5 ms either way", [](int, std::mt19937& r) { return uniform(r, -24, 24); },
         kGuard + 23, kGuard + 24},
        {"a rare early wake-up within the window",
         [](int k, std::mt19937&) { return k % (5 * kCallbacksPerSecond) == 7 ? -70.0 : 3.0; },
         kGuard + 70, kGuard + 70},
        {"a slow drift early then back",
         [](int k, std::mt19937&) {
             return -40.0 * std::sin(k * 3.14159 / (12.0 * kCallbacksPerSecond));
         },
         kGuard + 39, kGuard + 40},
        {"a disturbed clock is held to the cap",
         [](int k, std::mt19937&) { return k == 11 * kCallbacksPerSecond ? -1e7 : 0.0; },
         LiveMarginEstimator::kMaxMarginFrames, LiveMarginEstimator::kMaxMarginFrames},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(11);
        LiveMarginEstimator margin(kRate, kStart);
        std::vector<double> needs;  // each callback's need, to check the margin never falls short
        for (int k = 0; k < 12 * kCallbacksPerSecond; ++k) {
            const double lead = c.lead(k, random);
            margin.observeCallback(lead, kPeriod);
            needs.push_back(-lead);
            // Never below the need of the callback just seen: a hit posted now is on time.
            ASSERT_GE(margin.marginFrames(),
                      std::min<double>(-lead, LiveMarginEstimator::kMaxMarginFrames))
                << "callback " << k;
        }
        EXPECT_GE(margin.marginFrames(), c.lowest);
        EXPECT_LE(margin.marginFrames(), c.highest);
    }
}

TEST(LiveMargin, KeepsItsStartUntilASecondIsSeenThenHoldsAPeakForTheWindow) {
    LiveMarginEstimator margin(kRate, kStart);
    EXPECT_EQ(margin.marginFrames(), kStart);
    // Half a second of calm callbacks: not yet enough to go below the start.
    for (int k = 0; k < kCallbacksPerSecond / 2; ++k) margin.observeCallback(2.0, kPeriod);
    EXPECT_EQ(margin.marginFrames(), kStart);
    // A whole second: down to the guard.
    for (int k = 0; k < kCallbacksPerSecond; ++k) margin.observeCallback(2.0, kPeriod);
    EXPECT_EQ(margin.marginFrames(), kGuard);
    // A need is taken at once.
    margin.observeCallback(-60.0, kPeriod);
    EXPECT_EQ(margin.marginFrames(), 60 + kGuard);
    // Then calm: the peak is held for the whole window, and only then let go.
    int heldSeconds = 0;
    for (int second = 0; second < 2 * LiveMarginEstimator::kWindowSeconds; ++second) {
        for (int k = 0; k < kCallbacksPerSecond; ++k) margin.observeCallback(2.0, kPeriod);
        if (margin.marginFrames() == 60 + kGuard) ++heldSeconds;
    }
    EXPECT_GE(heldSeconds, LiveMarginEstimator::kWindowSeconds - 1);
    EXPECT_LE(heldSeconds, LiveMarginEstimator::kWindowSeconds);
    EXPECT_EQ(margin.marginFrames(), kGuard);
    // The hand-off of a hit counts like an early callback.
    margin.observeHandoff(30.2);
    margin.observeCallback(0.0, kPeriod);
    EXPECT_EQ(margin.marginFrames(), 31 + kGuard);
    // Never beyond the cap, whatever the clock does.
    margin.observeCallback(-1e6, kPeriod);
    EXPECT_EQ(margin.marginFrames(), LiveMarginEstimator::kMaxMarginFrames);
    margin.reset();
    EXPECT_EQ(margin.marginFrames(), kStart);
}

// An output whose clock the test sets and whose callbacks the test makes, so the mapping,
// the callbacks' scatter and the hits are all exact.
class ScriptedOutput final : public AudioOutput {
  public:
    explicit ScriptedOutput(double& position) : m_position(position) {}
    bool start(RenderFunction render, void* user) override {
        m_render = render;
        m_user = user;
        return true;
    }
    void stop() override { m_render = nullptr; }
    int bufferFrames() const override { return kPeriod; }
    int queuedFrames() const override { return 0; }
    std::string describe() const override { return "scripted"; }
    bool mixPositionAt(double, double& sample) const override {
        sample = m_position;
        return m_hasClock;
    }
    // Without its clock the engine places hits on its estimator's line instead.
    void setHasClock(bool has) { m_hasClock = has; }
    void callback() {
        std::vector<float> out(kPeriod * 2);
        m_render(m_user, out.data(), kPeriod);
    }

  private:
    double& m_position;
    bool m_hasClock = true;
    RenderFunction m_render = nullptr;
    void* m_user = nullptr;
};

TEST(LiveMargin, EveryLiveHitIsOnTimeAndTheDelayShrinksToTheMeasuredScatter) {
    const auto dir = std::filesystem::temp_directory_path() / "drumkit-live-margin";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(tonefile::write(dir / "tick.wav", tonefile::constant(8, 0.3f), 1, kRate));
    const struct Case {
        const char* name;
        Leads lead;
        int settled;  // the margin the last seconds keep
    } cases[] = {
        {"a steady clock", [](int, std::mt19937&) { return 0.0; }, kGuard},
        {"callbacks up to half a period late",
         [](int, std::mt19937& r) { return uniform(r, 0.0, kPeriod / 2.0); }, kGuard},
        {"callbacks 10 frames either side",
         [](int, std::mt19937& r) { return uniform(r, -10.0, 10.0); }, kGuard + 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(5);
        double position = 0.0;
        AudioEngine audio;
        audio.setPathResolver([&dir](const std::string& name) { return (dir / name).string(); });
        auto scripted = std::make_unique<ScriptedOutput>(position);
        ScriptedOutput* output = scripted.get();
        ASSERT_TRUE(audio.open(std::move(scripted)));
        ASSERT_TRUE(audio.preloadEffect("tick.wav"));
        int64_t worstEarly = 0;  // the earliest a hit sounded against one buffer plus margin
        int hits = 0;
        double lead = c.lead(0, random);
        for (int k = 0; k < 14 * kCallbacksPerSecond; ++k) {
            // Callback k takes its commands at its lead; the hits between it and the next follow.
            position = static_cast<double>(k) * kPeriod + lead;
            output->callback();
            const double nextLead = c.lead(k + 1, random);
            const double next = static_cast<double>(k + 1) * kPeriod + nextLead;
            for (int h = 0; h < 2; ++h) {
                position = uniform(random, static_cast<double>(k) * kPeriod + lead, next);
                const int64_t expected =
                    static_cast<int64_t>(std::floor(position)) + kPeriod + audio.liveMarginFrames();
                const int64_t at = audio.playEffect("tick.wav");
                ASSERT_NE(at, AudioEngine::kNotPlayed);
                worstEarly = std::max(worstEarly, expected - at);
                ++hits;
            }
            lead = nextLead;
        }
        EXPECT_EQ(audio.lateStarts(), 0) << hits << " hits";
        EXPECT_EQ(worstEarly, 0);
        EXPECT_EQ(audio.liveMarginFrames(), c.settled);
        EXPECT_EQ(audio.liveLatencyFrames(), kPeriod + c.settled);
        audio.close();
    }
    std::filesystem::remove_all(dir);
}

// On the estimator's line (an output without a clock of its own, or one whose clock has gone)
// the margin is the fixed one, whatever the callbacks' scatter measures: that line moves with
// the callbacks it is fitted through, and a margin following it would move every hit's delay.
TEST(LiveMargin, OnTheEstimatorsLineTheMarginIsTheFixedOne) {
    double position = 0.0;
    AudioEngine audio;
    auto scripted = std::make_unique<ScriptedOutput>(position);
    ScriptedOutput* output = scripted.get();
    ASSERT_TRUE(audio.open(std::move(scripted)));
    auto run = [&](int callbacks) {
        for (int k = 0; k < callbacks; ++k) {
            position = static_cast<double>(audio.sampleClock());
            output->callback();
        }
    };
    run(2 * kCallbacksPerSecond);
    EXPECT_EQ(audio.liveMarginFrames(), kGuard) << "steady on its own clock";
    output->setHasClock(false);
    run(1);
    EXPECT_EQ(audio.liveMarginFrames(), kStart);
    run(2 * kCallbacksPerSecond);
    EXPECT_EQ(audio.liveMarginFrames(), kStart);
    // Back on its clock the measured margin applies again, once the scatter the line's
    // callbacks showed has left its window.
    output->setHasClock(true);
    run((LiveMarginEstimator::kWindowSeconds + 1) * kCallbacksPerSecond);
    EXPECT_EQ(audio.liveMarginFrames(), kGuard);
    audio.close();
}

}  // namespace
}  // namespace engine
