/*
 * Synthesises short demo songs from compact plans of chords, bass steps and a section string.
 * renderDemoSong() walks the sections bar by bar and has the render functions add their notes to a
 * shared Bus, which holds the dry stereo mix and two effect sends. Lead phrases come from
 * makePhrase(), driven by a seed, so a plan gives the same notes on each run. Once the last note
 * is on the bus, applyEffects() turns the sends into delay and reverb. The mix is then
 * high-passed, soft-limited and interleaved into the clip.
 */
#include "DemoSongs.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Random.h"
#include "Synth.h"

namespace assetgen {

namespace {

using namespace synth;
using BQ = Biquad::Kind;

// The comb and all-pass lengths in applyEffects() are counted in samples, so changing the rate
// also changes the size of the reverb.
constexpr int kRate = 48000;

enum class ChordSound { Pad, ElectricPiano, Organ };
enum class LeadSound { Square, Whistle, Soft };

struct Chord {
    int bass;                  // MIDI note of the bass root
    std::vector<int> voicing;  // MIDI notes of the chord
};

// beat is counted from the start of the bar; a step at .5 is also moved by the plan's swing.
struct BassStep {
    double beat;
    int interval;  // semitones above the chord's bass root
    double beats;  // length
};

// verse and chorus need at least four chords, because makePhrase() and renderDemoSong() index them
// by bar, 0 to 3. The lead range must contain at least one note of the scale, or makePhrase() has
// nothing to pick from.
struct SongPlan {
    DemoSongEntry entry;
    std::vector<Chord> verse;   // four bars
    std::vector<Chord> chorus;  // four bars
    std::vector<int> scale;     // pitch classes of the lead
    int leadLow, leadHigh;      // lead range, MIDI
    std::vector<BassStep> bass;
    const char* form;  // one letter per four bars: I intro, A verse, B chorus, O outro
    ChordSound chords;
    LeadSound lead;
    double swing;  // delay of off-beat eighths, in beats
    uint32_t seed;
};

// The position in this list is the index that renderDemoSong() takes and the row that
// demoSongTable() returns.
const std::vector<SongPlan> kSongs = {
    {{"night_drive.ogg", "Night Drive", 92},
     {{45, {57, 60, 64}}, {41, {57, 60, 65}}, {48, {55, 60, 64}}, {43, {55, 59, 62}}},
     {{41, {57, 60, 65}}, {43, {55, 59, 62}}, {45, {57, 60, 64}}, {45, {56, 59, 64}}},
     {9, 11, 0, 2, 4, 5, 7},
     69,
     84,
     {{0, 0, 0.45},
      {0.5, 0, 0.45},
      {1, 0, 0.45},
      {1.5, 12, 0.45},
      {2, 0, 0.45},
      {2.5, 0, 0.45},
      {3, 7, 0.45},
      {3.5, 12, 0.45}},
     "IABBABO",
     ChordSound::Pad,
     LeadSound::Square,
     0.0,
     0xD21E},
    {{"sunny_side.ogg", "Sunny Side", 118},
     {{48, {60, 64, 67}}, {47, {59, 62, 67}}, {45, {60, 64, 69}}, {41, {60, 65, 69}}},
     {{50, {62, 65, 69}}, {43, {59, 62, 67}}, {48, {60, 64, 67}}, {48, {60, 64, 70}}},
     {0, 2, 4, 5, 7, 9, 11},
     72,
     88,
     {{0, 0, 0.9}, {1, 7, 0.4}, {1.5, 12, 0.4}, {2, 0, 0.9}, {3, 7, 0.4}, {3.5, 4, 0.4}},
     "IABBAABO",
     ChordSound::ElectricPiano,
     LeadSound::Whistle,
     0.0,
     0x5077},
    {{"slow_burn.ogg", "Slow Burn", 76},
     {{40, {55, 59, 62, 66}}, {48, {55, 59, 64}}, {50, {57, 62, 66}}, {47, {57, 62, 66}}},
     {{48, {55, 59, 64}}, {50, {57, 62, 66}}, {40, {55, 59, 64}}, {47, {54, 57, 63}}},
     {4, 7, 9, 11, 2},
     64,
     83,
     {{0, 0, 1.4}, {1.5, 0, 0.45}, {2, 7, 0.9}, {3, 10, 0.45}, {3.5, 12, 0.45}},
     "IABBAO",
     ChordSound::Organ,
     LeadSound::Soft,
     0.17,
     0xB024},
};

// Equal temperament around A4 = note 69: note 45 lies 24 semitones lower, two octaves, and gives
// 110 Hz.
double midiHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12);
}

