// soundcheck: reads the kit's sounds from a resource folder, prints their loudness and the
// figures that tell a tight kick, a crash that is loudest at once and a full hi-hat, and draws
// a spectrogram of the ten pads, or of every velocity layer of one sound.
//
//   soundcheck SOUNDS_DIR [--spectrogram OUT.png] [--layers FILE]   (FILE e.g. snare.ogg)

#include <cairo.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ImageFiles.h"
#include "PadSounds.h"
#include "Paint.h"
#include "SoundMeasures.h"

using namespace assetgen;

namespace {

// One sound mixed down to mono. load() fills the rate and samples; the caller sets `file`, which
// serves as the row label in the spectrogram.
struct Sound {
    std::string file;
    int rate = 0;
    std::vector<float> mono;
};

// Returns false when libsndfile cannot open the path, leaving `sound` untouched.
bool load(const std::string& path, Sound& sound) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return false;
    // libsndfile counts a frame as one sample per channel, so the buffer needs frames times
    // channels.
    std::vector<float> interleaved(size_t(info.frames) * info.channels);
    sf_readf_float(f, interleaved.data(), info.frames);
    sf_close(f);
    sound.rate = info.samplerate;
    sound.mono.assign(size_t(info.frames), 0.0f);
    for (size_t i = 0; i < sound.mono.size(); ++i) {
        for (int c = 0; c < info.channels; ++c) sound.mono[i] += interleaved[i * info.channels + c];
        // Averaging rather than summing keeps the mix within the range of its channels; parts in
        // opposite phase cancel and are missing from the figures.
        sound.mono[i] /= float(info.channels);
    }
    return true;
}

// Black, through violet and red, to pale yellow.
Rgba heat(double t) {
    t = std::clamp(t, 0.0, 1.0);
    const Rgba stops[] = {{0, 0, 0, 1},
                          {0.25, 0.05, 0.45, 1},
                          {0.75, 0.12, 0.35, 1},
                          {0.98, 0.50, 0.10, 1},
                          {1.0, 0.98, 0.70, 1}};
    // Four spans between five stops: t = 0.6 gives x = 2.4, which is 0.4 of the way from stop 2 to
    // stop 3.
    const double x = t * 4;
    // At t = 1, x is 4; holding i at 3 keeps i + 1 inside the array and reaches the last stop with
    // a fraction of 1.
    const int i = std::min(3, int(x));
    return mix(stops[i], stops[i + 1], x - i);
}

