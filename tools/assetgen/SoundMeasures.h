#pragma once

#include <cstddef>
#include <vector>

// Measures of a mono sound, shared by the asset tests and the sound report tool: loudness
// (K-weighted, as a loudness meter reads it), the level envelope and the spectrum.

namespace assetgen::measure {

// The signal through the K-weighting filter pair (a +4 dB shelf above about 1.7 kHz and a
// high-pass at about 38 Hz), with coefficients derived for `rate`.
std::vector<double> kWeighted(const std::vector<float>& mono, int rate);

// The loudest 400 ms stretch of the sound, K-weighted, in LUFS (momentary loudness at its
// maximum). A sound shorter than 400 ms is measured over a 400 ms window padded with silence.
double loudestMomentaryLufs(const std::vector<float>& mono, int rate);

// Level in dB (RMS over 10 ms windows, 0 dB = full scale) every `stepSeconds`.
std::vector<double> levelEnvelope(const std::vector<float>& mono, int rate, double stepSeconds);

// Seconds from the first sample above -60 dBFS to the loudest 10 ms window.
double secondsToLoudest(const std::vector<float>& mono, int rate);

// Level at `seconds` after the loudest 10 ms window, in dB relative to it.
double levelAfterPeak(const std::vector<float>& mono, int rate, double seconds);

// Power spectrum of `count` samples from `from` (Hann window, zero-padded to a power of two);
// bin k is k * rate / size Hz, size = 2 * (result size - 1).
std::vector<double> powerSpectrum(const std::vector<float>& mono, std::size_t from,
                                  std::size_t count);

struct SpectralBalance {
    double centroidHz = 0;    // power-weighted mean frequency
    double shareBelow4k = 0;  // fraction of the power below 4 kHz
};
// Over the first `seconds` of the sound, in 2048-sample frames.
SpectralBalance spectralBalance(const std::vector<float>& mono, int rate, double seconds);

}  // namespace assetgen::measure