// A stereo mix bus plus the two effect sends.
struct Bus {
    // The sends are mono and take the sample before panning, so a note's place in the stereo field
    // does not affect how much of it reaches the effects.
    std::vector<float> left, right, delaySend, reverbSend;
    explicit Bus(size_t frames)
        : left(frames, 0), right(frames, 0), delaySend(frames, 0), reverbSend(frames, 0) {}
    void add(size_t i, double sample, PanGains pan, double delay, double reverb) {
        // Drops whatever falls past the end of the mix, so note tails need no length check of
        // their own.
        if (i >= left.size()) return;
        left[i] += static_cast<float>(sample * pan.left);
        right[i] += static_cast<float>(sample * pan.right);
        delaySend[i] += static_cast<float>(sample * delay);
        reverbSend[i] += static_cast<float>(sample * reverb);
    }
};

// Attack-sustain-release gate for a note of `length` seconds.
double gate(double t, double length, double attackSeconds, double releaseSeconds) {
    // The release multiplies the attack ramp, so a note shorter than its attack fades from the
    // level it had reached. With a 0.1 s release the gate is at half 0.05 s after the note's
    // length, and at 0 after 0.1 s.
    if (t < 0) return 0;
    double g = t < attackSeconds ? t / attackSeconds : 1;
    if (t > length) g *= std::max(0.0, 1 - (t - length) / releaseSeconds);
    return g;
}

void renderBass(Bus& bus, double start, double length, int note, double velocity) {
    const double f = midiHz(note);
    Oscillator saw(Oscillator::Shape::Saw), sub(Oscillator::Shape::Sine);
    Biquad filter;
    const double release = 0.05;
    const size_t first = static_cast<size_t>(start * kRate);
    // Rendering runs on through the release so that the gate reaches zero and the note does not
    // end in a click.
    const size_t count = static_cast<size_t>((length + release) * kRate);
    const PanGains centre = panGains(0);
    // Per-sample factor for a decay with a 0.15 s time constant; multiplying by it saves an exp()
    // per sample.
    const double pluckDecay = std::exp(-1.0 / (0.15 * kRate));
    double pluck = 1;
    for (size_t k = 0; k < count; ++k) {
        const double t = double(k) / kRate;
        // The cutoff falls from 1760 Hz at the start to about 812 Hz after 0.09 s and settles
        // towards 260 Hz. Updating it every 16 samples saves work, and k = 0 sets the filter
        // before its first use.
        if (k % 16 == 0) filter.set(BQ::LowPass, kRate, 260 + 1500 * std::exp(-t / 0.09), 1.1);
        const double env = gate(t, length, 0.004, release) * (0.75 + 0.25 * pluck);
        pluck *= pluckDecay;
        // The sine is added after the filter, so the fundamental keeps its weight as the cutoff
        // closes.
        const double y = filter.process(0.6 * saw.next(f, kRate)) + 0.55 * sub.next(f, kRate);
        bus.add(first + k, 0.32 * velocity * env * y, centre, 0, 0.05);
    }
}

