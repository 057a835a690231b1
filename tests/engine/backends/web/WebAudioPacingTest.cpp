#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/runtime/backends/web/WebAudioPacing.h"
#include "engine/runtime/backends/web/WebAudioRing.h"

namespace {

using engine::WebAudioPacing;
using engine::WebAudioRing;

constexpr int kRate = 48000;
constexpr uint32_t kQuantum = WebAudioPacing::kQuantumFrames;

// A browser's device in virtual time: every `periodMs` (give or take `jitterMs`) it asks for
// `deviceFrames` and takes whole quanta from the ring until it has them, as the audio thread
// runs the worklet several times in a row. The feeder looks every `stepMs` and may be late by
// up to `lateMs` (a busy worker); every `stallEveryMs` it stalls for `stallMs` after a burst (a
// worker the system leaves waiting).
struct DeviceRun {
    double periodMs = 10.0;
    uint32_t deviceFrames = 480;
    double jitterMs = 0.0;
    double lateMs = 0.0;
    double seconds = 20.0;
    uint32_t primeFrames = 0;  // taken at once with the first burst
    double stallMs = 0.0;
    double stallEveryMs = 1000.0;
    double stallsEndMs = 1e12;  // no stall from then on
};

struct Outcome {
    uint32_t shortReads = 0;
    uint32_t shortReadsAfterFiveSeconds = 0;
    uint32_t maxQueued = 0;
    uint32_t floorFrames = 0;
    std::vector<double> mixMs;  // when each quantum was mixed
};

Outcome simulate(const DeviceRun& run) {
    WebAudioRing ring(4096);
    WebAudioPacing pacing(kRate, 512, 2 * kQuantum);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-run.jitterMs, run.jitterMs);
    std::uniform_real_distribution<double> late(0.0, run.lateMs);
    std::vector<float> scratch(kQuantum * 2);
    Outcome outcome;
    const double stepMs = 0.05;
    double deviceDue = run.periodMs;
    double owedFrames = run.primeFrames;
    double feederAwakeAt = 0.0;
    double stallDue = run.stallEveryMs;
    uint32_t shortReadsAtFiveSeconds = 0;
    for (double now = 0.0; now < run.seconds * 1000.0; now += stepMs) {
        if (now < 5000.0) shortReadsAtFiveSeconds = ring.shortReads();
        if (now >= deviceDue) {
            owedFrames += run.deviceFrames;
            while (owedFrames > 0) {
                ring.read(scratch.data(), kQuantum);
                owedFrames -= kQuantum;
            }
            deviceDue += run.periodMs + jitter(random);
            feederAwakeAt = std::max(feederAwakeAt, now + late(random));
            if (run.stallMs > 0.0 && now >= stallDue && now < run.stallsEndMs) {
                feederAwakeAt = now + run.stallMs;
                stallDue += run.stallEveryMs;
            }
        }
        if (now < feederAwakeAt) continue;
        pacing.observe(ring.readFrames(), ring.shortReads(), ring.missingFrames(), now);
        pacing.noteLevel(ring.queuedFrames(), now);
        while (ring.queuedFrames() + kQuantum <= pacing.targetFrames(now)) {
            ring.write(kQuantum, [](float* frames, uint32_t count) {
                std::fill(frames, frames + count * 2, 1.0f);
            });
            outcome.mixMs.push_back(now);
        }
        outcome.maxQueued = std::max(outcome.maxQueued, ring.queuedFrames());
    }
    outcome.shortReads = ring.shortReads();
    outcome.shortReadsAfterFiveSeconds = outcome.shortReads - shortReadsAtFiveSeconds;
    outcome.floorFrames = pacing.floorFrames();
    return outcome;
}

// The most quanta mixed within any `windowMs` after the first second.
int densestMixes(const std::vector<double>& mixMs, double windowMs) {
    int most = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < mixMs.size(); ++i) {
        while (mixMs[i] - mixMs[first] > windowMs) ++first;
        if (mixMs[i] > 1000.0) most = std::max(most, static_cast<int>(i - first + 1));
    }
    return most;
}

// The device takes 3 or 4 quanta at once; the feeder mixes them back one at a time, spread
// over the period, and the ring never runs dry.
TEST(WebAudioPacing, BurstsAreMixedBackOneQuantumAtATime) {
    const Outcome outcome = simulate(DeviceRun{});
    EXPECT_EQ(outcome.shortReads, 0u);
    EXPECT_LE(outcome.maxQueued, 512u + 2 * kQuantum);
    EXPECT_EQ(outcome.floorFrames, 2 * kQuantum);
    // Refilled at once, the ring would get 3 or 4 quanta in a row; paced, at most a catch-up
    // pair falls within a millisecond.
    EXPECT_LE(densestMixes(outcome.mixMs, 1.0), 2);
    // Every frame the device took was mixed again: about 48 frames a millisecond.
    EXPECT_NEAR(outcome.mixMs.size() * kQuantum / (DeviceRun{}.seconds * 1000.0), 48.0, 0.5);
}

