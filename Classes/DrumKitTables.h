#pragma once

#include <string>

#include "engine/base/Geometry.h"

// The drum kit: constant per-kit tables read through the kit row `drumGameIndex` and a pad index
// (0 to 9). The pad index is a pad's identity everywhere: its node tag on the play surface, the
// number in its volume key, the pad number in recordings. Built before any scene exists and kept
// until the process ends, so pointers into the strings stay valid.

// The selected kit row; the preloading scene sets it to 0, everything else only reads it.
extern int drumGameIndex;

// Pads per kit row; one entry per row.
extern const int padCount[];

// Per-pad tables: entry [row * 10 + pad index].
extern const std::string padSoundFile[];
extern const std::string padImage[];
extern const engine::Vec2 padPosition[];  // centre, in 1280 x 720 reference points
// Where a pad plays: the drawn shell or cymbal, a circle in the picture's own points (its
// centre given from the picture's centre, y up), lugs and legs left out.
struct PadHead {
    engine::Vec2 offset;
    float radius;
};
extern const PadHead padHead[];
extern const float padMoveInTime[];  // fly-in duration and easing rate, seconds

// Settings-row tables: entry [row * 10 + settings row].
extern const int settingPadOrder[];  // the pad index each settings row shows
extern const std::string settingPadLabel[];

// Settings panel layout constants that live with the kit.
constexpr float kSettingRowSpacing = 70.0f;
constexpr int kSettingGroupLimit1 = 4;
constexpr int kSettingGroupLimit2 = 9;
constexpr float kSettingGroupOffset2 = 45.0f;
constexpr float kSettingGroupOffset3 = 90.0f;
constexpr float kSettingSeparatorX1 = 345.0f;
constexpr float kSettingSeparatorX2 = 740.0f;

constexpr int kPadsPerRow = 10;

// Lookups for the selected kit row.
inline int currentPadCount() {
    return padCount[drumGameIndex];
}
inline int padTableIndex(int padIndex) {
    return drumGameIndex * kPadsPerRow + padIndex;
}