void renderChordNote(Bus& bus, ChordSound sound, double start, double length, int note,
                     double velocity, uint32_t seed) {
    const double f = midiHz(note);
    const size_t first = static_cast<size_t>(start * kRate);
    // A seed per note gives the notes of a chord different phases or pans, yet the same result on
    // each render.
    Random random(seed);
    if (sound == ChordSound::Pad) {
        const double release = 0.45;
        const size_t count = static_cast<size_t>((length + release) * kRate);
        Oscillator a(Oscillator::Shape::Saw, random.uniform()),
            b(Oscillator::Shape::Saw, random.uniform()),
            c(Oscillator::Shape::Saw, random.uniform());
        Biquad lowL(BQ::LowPass, kRate, 1700, 0.7), lowR(BQ::LowPass, kRate, 1700, 0.7);
        // Eight cents, a factor of about 1.0046: at 440 Hz the left voice runs near 438 Hz and the
        // right near 442 Hz. The undetuned voice feeds both sides at half level.
        const double detune = std::pow(2.0, 8.0 / 1200);
        const PanGains left = panGains(-0.7), right = panGains(0.7);
        for (size_t k = 0; k < count; ++k) {
            const double t = double(k) / kRate;
            const double env = gate(t, length, 0.12, release) * 0.055 * velocity;
            const double mid = a.next(f, kRate);
            const double l = lowL.process(b.next(f / detune, kRate) + 0.5 * mid);
            const double r = lowR.process(c.next(f * detune, kRate) + 0.5 * mid);
            bus.add(first + k, env * l, left, 0, 0.35);
            bus.add(first + k, env * r, right, 0, 0.35);
        }
    } else if (sound == ChordSound::ElectricPiano) {
        const double release = 0.25;
        const size_t count = static_cast<size_t>((length + release) * kRate);
        // Carrier and modulator in phase: with a 1:1 ratio any offset between them would leave
        // a 0 Hz sideband, a DC offset that grows with the modulation index.
        double pc = 0, pm = 0, pt = 0;
        const double pan = random.range(-0.45, 0.45);
        // Exponential decays as running products: index, tine and body.
        const double kIndex = std::exp(-1.0 / (0.35 * kRate)),
                     kTine = std::exp(-1.0 / (0.05 * kRate)),
                     kBody = std::exp(-1.0 / (1.6 * kRate));
        // The falling index makes the note start bright and mellow as it rings. The 0.25 added to
        // it below keeps some modulation once it has died away.
        double index = 1.6, tineLevel = 0.12, bodyLevel = 0.11 * velocity;
        PanGains gains = panGains(pan);
        for (size_t k = 0; k < count; ++k) {
            const double t = double(k) / kRate;
            // The pan drifts by up to 15 percent of its own value, 4.5 times a second. Every 64
            // samples is often enough for so slow a movement.
            if (k % 64 == 0) gains = panGains(pan * (1 + 0.15 * fastSin(4.5 * t)));
            pm += f / kRate;
            pt += f * 14 / kRate;
            pc += f / kRate;
            // Phases count in cycles (f / kRate per sample), so the index, in radians, is divided
            // by kTwoPi.
            const double body = fastSin(pc + (index + 0.25) * fastSin(pm) / kTwoPi);
            const double tine = tineLevel * fastSin(pt);
            const double env = gate(t, length, 0.002, release) * bodyLevel;
            index *= kIndex;
            tineLevel *= kTine;
            bodyLevel *= kBody;
            bus.add(first + k, env * (body + tine), gains, 0.05, 0.25);
        }
    } else {
        const double release = 0.09;
        const size_t count = static_cast<size_t>((length + release) * kRate);
        const double weights[] = {1.0, 0.55, 0.32, 0.22, 0.1};
        // Multiples of the note's frequency, paired by position with the weights above.
        const double ratios[] = {1, 2, 3, 4, 6};
        double phase[5] = {random.uniform(), random.uniform(), random.uniform(), random.uniform(),
                           random.uniform()};
        // gains and chorus are filled in at k = 0, before the first sample uses them, so these
        // starting values are not heard.
        PanGains gains = panGains(0);
        double chorus[5] = {1, 1, 1, 1, 1};
        for (size_t k = 0; k < count; ++k) {
            const double t = double(k) / kRate;
            if (k % 64 == 0) {
                // A slow rotary sweep across the stereo field and a slight chorus.
                gains = panGains(0.55 * fastSin(0.8 * t + note / kTwoPi));
                // Each partial wavers by up to 0.15 percent, offset by h so that they do not drift
                // together. The note number offsets the pan sweep above in the same way.
                for (int h = 0; h < 5; ++h) chorus[h] = 1 + 0.0015 * fastSin(5.7 * t + h / kTwoPi);
            }
            double y = 0;
            for (int h = 0; h < 5; ++h) {
                phase[h] += f * ratios[h] * chorus[h] / kRate;
                y += weights[h] * fastSin(phase[h]);
            }
            const double env = gate(t, length, 0.012, release) * 0.038 * velocity;
            bus.add(first + k, env * y, gains, 0, 0.3);
        }
    }
}

