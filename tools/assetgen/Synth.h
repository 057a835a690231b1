#pragma once

#include <cmath>
#include <vector>

// Small building blocks for the synthesised demo songs: a filter, oscillators and the
// finishing steps every clip goes through. Plain value types, one sample at a time.

namespace assetgen::synth {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

constexpr int kSineTableSize = 4096;
// One period of a sine plus a guard entry, built on first use.
const double* sineTable();

// Sine of a phase given in cycles, from a table with linear interpolation (far cheaper than
// std::sin and accurate to about -100 dB, plenty for synthesis).
inline double fastSin(double cycles) {
    static const double* table = sineTable();
    const double position = (cycles - std::floor(cycles)) * kSineTableSize;
    const int index = static_cast<int>(position);
    const double frac = position - index;
    return table[index] + (table[index + 1] - table[index]) * frac;
}

// Left and right gains of a constant-power pan position, -1 (left) .. 1 (right).
struct PanGains {
    double left, right;
};
PanGains panGains(double pan);

// Second-order filter (RBJ cookbook forms), direct form I.
class Biquad {
  public:
    enum class Kind { LowPass, HighPass, BandPass, Peak };
    Biquad() = default;
    Biquad(Kind kind, double sampleRate, double frequency, double q, double gainDb = 0) {
        set(kind, sampleRate, frequency, q, gainDb);
    }
    // Recomputes the coefficients; the filter's memory is kept.
    void set(Kind kind, double sampleRate, double frequency, double q, double gainDb = 0) {
        const double w = kTwoPi * frequency / sampleRate;
        const double cw = std::cos(w), sw = std::sin(w);
        const double alpha = sw / (2 * q);
        double b0 = 0, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
        switch (kind) {
            case Kind::LowPass:
                b0 = (1 - cw) / 2;
                b1 = 1 - cw;
                b2 = (1 - cw) / 2;
                a0 = 1 + alpha;
                a1 = -2 * cw;
                a2 = 1 - alpha;
                break;
            case Kind::HighPass:
                b0 = (1 + cw) / 2;
                b1 = -(1 + cw);
                b2 = (1 + cw) / 2;
                a0 = 1 + alpha;
                a1 = -2 * cw;
                a2 = 1 - alpha;
                break;
            case Kind::BandPass:
                b0 = alpha;
                b1 = 0;
                b2 = -alpha;
                a0 = 1 + alpha;
                a1 = -2 * cw;
                a2 = 1 - alpha;
                break;
            case Kind::Peak: {
                const double a = std::pow(10.0, gainDb / 40);
                b0 = 1 + alpha * a;
                b1 = -2 * cw;
                b2 = 1 - alpha * a;
                a0 = 1 + alpha / a;
                a1 = -2 * cw;
                a2 = 1 - alpha / a;
                break;
            }
        }
        m_b0 = b0 / a0;
        m_b1 = b1 / a0;
        m_b2 = b2 / a0;
        m_a1 = a1 / a0;
        m_a2 = a2 / a0;
    }
    double process(double x) {
        const double y = m_b0 * x + m_b1 * m_x1 + m_b2 * m_x2 - m_a1 * m_y1 - m_a2 * m_y2;
        m_x2 = m_x1;
        m_x1 = x;
        m_y2 = m_y1;
        m_y1 = y;
        return y;
    }

  private:
    double m_b0 = 1, m_b1 = 0, m_b2 = 0, m_a1 = 0, m_a2 = 0;
    double m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
};

// Band-limited sawtooth and square (polyBLEP), phase in cycles.
class Oscillator {
  public:
    enum class Shape { Sine, Saw, Square, Triangle };
    explicit Oscillator(Shape shape = Shape::Sine, double phase = 0)
        : m_shape(shape), m_phase(phase) {}
    // Next sample at `frequency` Hz.
    double next(double frequency, double sampleRate) {
        const double dt = frequency / sampleRate;
        double y = 0;
        switch (m_shape) {
            case Shape::Sine:
                y = fastSin(m_phase);
                break;
            case Shape::Saw:
                y = 2 * m_phase - 1 - blep(m_phase, dt);
                break;
            case Shape::Square:
                y = (m_phase < 0.5 ? 1 : -1) + blep(m_phase, dt) -
                    blep(std::fmod(m_phase + 0.5, 1.0), dt);
                break;
            case Shape::Triangle:
                y = 1 - 4 * std::abs(m_phase - 0.5);
                break;
        }
        m_phase += dt;
        if (m_phase >= 1) m_phase -= 1;
        return y;
    }

  private:
    static double blep(double t, double dt) {
        if (t < dt) {
            t /= dt;
            return t + t - t * t - 1;
        }
        if (t > 1 - dt) {
            t = (t - 1) / dt;
            return t * t + t + t + 1;
        }
        return 0;
    }
    Shape m_shape;
    double m_phase;
};

// Removes any DC offset, fades the first `fadeInSamples` in and the last `fadeOutSamples` out
// (raised cosine, ending on an exact zero) and scales the peak to `peakDb` dBFS.
void finishClip(std::vector<float>& samples, int channels, int fadeInSamples, int fadeOutSamples,
                double peakDb);

}  // namespace assetgen::synth
