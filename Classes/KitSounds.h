#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The kit's sounds beyond the one file per pad of the kit tables: every pad's velocity layers,
// their takes, the other sounds a pad makes for some notes (closed and pedal hi-hat, side
// stick, ride bell) and the hi-hat's choke. The asset generator measures the layers and writes
// them to "sounds/kit.txt"; this reads that table and picks the sound of each hit from it. A
// kit without the table plays each pad's kit-table file, as one layer with one take.

// How a pad is struck.
struct PadStroke {
    int note = 0;      // 0: the pad's own sound; else the General MIDI note that was played
    int velocity = 0;  // 1 to 127; 0: a firm hit (a touch, a click or a key)
};

// What one hit plays.
struct KitVoice {
    std::string file;         // the sound's name in "sounds"
    float gain = 1.0f;        // times the pad's volume
    uint32_t chokeGroup = 0;  // 0, or the group of sounds a closing sound cuts
    bool chokes = false;      // starting it cuts the group's ringing sounds
};

class KitSoundTable {
  public:
    // Reads the table's text; false, with the faulty line named in `error`, if a line is
    // malformed (the table is then left empty).
    bool parse(const std::string& text, std::string& error);
    bool empty() const { return m_layers.empty(); }

    // The sound of the hit on pad `pad` struck with `stroke`, the pad's `take`-th hit of that
    // layer (takes in turn). A stroke's note that the pad has no sound of plays the pad's own
    // sound; a firm stroke plays the layer that holds the firm velocity at gain 1, a velocity
    // picks its layer and a gain between the layer's lowest and top velocity, as the source
    // plays it. Without a layer for the pad: its kit-table file at gain 1 (no file when `pad` is
    // no pad index).
    KitVoice voiceFor(int pad, const PadStroke& stroke, int take) const;
    // How many takes voiceFor() turns through for that stroke (1 without a layer).
    int takeCount(int pad, const PadStroke& stroke) const;
    // The files the first touch of each pad plays (the first take of its firm layer): what
    // must be decoded before the kit takes touches. Then every other file of the table.
    std::vector<std::string> firstTouchFiles() const;
    std::vector<std::string> laterFiles() const;

  private:
    enum class Choke { none, rings, closes };
    struct Take {
        std::string file;
        float gain;
    };
    struct Layer {
        int pad, note;
        Choke choke;
        int fromVelocity, toVelocity;
        float fromGain;
        std::vector<Take> takes;
    };
    const Layer* layerFor(int pad, int note, int velocity) const;
    const Layer* strokeLayer(int pad, const PadStroke& stroke) const;

    std::vector<Layer> m_layers;
    int m_firmVelocity = 100;
};

// The table the pads play from. Read on first use from "kit.txt" through the engine's file
// lookup (the "sounds" folder); main thread only.
const KitSoundTable& kitSoundTable();
// Replaces it (a program that has no file lookup, or a test).
void setKitSoundTable(KitSoundTable table);
// Reads the table from a file; false (logged) if it is missing or malformed.
bool loadKitSoundTable(const std::string& path);