// Devices whose bursts wander and feeders that wake late: the ring still holds each burst, or
// its floor rises until it does, and the rise stops at the most the pacing allows.
TEST(WebAudioPacing, ADisturbedDeviceOrFeederRaisesTheFloorUntilItHolds) {
    struct Case {
        const char* what;
        DeviceRun run;
        bool floorRises;
    };
    const Case cases[] = {
        {"steady 128-frame device", {2.6667, 128, 0.0, 0.0, 20.0}, false},
        {"burst times wander by 1 ms", {10.0, 480, 1.0, 0.0, 20.0}, false},
        {"burst times wander by 4 ms", {10.0, 480, 4.0, 0.0, 20.0}, false},
        {"burst times wander by 8 ms", {10.0, 480, 8.0, 0.0, 20.0}, true},
        {"feeder late by up to 6 ms", {10.0, 480, 0.0, 6.0, 20.0}, true},
        // A worker in a browser sharing two cores with the page's drawing stalls for tens of
        // milliseconds now and then: the first stall raises the floor past it.
        {"feeder stalls 15 ms every second", {10.0, 480, 0.0, 0.0, 20.0, 0, 15.0}, true},
        {"feeder stalls 30 ms every second", {10.0, 480, 0.0, 0.0, 20.0, 0, 30.0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = simulate(c.run);
        EXPECT_LE(outcome.floorFrames, WebAudioPacing::kMaxFloorFrames);
        EXPECT_LE(outcome.maxQueued, WebAudioPacing::maxFillFrames(512));
        if (c.floorRises) {
            EXPECT_GT(outcome.floorFrames, 2 * kQuantum);
            // Short reads stop once the floor holds.
            EXPECT_GT(outcome.shortReads, 0u);
            EXPECT_EQ(outcome.shortReadsAfterFiveSeconds, 0u);
        } else {
            EXPECT_EQ(outcome.shortReads, 0u);
            EXPECT_EQ(outcome.floorFrames, 2 * kQuantum);
        }
    }
}

// Stalls that raised the floor and then stop (the page has started up): the floor comes back
// down to where it started, one quantum at a time, and no read falls short on the way.
TEST(WebAudioPacing, TheFloorComesBackDownWhenTheStallsStop) {
    DeviceRun run;
    run.seconds = 120.0;
    run.stallMs = 30.0;
    run.stallsEndMs = 5000.0;
    const Outcome outcome = simulate(run);
    EXPECT_GT(outcome.shortReads, 0u);
    EXPECT_EQ(outcome.shortReadsAfterFiveSeconds, 0u);
    EXPECT_EQ(outcome.floorFrames, 2 * kQuantum);
}

// A device that fills its own buffers first takes more than the ring holds: those short reads
// are the start's, and the floor stays where it was.
TEST(WebAudioPacing, TheDevicesFirstReadsDoNotRaiseTheFloor) {
    DeviceRun run;
    run.primeFrames = 1024;
    const Outcome outcome = simulate(run);
    EXPECT_GT(outcome.shortReads, 0u);
    EXPECT_EQ(outcome.floorFrames, 2 * kQuantum);
}

TEST(WebAudioPacing, TheTargetGrowsAtTheDeviceRateFromTheFloorToTheFill) {
    WebAudioPacing pacing(kRate, 512, 256);
    EXPECT_EQ(pacing.targetFrames(0.0), 768.0) << "before the first read: fill the ring";
    pacing.observe(512, 0, 0, 100.0);
    EXPECT_EQ(pacing.targetFrames(100.0), 256.0);
    EXPECT_DOUBLE_EQ(pacing.targetFrames(105.0), 256.0 + 5 * 48.0);
    EXPECT_EQ(pacing.targetFrames(200.0), 768.0);
    EXPECT_DOUBLE_EQ(pacing.msUntil(256.0 + 96.0, 100.0), 2.0);
    EXPECT_DOUBLE_EQ(pacing.msUntil(10000.0, 100.0), (768.0 - 256.0) / 48.0);
    pacing.observe(512, 0, 0, 150.0);
    EXPECT_EQ(pacing.targetFrames(150.0), 768.0) << "the same count is not a new read";
}

}  // namespace
