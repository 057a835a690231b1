// `--import` of a MIDI file with a dense tempo map: format 1, a tempo change every 10 ticks in
// track 0, a drum note with its note-off every 7 ticks in track 1 (the largest is 2.65 MB, 200,000
// notes and 150,000 tempo changes). For each size: the whole import as the command runs it
// (read, place, save the recording), the reading and placing alone, and as the baseline the
// placing done by walking the tempo map from its start for every note, over the same notes and
// tempo changes. The baseline grows with notes x tempo changes, the import with their sum.

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "desktop/RecordTransfer.h"
#include "desktop/midi/StandardMidiFile.h"
#include "engine/base/Ref.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void putVarLen(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t bytes[5];
    int n = 0;
    bytes[n++] = static_cast<uint8_t>(v & 0x7F);
    while (v >>= 7) bytes[n++] = static_cast<uint8_t>(0x80 | (v & 0x7F));
    while (n) out.push_back(bytes[--n]);
}

void putChunk(std::vector<uint8_t>& file, const std::vector<uint8_t>& track) {
    const auto n = static_cast<uint32_t>(track.size());
    file.insert(file.end(),
                {'M', 'T', 'r', 'k', static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                 static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
    file.insert(file.end(), track.begin(), track.end());
}

struct Tempo {
    int64_t tick;
    uint32_t microsecondsPerQuarter;
};

struct Generated {
    std::vector<uint8_t> bytes;
    std::vector<Tempo> tempos;
};

Generated generate(int notes, int tempoChanges) {
    Generated g;
    std::vector<uint8_t> tempoTrack, drumTrack;
    for (int i = 0; i < tempoChanges; ++i) {
        const uint32_t tempo = 400000 + static_cast<uint32_t>(i % 200) * 1000;
        g.tempos.push_back({static_cast<int64_t>(i) * 10, tempo});
        putVarLen(tempoTrack, i == 0 ? 0 : 10);
        tempoTrack.insert(tempoTrack.end(),
                          {0xFF, 0x51, 0x03, static_cast<uint8_t>(tempo >> 16),
                           static_cast<uint8_t>(tempo >> 8), static_cast<uint8_t>(tempo)});
    }
    tempoTrack.insert(tempoTrack.end(), {0x00, 0xFF, 0x2F, 0x00});
    const uint8_t kit[] = {36, 38, 42, 46};
    for (int i = 0; i < notes; ++i) {
        putVarLen(drumTrack, i == 0 ? 0 : 4);
        drumTrack.insert(drumTrack.end(), {0x99, kit[i % 4], 100});
        putVarLen(drumTrack, 3);
        drumTrack.insert(drumTrack.end(), {0x89, kit[i % 4], 0});
    }
    drumTrack.insert(drumTrack.end(), {0x00, 0xFF, 0x2F, 0x00});
    g.bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 480 >> 8, 480 & 0xFF};
    putChunk(g.bytes, tempoTrack);
    putChunk(g.bytes, drumTrack);
    return g;
}

// The baseline: each note's time by walking the tempo map from its start.
std::vector<double> placeByWalkingPerNote(const std::vector<desktop::midi::ReadNote>& notes,
                                          const std::vector<Tempo>& tempos, int division) {
    std::vector<double> seconds;
    seconds.reserve(notes.size());
    for (const desktop::midi::ReadNote& note : notes) {
        double at = 0;
        int64_t from = 0;
        double perTick = 500000 * 1e-6 / division;
        for (const Tempo& t : tempos) {
            if (t.tick >= note.tick) break;
            at += static_cast<double>(t.tick - from) * perTick;
            from = t.tick;
            perTick = t.microsecondsPerQuarter * 1e-6 / division;
        }
        seconds.push_back(at + static_cast<double>(note.tick - from) * perTick);
    }
    return seconds;
}

}  // namespace

int main() {
    const fs::path dir =
        fs::temp_directory_path() / ("drumkit-bench-midi-" + std::to_string(::getpid()));
    fs::create_directories(dir / "data");
    std::printf("%8s %8s %9s | %10s %10s | %14s %8s\n", "notes", "tempos", "file kB", "import s",
                "read s", "walk/note s", "x import");
    for (const int notes : {12500, 25000, 50000, 100000, 200000}) {
        const int tempoChanges = notes * 3 / 4;
        const Generated g = generate(notes, tempoChanges);
        const fs::path file = dir / ("dense" + std::to_string(notes) + ".mid");
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(g.bytes.data()),
                   static_cast<std::streamsize>(g.bytes.size()));

        Clock::time_point start = Clock::now();
        const desktop::TransferOutcome outcome =
            desktop::importMidiRecording((dir / "data").string() + "/", file.string());
        const double importSeconds = secondsSince(start);
        engine::AutoreleasePool::drain();
        if (outcome.exitCode != 0) {
            std::fprintf(stderr, "import failed: %s\n", outcome.message.c_str());
            return 1;
        }

        std::string error;
        start = Clock::now();
        const auto content = desktop::midi::readMidiFile(g.bytes.data(), g.bytes.size(), error);
        const double readSeconds = secondsSince(start);

        start = Clock::now();
        const std::vector<double> walked = placeByWalkingPerNote(content->notes, g.tempos, 480);
        const double walkSeconds = secondsSince(start);
        double difference = 0;
        for (size_t i = 0; i < walked.size(); ++i)
            difference = std::max(difference, std::fabs(walked[i] - content->notes[i].seconds));
        if (difference > 1e-6) {
            std::fprintf(stderr, "the two placings differ by %g s\n", difference);
            return 1;
        }
        std::printf("%8d %8d %9.0f | %10.3f %10.3f | %14.3f %8.1f\n", notes, tempoChanges,
                    g.bytes.size() / 1024.0, importSeconds, readSeconds, walkSeconds,
                    walkSeconds / importSeconds);
        std::fflush(stdout);
    }
    fs::remove_all(dir);
    return 0;
}
