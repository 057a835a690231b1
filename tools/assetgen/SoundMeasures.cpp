/*
 * Computes loudness, envelope and spectrum figures from mono samples. The loudness path runs the
 * signal through two filters in series and slides a 400 ms energy sum over the result. The
 * envelope and peak timing figures share windowPowers, which averages squares over 10 ms windows,
 * and the spectral figures add up overlapping FFT frames. Nothing is kept between calls, so the
 * functions can be called in any order.
 */
#include "SoundMeasures.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace assetgen::measure {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Second-order filter with coefficients already divided by a0. It remembers two inputs and two
// outputs, so a new signal needs a fresh Section.
struct Section {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double process(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The shelf that models the head's effect on high frequencies.
Section shelf(int rate) {
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    // tan() pre-warps the corner so that it lands on f0 at this sample rate. The gain is 1 at 0 Hz
    // and rises to vh, about 1.58, at the top.
    const double k = std::tan(kPi * f0 / rate);
    const double vh = std::pow(10.0, gainDb / 20), vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
}

// The high-pass that leaves out the lowest rumble.
Section highPass(int rate) {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(kPi * f0 / rate);
    const double a0 = 1 + k / q + k * k;
    // The numerator sums to zero, which removes a constant offset. It is not divided by a0,
    // leaving a high-frequency gain of about 1.005 at 48 kHz.
    return {1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
}

// In-place radix-2 transform; the length must be a power of two.
void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    // Bit-reversal order: j counts upwards with its bits mirrored. With n = 8, i = 1 gives j = 4
    // and the two swap; at i = 4, j is 1, and i < j stops them swapping back.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Joins pairs of finished half-length transforms, doubling the length until it spans the
    // array.
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2 * kPi / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1;
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

double db(double power) {
    // The floor turns silence into -240 dB instead of minus infinity.
    return 10 * std::log10(std::max(power, 1e-24));
}

// Mean square of every 10 ms window starting at multiples of `step` samples.
std::vector<double> windowPowers(const std::vector<float>& mono, int rate, size_t step) {
    // 480 samples at 48 kHz. A tail shorter than a window is dropped, so a sound under 10 ms
    // yields no powers.
    const size_t window = size_t(rate / 100);
    std::vector<double> powers;
    for (size_t from = 0; from + window <= mono.size(); from += step) {
        double sum = 0;
        for (size_t i = from; i < from + window; ++i) sum += double(mono[i]) * mono[i];
        powers.push_back(sum / double(window));
    }
    return powers;
}

}  // namespace

std::vector<double> kWeighted(const std::vector<float>& mono, int rate) {
    Section first = shelf(rate), second = highPass(rate);
    std::vector<double> out(mono.size());
    for (size_t i = 0; i < mono.size(); ++i) out[i] = second.process(first.process(mono[i]));
    return out;
}

double loudestMomentaryLufs(const std::vector<float>& mono, int rate) {
    const std::vector<double> k = kWeighted(mono, rate);
    const size_t window = size_t(0.4 * rate);
    // Running sum of squares over every 400 ms window, one sample step at a time.
    double sum = 0, loudest = 0;
    for (size_t i = 0; i < k.size(); ++i) {
        sum += k[i] * k[i];
        // Drops the sample that has just left the window, so the cost per step does not depend on
        // the window length.
        if (i >= window) sum -= k[i - window] * k[i - window];
        loudest = std::max(loudest, sum);
    }
    // Dividing by the full window even when fewer samples were summed is what pads a short sound
    // with silence. The -0.691 offset cancels the filters' gain near 1 kHz.
    return -0.691 + db(loudest / double(window));
}

std::vector<double> levelEnvelope(const std::vector<float>& mono, int rate, double stepSeconds) {
    std::vector<double> levels;
    for (double p : windowPowers(mono, rate, size_t(std::max(1.0, stepSeconds * rate))))
        levels.push_back(db(p));
    return levels;
}

double secondsToLoudest(const std::vector<float>& mono, int rate) {
    size_t onset = 0;
    while (onset < mono.size() && std::abs(mono[onset]) < 0.001f) ++onset;
    // Steps of 0.5 ms, 24 samples at 48 kHz; rate must be at least 2000 or the step becomes zero.
    const std::vector<double> powers = windowPowers(mono, rate, size_t(rate / 2000));
    const size_t loudest = size_t(std::max_element(powers.begin(), powers.end()) - powers.begin());
    // Measured to the start of the window, not its middle, so the result can be negative when that
    // window opens before the onset. Window 40 with onset 480 gives (960 - 480) / 48000 = 0.01 s.
    return (double(loudest * size_t(rate / 2000)) - double(onset)) / rate;
}

double levelAfterPeak(const std::vector<float>& mono, int rate, double seconds) {
    const size_t step = size_t(rate / 2000);
    const std::vector<double> powers = windowPowers(mono, rate, step);
    const size_t loudest = size_t(std::max_element(powers.begin(), powers.end()) - powers.begin());
    // Converts the delay to whole steps: 0.3 s at 48 kHz is 14400 / 24 = 600 windows later.
    const size_t later = loudest + size_t(seconds * rate) / step;
    // Past the end counts as silence, which db() turns into its floor.
    const double power = later < powers.size() ? powers[later] : 0;
    return db(power) - db(powers[loudest]);
}

std::vector<double> powerSpectrum(const std::vector<float>& mono, size_t from, size_t count) {
    size_t size = 1;
    while (size < count) size <<= 1;
    std::vector<std::complex<double>> a(size);
    // Samples beyond the end of the sound stay zero, as does the padding after `count`.
    for (size_t i = 0; i < count && from + i < mono.size(); ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2 * kPi * double(i) / double(count));
        a[i] = mono[from + i] * hann;
    }
    fft(a);
    // Real input gives a mirrored spectrum, so the bins up to half the rate are enough. Powers are
    // not divided by the size; compare them only between equal frames.
    std::vector<double> power(size / 2 + 1);
    for (size_t k = 0; k < power.size(); ++k) power[k] = std::norm(a[k]);
    return power;
}

SpectralBalance spectralBalance(const std::vector<float>& mono, int rate, double seconds) {
    constexpr size_t kFrame = 2048;
    std::vector<double> total(kFrame / 2 + 1, 0.0);
    const size_t end = std::min(mono.size(), size_t(seconds * rate));
    // Hann frames overlap by half so that sound faded at one frame's edge counts fully in the
    // next. An incomplete last frame is left out.
    for (size_t from = 0; from + kFrame <= end; from += kFrame / 2) {
        const std::vector<double> p = powerSpectrum(mono, from, kFrame);
        for (size_t k = 0; k < p.size(); ++k) total[k] += p[k];
    }
    double sum = 0, weighted = 0, low = 0;
    for (size_t k = 0; k < total.size(); ++k) {
        const double hz = double(k) * rate / kFrame;
        sum += total[k];
        weighted += total[k] * hz;
        if (hz < 4000) low += total[k];
    }
    // Silence, or a sound shorter than one frame, returns zeros rather than dividing by zero.
    if (sum <= 0) return {};
    return {weighted / sum, low / sum};
}

}  // namespace assetgen::measure
