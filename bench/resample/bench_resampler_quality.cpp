// How cleanly songs and sounds reach the device rate: the engine's resampler (libsoxr) beside a
// hand-written 32-tap windowed-sinc resampler, on a linear sine sweep at half full scale from
// 20 Hz to just below the input's Nyquist frequency, resampled to 48 kHz. The output is cut into
// overlapping Kaiser-windowed frames (about 190 dB side lobes); in each frame everything away
// from the frequency the sweep has there is aliasing (or imaging), and a frame where the sweep
// is above 24 kHz should be silent (frames where the sweep passes the lower Nyquist frequency,
// which its mirror image meets there, are left out). Printed per input rate and resampler: the
// worst frame's and the mean aliasing below the sweep's level, the level the sweep keeps at 90 %
// and 95 % of the lower Nyquist frequency (against 1 kHz), and the time a second of stereo takes.

#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <vector>

#include "WindowedSincResampler.h"
#include "engine/audio/Resampler.h"

namespace {

constexpr int kOutputRate = 48000;
constexpr double kSweepSeconds = 20.0;
constexpr double kAmplitude = 0.5;
constexpr int kFrameSize = 2048;
constexpr int kHop = 512;
constexpr int kGuardBins = 10;  // the window's main lobe and the sweep's travel in one frame

using Clock = std::chrono::steady_clock;

struct Sweep {
    double from;
    double to;
    double frequencyAt(double seconds) const {
        return from + (to - from) * seconds / kSweepSeconds;
    }
};

std::vector<float> sweepAt(int rate, const Sweep& sweep, int channels) {
    const auto frames = static_cast<size_t>(kSweepSeconds * rate);
    std::vector<float> samples(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double phase =
            2.0 * std::numbers::pi *
            (sweep.from * t + (sweep.to - sweep.from) * t * t / (2 * kSweepSeconds));
        for (int c = 0; c < channels; ++c)
            samples[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                static_cast<float>(kAmplitude * std::sin(phase));
    }
    return samples;
}

void fft(std::vector<std::complex<double>>& x) {
    const size_t n = x.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi / length);
        for (size_t i = 0; i < n; i += length) {
            std::complex<double> w = 1.0;
            for (size_t k = 0; k < length / 2; ++k, w *= step) {
                const std::complex<double> u = x[i + k], v = x[i + k + length / 2] * w;
                x[i + k] = u + v;
                x[i + k + length / 2] = u - v;
            }
        }
    }
}