// Draws one row per sound covering its first two seconds. Each pixel column is a separate
// transform, and each pixel in it looks up the bin for its frequency.
bool drawSpectrogram(const std::vector<Sound>& sounds, const std::string& path) {
    const int labelW = 150, plotW = 1000, rowH = 150, gap = 6;
    // The extra 30 pixels hold the time labels under the last row; ten sounds give 10 * 156 + 30 =
    // 1590.
    const int width = labelW + plotW, height = int(sounds.size()) * (rowH + gap) + 30;
    const double seconds = 2.0, loHz = 30, hiHz = 24000;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    setColor(cr, {0.08, 0.08, 0.1, 1});
    cairo_paint(cr);
    constexpr size_t kFrame = 2048;
    for (size_t s = 0; s < sounds.size(); ++s) {
        const Sound& sound = sounds[s];
        const int top = int(s) * (rowH + gap);
        text(cr, sound.file.c_str(), 8, top + rowH / 2.0, 15, palette::kText, TextAlign::Left);
        for (int x = 0; x < plotW; ++x) {
            const double t = seconds * x / plotW;
            const long centre = long(t * sound.rate);
            // Centres the frame on the column's time so that an attack appears where it happens.
            // The value is signed because the first columns start before the sound: column 0
            // begins at -1024.
            const long from = centre - long(kFrame / 2);
            std::vector<float> frame(kFrame, 0.0f);
            for (size_t i = 0; i < kFrame; ++i) {
                const long at = from + long(i);
                // Positions before the start or past the end remain zero, so a short sound fades
                // to black.
                if (at >= 0 && size_t(at) < sound.mono.size()) frame[i] = sound.mono[size_t(at)];
            }
            const std::vector<double> p = measure::powerSpectrum(frame, 0, kFrame);
            for (int y = 0; y < rowH; ++y) {
                // Logarithmic scale with high frequencies on top: y = 0 is 24 kHz, y = 149 is 30
                // Hz, and the middle lies near 850 Hz.
                const double hz = loHz * std::pow(hiHz / loHz, double(rowH - 1 - y) / (rowH - 1));
                // Adding 0.5 rounds to the nearest bin: 1 kHz at 48 kHz gives 43. The limit
                // matters for lower rates, where 24 kHz lies above the last bin; at 44.1 kHz it
                // would be bin 1115 of 1024.
                const size_t bin = std::min(p.size() - 1, size_t(hz * kFrame / sound.rate + 0.5));
                // The small addend keeps the logarithm finite for an empty bin.
                const double level = 10 * std::log10(p[bin] + 1e-20);
                setColor(cr, heat((level + 40) / 70));  // -40 .. +30 dB of frame power
                cairo_rectangle(cr, labelW + x, top + y, 1, 1);
                cairo_fill(cr);
            }
        }
        // Grid: 100 Hz, 1 kHz, 4 kHz and 10 kHz, and every 250 ms.
        for (double hz : {100.0, 1000.0, 4000.0, 10000.0}) {
            // Inverse of the pixel-to-frequency formula above; the two must change together or the
            // grid lines will no longer match the picture. 1 kHz lands about 71 pixels below the
            // row's top.
            const double y = top + (rowH - 1) * (1 - std::log(hz / loHz) / std::log(hiHz / loHz));
            setColor(cr, {1, 1, 1, 0.25});
            cairo_rectangle(cr, labelW, y, plotW, 1);
            cairo_fill(cr);
            char tag[16];
            std::snprintf(tag, sizeof tag, hz >= 1000 ? "%.0fk" : "%.0f",
                          hz >= 1000 ? hz / 1000 : hz);
            text(cr, tag, labelW - 6, y, 10, palette::kTextDim, TextAlign::Right, false);
        }
        for (double t = 0.25; t < seconds; t += 0.25) {
            setColor(cr, {1, 1, 1, 0.15});
            cairo_rectangle(cr, labelW + plotW * t / seconds, top, 1, rowH);
            cairo_fill(cr);
        }
    }
    for (double t = 0; t < seconds; t += 0.5) {
        char tag[16];
        std::snprintf(tag, sizeof tag, "%.1f s", t);
        text(cr, tag, labelW + plotW * t / seconds + 2, height - 15, 12, palette::kTextDim,
             TextAlign::Left, false);
    }
    cairo_destroy(cr);
    // Cairo requires a flush before the surface's pixels are read directly.
    cairo_surface_flush(surface);
    const bool ok = writeFileBytes(path, encodePng(toRgba(surface), 3));
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace

// Collects file names, either the pad table's or the layers of one sound, then measures and prints
// them one at a time and finally draws those that loaded. Returns 2 for missing arguments and 1 if
// a file could not be read or the picture could not be written.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: soundcheck SOUNDS_DIR [--spectrogram OUT.png] [--layers FILE]\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::string spectrogram, layersOf;
    // Arguments that match neither option, or an option lacking its value, are passed over.
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--spectrogram") && i + 1 < argc)
            spectrogram = argv[++i];
        else if (!std::strcmp(argv[i], "--layers") && i + 1 < argc)
            layersOf = argv[++i];
    }
    std::vector<Sound> sounds;
    std::vector<std::string> files;
    if (layersOf.empty()) {
        for (const KitSoundEntry& pad : padSoundTable()) files.push_back(pad.file);
    } else {
        // The layers as the generator names them, softest first; the firm one is the file.
        for (int top : {26, 52, 77, 100, 127}) {
            const std::string file = layerFileName(layersOf, top, top == kFirmVelocity);
            // Layers that do not exist are skipped silently, whereas a missing pad file is
            // reported as an error below.
            if (std::filesystem::exists(dir + "/" + file)) files.push_back(file);
        }
    }
    std::printf("%-13s %7s %7s %8s %8s %8s %9s %7s\n", "sound", "LUFS", "peak", "to-peak", "@300ms",
                "@500ms", "centroid", "<4kHz");
    bool ok = true;
    for (const std::string& file : files) {
        Sound sound;
        sound.file = file;
        if (!load(dir + "/" + file, sound)) {
            std::fprintf(stderr, "soundcheck: cannot read %s/%s\n", dir.c_str(), file.c_str());
            ok = false;
            // The failure is remembered for the exit code, but the remaining files are still
            // measured.
            continue;
        }
        // Sample peak of the mono mix; the 1e-9 floor below prints silence as -180 dB.
        float peak = 0;
        for (float s : sound.mono) peak = std::max(peak, std::abs(s));
        // Only the first second counts, so a long tail does not pull the centroid.
        const measure::SpectralBalance balance =
            measure::spectralBalance(sound.mono, sound.rate, 1.0);
        std::printf("%-13s %7.1f %7.1f %6.0fms %8.1f %8.1f %7.0fHz %6.0f%%\n", file.c_str(),
                    measure::loudestMomentaryLufs(sound.mono, sound.rate),
                    20 * std::log10(std::max(peak, 1e-9f)),
                    1000 * measure::secondsToLoudest(sound.mono, sound.rate),
                    measure::levelAfterPeak(sound.mono, sound.rate, 0.3),
                    measure::levelAfterPeak(sound.mono, sound.rate, 0.5), balance.centroidHz,
                    100 * balance.shareBelow4k);
        // Moved only after the last measurement, since moving empties the samples.
        sounds.push_back(std::move(sound));
    }
    // `&=` still draws when an earlier file failed, and keeps that failure in the result.
    if (!spectrogram.empty()) ok &= drawSpectrogram(sounds, spectrogram);
    return ok ? 0 : 1;
}
