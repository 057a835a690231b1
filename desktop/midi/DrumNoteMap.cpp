/*
 * Holds one table of pads and notes and answers lookups in both directions by scanning it; also
 * converts velocities to shares and back.
 */
#include "desktop/midi/DrumNoteMap.h"

#include <cmath>
#include <cstdio>

namespace desktop::midi {

const std::vector<PadNotes>& drumNoteTable() {
    static const std::vector<PadNotes> table = {
        {0, {36, 35}, "bass drum"},     {1, {45, 47}, "tom 2"},     {2, {41}, "floor tom"},
        {3, {48, 50}, "tom 1"},         {4, {38, 40, 37}, "snare"}, {5, {43}, "tom 3"},
        {6, {46, 42, 44}, "hi-hat"},    {7, {51, 59, 53}, "ride"},  {8, {57, 52}, "crash (left)"},
        {9, {49, 55}, "crash (right)"},
    };
    return table;
}

// The first match wins, so a note belongs in one row only: listed twice, it would never reach the
// later pad.
std::optional<int> padForNote(int note) {
    for (const PadNotes& entry : drumNoteTable()) {
        for (int n : entry.notes) {
            if (n == note) return entry.pad;
        }
    }
    return std::nullopt;
}

int mainNoteForPad(int pad) {
    for (const PadNotes& entry : drumNoteTable()) {
        // front() needs every row to hold at least one note.
        if (entry.pad == pad) return entry.notes.front();
    }
    return -1;
}

float velocityShare(int velocity) {
    if (velocity <= 0) return 0.0f;
    if (velocity >= 127) return 1.0f;
    return static_cast<float>(velocity) / 127.0f;
}

int velocityForShare(float share) {
    if (!(share > 0.0f)) return 1;  // NaN and silence alike: the softest note still sounds
    // Half of full volume is 63.5, which lround takes up to 64; shares a little above 1 are held
    // at 127, and tiny ones at 1.
    const long v = std::lround(static_cast<double>(share) * 127.0);
    return v < 1 ? 1 : (v > 127 ? 127 : static_cast<int>(v));
}

std::string drumNoteTableText() {
    std::string text;
    for (const PadNotes& entry : drumNoteTable()) {
        char line[64];
        // Descriptions are padded to 14 characters so the notes line up; a longer one would push
        // its row out of line.
        std::snprintf(line, sizeof line, "  pad %d  %-14s", entry.pad, entry.description);
        text += line;
        for (int n : entry.notes) {
            text += ' ';
            text += std::to_string(n);
        }
        text += "\n";
    }
    return text;
}

}  // namespace desktop::midi