double besselI0(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 200 && term > 1e-20 * sum; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

std::vector<double> kaiserWindow(int size, double beta) {
    std::vector<double> w(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) {
        const double r = 2.0 * i / (size - 1) - 1.0;
        w[static_cast<size_t>(i)] = besselI0(beta * std::sqrt(1.0 - r * r)) / besselI0(beta);
    }
    return w;
}

double decibels(double powerRatio) {
    return 10.0 * std::log10(std::max(powerRatio, 1e-30));
}

struct Quality {
    double worstAliasDb = -300;
    double meanAliasDb = -300;
    double level90Db = 0;  // the sweep at 90 % of the lower Nyquist frequency, against 1 kHz
    double level95Db = 0;
};

Quality measure(const std::vector<float>& out, const Sweep& sweep, double lowerNyquist) {
    static const std::vector<double> window = kaiserWindow(kFrameSize, 20.0);
    double windowPower = 0;
    for (double w : window) windowPower += w * w;
    // A whole frame of the sweep at full level, over both halves of the spectrum.
    const double reference = kFrameSize * windowPower * kAmplitude * kAmplitude / 2;
    const double binHz = static_cast<double>(kOutputRate) / kFrameSize;
    Quality q;
    double aliasSum = 0;
    int frames = 0;
    double nearest1k = 1e9, nearest90 = 1e9, nearest95 = 1e9, level1k = 0, level90 = 0, level95 = 0;
    std::vector<std::complex<double>> x(kFrameSize);
    // The first and last tenth of a second hold the filters' start and end.
    for (size_t start = kOutputRate / 10; start + kFrameSize + kOutputRate / 10 < out.size();
         start += kHop) {
        for (int i = 0; i < kFrameSize; ++i)
            x[static_cast<size_t>(i)] =
                out[start + static_cast<size_t>(i)] * window[static_cast<size_t>(i)];
        fft(x);
        const double seconds = (start + kFrameSize / 2.0) / kOutputRate;
        const double frequency = sweep.frequencyAt(seconds);
        // Where the sweep crosses the lower Nyquist frequency its mirror image falls on it:
        // no frame can tell the two apart there.
        if (std::fabs(frequency - lowerNyquist) < 2 * kGuardBins * binHz) continue;
        const bool audible = frequency < kOutputRate / 2.0 - kGuardBins * binHz;
        const double centre = frequency / binHz;
        double wanted = 0, unwanted = 0;
        for (int k = 0; k < kFrameSize; ++k) {
            const double power = std::norm(x[static_cast<size_t>(k)]);
            const double bin = k <= kFrameSize / 2 ? k : k - kFrameSize;  // signed frequency
            const bool onSweep = audible && std::fabs(std::fabs(bin) - centre) <= kGuardBins;
            (onSweep ? wanted : unwanted) += power;
        }
        const double alias = unwanted / reference;
        q.worstAliasDb = std::max(q.worstAliasDb, decibels(alias));
        aliasSum += alias;
        ++frames;
        const auto track = [&](double target, double& nearest, double& level) {
            if (std::fabs(frequency - target) < nearest) {
                nearest = std::fabs(frequency - target);
                level = wanted;
            }
        };
        track(1000.0, nearest1k, level1k);
        track(0.90 * lowerNyquist, nearest90, level90);
        track(0.95 * lowerNyquist, nearest95, level95);
    }
    q.meanAliasDb = decibels(aliasSum / frames);
    q.level90Db = decibels(level90 / level1k);
    q.level95Db = decibels(level95 / level1k);
    return q;
}

std::vector<float> withSoxr(const std::vector<float>& in, int rate, int channels) {
    return engine::resampleWhole(in, channels, rate, kOutputRate);
}

std::vector<float> withWindowedSinc(const std::vector<float>& in, int rate, int channels) {
    bench::WindowedSincResampler resampler(rate, kOutputRate, channels);
    std::vector<float> out;
    resampler.process(in.data(), static_cast<int64_t>(in.size()) / channels, out);
    resampler.finish(out);
    return out;
}

}  // namespace

int main() {
    std::printf("A %.0f s sweep at -6 dBFS to %d Hz; aliasing in dB below the sweep's level.\n",
                kSweepSeconds, kOutputRate);
    std::printf("%7s  %-15s %11s %11s %9s %9s %12s\n", "input", "resampler", "worst alias",
                "mean alias", "at 90 %", "at 95 %", "ms / stereo s");
    using Resample = std::vector<float> (*)(const std::vector<float>&, int, int);
    const struct {
        const char* name;
        Resample resample;
    } resamplers[] = {{"libsoxr", withSoxr}, {"windowed sinc", withWindowedSinc}};
    for (const int rate : {22050, 44100, 96000, 192000}) {
        const Sweep sweep{20.0, 0.995 * rate / 2};
        const double lowerNyquist = std::min(rate, kOutputRate) / 2.0;
        const std::vector<float> mono = sweepAt(rate, sweep, 1);
        const std::vector<float> stereo = sweepAt(rate, sweep, 2);
        for (const auto& r : resamplers) {
            const Quality q = measure(r.resample(mono, rate, 1), sweep, lowerNyquist);
            const Clock::time_point start = Clock::now();
            r.resample(stereo, rate, 2);
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            std::printf("%7d  %-15s %8.1f dB %8.1f dB %6.2f dB %6.2f dB %12.2f\n", rate, r.name,
                        q.worstAliasDb, q.meanAliasDb, q.level90Db, q.level95Db,
                        ms / kSweepSeconds);
        }
    }
    return 0;
}
