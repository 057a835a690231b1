#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engine/audio/SampleClockEstimator.h"

namespace engine {
namespace {

// A device whose callbacks come `period` apart on its own crystal (a rate a little off the
// nominal one, or far off as SDL's dummy driver runs), each woken late by up to `jitter`.
struct Device {
    double rateRatio;
    double jitterSeconds;
    int frames;

    double period() const { return frames / (48000.0 * rateRatio); }
    // The exact sample being mixed at `seconds`, for a device that started at `origin`.
    double sampleAt(double seconds, double origin) const {
        return (seconds - origin) / period() * frames;
    }
};

TEST(SampleClockEstimator, MapsTimeOntoTheSampleClockThroughCallbackJitter) {
    const Device devices[] = {
        {1.0, 0.0003, 128},     // a good device
        {1.0005, 0.0010, 128},  // its crystal 0.05 % fast, a millisecond of wake-up scatter
        {0.9990, 0.0005, 64},
        {1.33, 0.0004, 128},  // far off nominal, as a timer-paced driver runs
        {1.0, 0.0020, 256},
    };
    for (const Device& device : devices) {
        SCOPED_TRACE(testing::Message()
                     << device.rateRatio << " " << device.jitterSeconds << " " << device.frames);
        SampleClockEstimator estimator(48000);
        double unused = 0;
        EXPECT_FALSE(estimator.sampleAt(0.0, unused));
        std::mt19937 random(42);
        std::uniform_real_distribution<double> late(0.0, device.jitterSeconds);
        std::uniform_real_distribution<double> phase(0.0, 1.0);
        const double origin = 1000.0;
        std::vector<double> errors;
        const int buffers = static_cast<int>(20.0 / device.period());
        for (int k = 0; k < buffers; ++k) {
            const double due = origin + k * device.period();
            estimator.onBuffer(static_cast<int64_t>(k) * device.frames, device.frames,
                               due + late(random));
            if (due - origin < 3.0) continue;  // locking
            for (int q = 0; q < 3; ++q) {
                const double at = due + phase(random) * device.period();
                double mapped = 0;
                ASSERT_TRUE(estimator.sampleAt(at, mapped));
                errors.push_back(mapped - device.sampleAt(at, origin));
            }
        }
        std::sort(errors.begin(), errors.end());
        const double perMs = 48.0 * device.rateRatio;  // samples per millisecond
        // The line sits behind by about the mean wake-up delay, which the live margin absorbs;
        // what must be small is its wobble, far below the scatter of the callbacks.
        const double median = errors[errors.size() / 2];
        EXPECT_LE(median, 0.2 * perMs);
        EXPECT_GE(median, -device.jitterSeconds * 1000 * perMs - 0.2 * perMs);
        double mean = 0, square = 0;
        for (double e : errors) mean += e;
        mean /= static_cast<double>(errors.size());
        for (double e : errors) square += (e - mean) * (e - mean);
        const double deviation = std::sqrt(square / static_cast<double>(errors.size()));
        // Unsmoothed (the last callback as the anchor), these would be about 0.29 and 1 times
        // the scatter; the loop keeps them near 0.05 and 0.3.
        const double scatter = device.jitterSeconds * 1000 * perMs;
        EXPECT_LT(deviation, 0.1 * scatter);
        EXPECT_LT(errors.back() - errors.front(), 0.5 * scatter);
        EXPECT_NEAR(estimator.secondsPerSample(), device.period() / device.frames,
                    device.period() / device.frames * 2e-4);
    }
}

// A buffer that does not continue the last one (the device restarted, a long stall) starts
// the line again from that buffer instead of dragging the old line towards it.
TEST(SampleClockEstimator, RestartsOnABreakInTheStream) {
    SampleClockEstimator estimator(48000);
    const double period = 128 / 48000.0;
    for (int k = 0; k < 2000; ++k) estimator.onBuffer(k * 128, 128, 5.0 + k * period);
    struct Case {
        int64_t sample;
        double seconds;
    };
    // A jump in the clock, then a callback half a second late with the sample following on.
    for (const Case& c : {Case{1000000, 20.0}, Case{1000128, 20.5}}) {
        SCOPED_TRACE(c.sample);
        estimator.onBuffer(c.sample, 128, c.seconds);
        double mapped = 0;
        ASSERT_TRUE(estimator.sampleAt(c.seconds + 0.001, mapped));
        EXPECT_NEAR(mapped, static_cast<double>(c.sample) + 48.0, 0.5);
    }
}

}  // namespace
}  // namespace engine