void renderLeadNote(Bus& bus, LeadSound sound, double start, double length, int note,
                    double velocity) {
    const double f = midiHz(note);
    const double release = sound == LeadSound::Soft ? 0.25 : 0.1;
    const size_t first = static_cast<size_t>(start * kRate);
    const size_t count = static_cast<size_t>((length + release) * kRate);
    Oscillator square(Oscillator::Shape::Square), saw(Oscillator::Shape::Saw),
        tri(Oscillator::Shape::Triangle), sine(Oscillator::Shape::Sine);
    Biquad tone(BQ::LowPass, kRate, sound == LeadSound::Square ? 3200 : 5000, 0.8);
    const PanGains gains = panGains(0.15);
    for (size_t k = 0; k < count; ++k) {
        const double t = double(k) / kRate;
        // Vibrato stays off for the first 0.18 s, then grows to its full 0.22 semitone by 0.43 s,
        // so short notes sound straight.
        const double vibrato =
            std::min(1.0, std::max(0.0, (t - 0.18) * 4)) * 0.22 * fastSin(5.4 * t);
        // 2^(v/12) to first order: the vibrato is a fraction of a semitone.
        const double fv = f * (1 + vibrato * 0.057762);
        double y = 0;
        switch (sound) {
            case LeadSound::Square:
                y = 0.6 * square.next(fv, kRate) + 0.4 * saw.next(fv, kRate);
                break;
            case LeadSound::Whistle:
                // The second oscillator runs an octave higher, here and in Soft, to add some edge
                // to a plain tone.
                y = 0.8 * sine.next(fv, kRate) + 0.3 * tri.next(fv * 2, kRate);
                break;
            case LeadSound::Soft:
                y = 0.9 * tri.next(fv, kRate) + 0.2 * sine.next(fv * 2, kRate);
                break;
        }
        const double env = gate(t, length, 0.012, release) * 0.16 * velocity;
        bus.add(first + k, env * tone.process(y), gains, 0.3, 0.3);
    }
}

// beat counts from the start of the four-bar phrase, so it lies between 0 and 16.
struct Note {
    double beat, beats;
    int pitch;
};

