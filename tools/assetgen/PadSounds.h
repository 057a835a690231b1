#pragma once

#include <string>
#include <vector>

#include "OggVorbisWriter.h"
#include "SoundFontRender.h"

// The kit's sounds, rendered from the two recorded acoustic kits of the avldrums SoundFonts
// (Debian package avldrums.lv2-soundfont): stereo as the kit's author placed each drum, 48 kHz,
// peak below -1 dBFS, starting and ending on silence. Every velocity layer of the source is
// kept: the generator finds where the source's sample changes by rendering every velocity,
// and renders each layer at its top velocity. All layers of a sound share one gain, so the
// kit keeps its own dynamics; that gain sets the firm layer (the one a touch plays) to the
// pad's loudness, so the kit comes out mixed: bass drum and snare the strongest, the toms a
// little under them, the cymbals under the toms.

namespace assetgen {

// Where the SoundFonts are installed, and the package that installs them.
constexpr const char* kSoundFontFolder = "/usr/share/sounds/sf2/";
constexpr const char* kSoundFontPackage = "avldrums.lv2-soundfont";

// The velocity of a firm hit: a touch, a click and a key play the layer that holds it.
constexpr int kFirmVelocity = 100;

// How a sound takes part in a hi-hat's choke.
enum class Choke { none, rings, closes };

struct KitSoundEntry {
    const char* file;       // the firm layer's name in "sounds", e.g. "kick.ogg"
    int pad;                // the pad it sounds on, 0 to 9
    int note;               // 0: the pad's own sound; else the General MIDI note that picks it
    const char* soundFont;  // file in kSoundFontFolder
    int sourceNote;         // the note that plays it in that SoundFont
    Choke choke;            // rings: cut by a closing sound of the same pad
    double firmLufs;        // loudness of the firm layer (K-weighted, loudest 400 ms)
    double maxSeconds;      // longest it may ring; the tail is faded out there
};

// The ten pad sounds in pad order (pad 0 "kick.ogg" ... pad 9 "crash1.ogg"), then the other
// articulations a MIDI note (or Shift with the hi-hat key) picks.
const std::vector<KitSoundEntry>& kitSoundTable();
// The first ten entries: one per pad, in pad order.
std::vector<KitSoundEntry> padSoundTable();

// One velocity layer of a rendered sound.
struct RenderedLayer {
    int fromVelocity = 1;
    int toVelocity = 127;   // rendered at this velocity
    double fromGain = 1.0;  // the source's level at fromVelocity against toVelocity
    std::string file;       // "kick.ogg" for the firm layer, "kick_v26.ogg" for others
    double lufs = 0;        // of the file
    float peak = 0;         // of the file
    double playGain = 1.0;  // heard at the pad's level when played at this gain (>= 1)
    AudioClip clip;
};

struct RenderedSound {
    std::vector<RenderedLayer> layers;  // by velocity, ascending
    std::string error;                  // set when nothing could be rendered
};

// The velocities where the source starts a new sample, found from renders of the first 150 ms
// of every velocity: the first is always 1.
std::vector<int> findLayerStarts(SoundFontRender& render, int sourceNote);

// Renders every layer of the sound; `render` holds the entry's SoundFont.
RenderedSound renderKitSound(const KitSoundEntry& entry, SoundFontRender& render);

// The name of the layer whose top velocity is `toVelocity`: the entry's file for the firm
// layer, else "_v<toVelocity>" before the extension.
std::string layerFileName(const std::string& file, int toVelocity, bool firm);

// The lines of the sound table ("sounds/kit.txt") for one rendered sound: one per layer,
//   layer PAD NOTE CHOKE FROM TO FROMGAIN FILE GAIN [FILE GAIN]
// where the takes are the layer's own sample (at the gain that gives the layer its level in
// the kit, when its file had to be stored lower) and, when the sound has more than one layer,
// its neighbour's sample at the gain that gives it the layer's loudness (the source has one
// sample per layer, so a repeated hit alternates between two recorded hits).
std::string soundTableLines(const KitSoundEntry& entry, const RenderedSound& sound);
// The table's first lines: what it is and the firm velocity.
std::string soundTableHeader();

}  // namespace assetgen