// A four-bar lead phrase over the chords, moving mostly by step and landing on chord tones.
std::vector<Note> makePhrase(const SongPlan& plan, const std::vector<Chord>& chords, uint32_t seed,
                             bool resolve) {
    // Start and length in beats within one bar; makePhrase() draws one row per bar.
    static const std::vector<std::vector<std::pair<double, double>>> kRhythms = {
        {{0, 1}, {1, 0.5}, {1.5, 0.5}, {2, 1.5}, {3.5, 0.5}},
        {{0, 1.5}, {1.5, 0.5}, {2, 0.5}, {2.5, 0.5}, {3, 1}},
        {{0.5, 0.5}, {1, 1}, {2, 1}, {3, 0.5}, {3.5, 0.5}},
        {{0, 2}, {2, 0.5}, {2.5, 0.5}, {3, 1}},
        {{0, 0.5}, {0.5, 0.5}, {1, 0.5}, {1.5, 1.5}, {3, 1}},
    };
    Random random(seed);
    std::vector<int> scaleNotes;
    // Collects the playable pitches in rising order. From here the melody moves by index into this
    // list, so one step is one scale note, whatever its size in semitones.
    for (int n = plan.leadLow; n <= plan.leadHigh; ++n) {
        if (std::find(plan.scale.begin(), plan.scale.end(), n % 12) != plan.scale.end()) {
            scaleNotes.push_back(n);
        }
    }
    int index = static_cast<int>(scaleNotes.size() / 2);
    std::vector<Note> notes;
    for (int bar = 0; bar < 4; ++bar) {
        const auto& rhythm = kRhythms[random.next() % kRhythms.size()];
        const Chord& chord = chords[bar];
        for (size_t k = 0; k < rhythm.size(); ++k) {
            // True on beats 0 and 2 of the bar, where the note must belong to the chord.
            const bool strong = std::fmod(rhythm[k].first, 2.0) == 0;
            // Draws a step from -2 to 2. On weak beats 0 becomes 1, so the line keeps moving
            // unless it is already at the top of the range.
            int step = static_cast<int>(random.next() % 5) - 2;
            if (step == 0 && !strong) step = 1;
            index = std::clamp(index + step, 0, static_cast<int>(scaleNotes.size()) - 1);
            // Distance is measured in scale steps and octaves are ignored. The strict comparison
            // lets the lower note win a tie, and if no scale note belongs to the chord, the index
            // stays as it was.
            if (strong) {
                // Snap to the nearest chord tone.
                int best = index, bestDistance = 99;
                for (int j = 0; j < static_cast<int>(scaleNotes.size()); ++j) {
                    for (int v : chord.voicing) {
                        if (scaleNotes[j] % 12 == v % 12 && std::abs(j - index) < bestDistance) {
                            best = j;
                            bestDistance = std::abs(j - index);
                        }
                    }
                }
                index = best;
            }
            notes.push_back(
                {bar * 4 + rhythm[k].first, rhythm[k].second * 0.92, scaleNotes[index]});
        }
    }
    if (resolve && !notes.empty()) {
        // End the phrase on the key's root, held.
        const int root = chords[0].bass % 12;
        int best = notes.back().pitch;
        // Looks up to a fifth (7 semitones) either way. Where two octaves of the root qualify the
        // higher one wins, as the list rises; if none does, the pitch stays.
        for (int n : scaleNotes) {
            if (n % 12 == root && std::abs(n - notes.back().pitch) <= 7) best = n;
        }
        notes.back().pitch = best;
        // Ends the note 0.1 beat before the phrase does: one starting at beat 15 lasts 0.9 beats.
        notes.back().beats = 4 * 4 - notes.back().beat - 0.1;
    }
    return notes;
}

// Stereo ping-pong delay, then a small reverb (parallel combs into all-passes).
void applyEffects(Bus& bus, double beatSeconds) {
    // The delay has to come first, since its echoes are added to the reverb send that the second
    // half reads.
    const size_t frames = bus.left.size();
    // Three quarters of a beat, a dotted eighth: at 92 bpm that is 23478 samples.
    const size_t delay = static_cast<size_t>(beatSeconds * 0.75 * kRate);
    std::vector<float> echoL(frames, 0), echoR(frames, 0);
    for (size_t i = 0; i < frames; ++i) {
        // The send enters on the left alone and each side feeds the other, so echoes alternate:
        // 0.55 on the left after one delay, 0.55 * 0.38 = 0.209 on the right after two, and so on.
        const float inL = bus.delaySend[i] + (i >= delay ? 0.38f * echoR[i - delay] : 0.0f);
        const float inR = i >= delay ? 0.38f * echoL[i - delay] : 0.0f;
        echoL[i] = inL;
        echoR[i] = inR;
        if (i >= delay) {
            bus.left[i] += 0.55f * echoL[i - delay];
            bus.right[i] += 0.55f * echoR[i - delay];
            bus.reverbSend[i] += 0.2f * (echoL[i - delay] + echoR[i - delay]);
        }
    }
    // Unequal lengths, roughly 32 to 37 ms at 48 kHz, keep the combs from repeating in step. The
    // right channel's slightly longer lines make the two sides differ although both read the same
    // send.
    const int combs[4] = {1689, 1759, 1621, 1548};
    const int allpasses[2] = {605, 480};
    for (int channel = 0; channel < 2; ++channel) {
        std::vector<float>& out = channel == 0 ? bus.left : bus.right;
        std::vector<double> wet(frames, 0);
        for (int c = 0; c < 4; ++c) {
            const size_t length = combs[c] + channel * 27;
            std::vector<double> line(length, 0);
            double damp = 0;
            size_t pos = 0;
            for (size_t i = 0; i < frames; ++i) {
                const double y = line[pos];
                // Smoothing the feedback makes high frequencies die away faster. The two weights
                // add up to 1, so the 0.84 below keeps the loop gain under 1 and the tail decays.
                damp = y * 0.7 + damp * 0.3;
                line[pos] = bus.reverbSend[i] + damp * 0.84;
                wet[i] += y;
                if (++pos == length) pos = 0;
            }
        }
        for (int a = 0; a < 2; ++a) {
            const size_t length = allpasses[a] + channel * 13;
            std::vector<double> line(length, 0);
            size_t pos = 0;
            for (size_t i = 0; i < frames; ++i) {
                // The old sample is read before it is overwritten, so the ring buffer delays by
                // its full length.
                const double buffered = line[pos];
                const double input = wet[i];
                line[pos] = input + buffered * 0.5;
                wet[i] = buffered - input * 0.5;
                if (++pos == length) pos = 0;
            }
        }
        for (size_t i = 0; i < frames; ++i) out[i] += static_cast<float>(0.12 * wet[i]);
    }
}

}  // namespace

// Copies the entries once, on the first call, in the order of kSongs. It must not be called while
// another source file's globals are being initialised, since kSongs may not exist yet.
const std::vector<DemoSongEntry>& demoSongTable() {
    static const std::vector<DemoSongEntry> table = [] {
        std::vector<DemoSongEntry> entries;
        for (const auto& plan : kSongs) entries.push_back(plan.entry);
        return entries;
    }();
    return table;
}

AudioClip renderDemoSong(size_t index) {
    // at() throws std::out_of_range for an index outside the table.
    const SongPlan& plan = kSongs.at(index);
    const double beat = 60.0 / plan.entry.bpm;
    const std::string form = plan.form;
    const int bars = static_cast<int>(form.size()) * 4;
    const double tail = 3.5;
    // The extra bar holds the final chord and the tail leaves room for the effects to fade. With
    // seven sections at 92 bpm, 29 bars take about 75.7 s, 79.2 s with the tail.
    const double seconds = (bars + 1) * 4 * beat + tail;
    Bus bus(static_cast<size_t>(seconds * kRate));
    auto at = [&](double beats) {
        // Off-beat eighths are swung late by plan.swing beats.
        const double frac = beats - std::floor(beats);
        // Only positions at a half beat move: with a swing of 0.17, beat 1.5 plays at 1.67. Note
        // lengths are left alone.
        if (std::abs(frac - 0.5) < 1e-9) beats += plan.swing;
        return beats * beat;
    };

    // Raised before each chord note, so the order of the renderChordNote() calls is part of the
    // sound: adding a note to a chord reseeds those that follow.
    uint32_t noteSeed = plan.seed;
    // Both phrases are written over the chorus chords; the second ends resolved and so serves as
    // the answer to the first.
    const std::vector<Note> phraseA = makePhrase(plan, plan.chorus, plan.seed * 3 + 1, false);
    const std::vector<Note> phraseB = makePhrase(plan, plan.chorus, plan.seed * 3 + 2, true);
    int chorusCount = 0;
    for (size_t section = 0; section < form.size(); ++section) {
        const char kind = form[section];
        // The intro and outro share the verse chords.
        const std::vector<Chord>& chords = kind == 'B' ? plan.chorus : plan.verse;
        const double sectionBeat = section * 16.0;
        const bool last = section + 1 == form.size();
        for (int bar = 0; bar < 4; ++bar) {
            const Chord& chord = chords[bar];
            const double barBeat = sectionBeat + bar * 4;
            // The intro rises bar by bar through 0.55, 0.67, 0.79 and 0.91; the outro falls
            // through 1.0, 0.85, 0.7 and 0.55.
            const double level =
                kind == 'I' ? 0.55 + 0.12 * bar : (kind == 'O' ? 1.0 - 0.15 * bar : 1.0);
            // Chords: held for the bar (the electric piano plays a rhythm instead).
            for (int note : chord.voicing) {
                if (plan.chords == ChordSound::ElectricPiano) {
                    // The lengths leave 0.1 beat before the next stab: 0 + 1.4, 1.5 + 0.9 and 2.5
                    // + 1.4 end at 1.4, 2.4 and 3.9.
                    for (auto [b, len] : {std::pair{0.0, 1.4}, {1.5, 0.9}, {2.5, 1.4}}) {
                        renderChordNote(bus, plan.chords, at(barBeat + b), len * beat, note,
                                        level * (b == 0 ? 1.0 : 0.8), ++noteSeed);
                    }
                } else {
                    renderChordNote(bus, plan.chords, barBeat * beat, 3.9 * beat, note, level,
                                    ++noteSeed);
                }
            }
            // Bass from the first verse on.
            if (kind != 'I') {
                for (const BassStep& step : plan.bass) {
                    renderBass(bus, at(barBeat + step.beat), step.beats * beat,
                               chord.bass + step.interval, level * (step.beat == 0 ? 1.0 : 0.85));
                }
            }
        }
        if (kind == 'B') {
            // Choruses alternate between the phrases, starting with phraseA, counted over the
            // whole song.
            const std::vector<Note>& phrase = (chorusCount++ % 2 == 0) ? phraseA : phraseB;
            for (const Note& n : phrase) {
                renderLeadNote(bus, plan.lead, at(sectionBeat + n.beat), n.beats * beat, n.pitch,
                               std::fmod(n.beat, 2.0) == 0 ? 1.0 : 0.85);
            }
        } else if (kind == 'A' && section >= 3) {
            // Later verses answer with the lead an octave lower, sparser.
            for (const Note& n : phraseB) {
                // Keeps the notes that fall on whole beats, which thins the phrase out.
                if (std::fmod(n.beat, 1.0) != 0) continue;
                renderLeadNote(bus, plan.lead, at(sectionBeat + n.beat), n.beats * beat,
                               n.pitch - 12, 0.6);
            }
        }
        if (last) {
            // Final chord: the key's home chord, ringing out.
            const Chord& home = plan.verse[0];
            // This is the bar added to the length above, right after the last section. The
            // electric piano gives way to the pad here because the pad holds its level for the
            // whole chord.
            const double endBeat = sectionBeat + 16;
            for (int note : home.voicing) {
                renderChordNote(
                    bus, plan.chords == ChordSound::ElectricPiano ? ChordSound::Pad : plan.chords,
                    endBeat * beat, 4 * beat, note, 0.8, ++noteSeed);
            }
            renderBass(bus, endBeat * beat, 3 * beat, home.bass, 0.8);
        }
    }
    // Must follow the last note, as it reads the finished sends in a single pass.
    applyEffects(bus, beat);

    AudioClip clip;
    clip.sampleRate = kRate;
    clip.channels = 2;
    clip.title = plan.entry.title;
    clip.samples.resize(bus.left.size() * 2);
    // A DC blocker on the mix before the soft limiter, so nothing below hearing shifts it.
    Biquad dcLeft(BQ::HighPass, kRate, 18, 0.7), dcRight(BQ::HighPass, kRate, 18, 0.7);
    // The filters carry state from sample to sample, so there is one per channel and the samples
    // go through in order. tanh keeps the result within -1 to 1 however loud the mix gets.
    for (size_t i = 0; i < bus.left.size(); ++i) {
        clip.samples[i * 2] = static_cast<float>(std::tanh(dcLeft.process(bus.left[i]) * 1.2));
        clip.samples[i * 2 + 1] =
            static_cast<float>(std::tanh(dcRight.process(bus.right[i]) * 1.2));
    }
    // At this rate the two lengths come to 480 (10 ms) and 120000 (2.5 s), the latter shorter than
    // the 3.5 s tail.
    finishClip(clip.samples, 2, kRate / 100, static_cast<int>(2.5 * kRate), -3.0);
    return clip;
}

}  // namespace assetgen
