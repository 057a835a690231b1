#pragma once

#include <cairo.h>

#include <string>
#include <vector>

// The one list of every picture the app names: its file or sprite-frame name, its size in
// design points, where it goes (an atlas or a plain file in a resource folder) and the routine
// that draws it. The generator writes exactly these pictures; the asset tests read the same
// list, so a name missing here is missing everywhere at once.

namespace assetgen {

// Where a picture is written.
enum class Place {
    Drums,         // frame of the atlas "Drums"
    MainLayer,     // frame of the atlas "MainLayer"
    MusicLayer,    // frame of the atlas "MusicLayer"
    RecordLayer,   // frame of the atlas "RecordLayer"
    SettingLayer,  // frame of the atlas "SettingLayer"
    Picture,       // plain file in "picture"
    Ask,           // plain file in "picture/ask"
    Animation,     // plain file in "picture/NewAnimation" (a texture of the animation export)
};

struct PictureEntry;
using DrawFn = void (*)(cairo_t* cr, const PictureEntry& entry);

struct PictureEntry {
    const char* name;  // file or frame name, e.g. "home_drum06.png"
    int width;
    int height;
    Place place;
    DrawFn draw;
    int variant;   // selects the look inside a routine shared by several pictures
    bool pressed;  // draws the pressed look of a two-state button ("_on" names)
};

// Every picture, in a fixed order (the order decides nothing but the contact sheet).
const std::vector<PictureEntry>& pictureTable();

// True for the five atlas places.
bool isAtlas(Place place);
// The atlas base name ("Drums", ...) of an atlas place; "" for file places.
const char* atlasName(Place place);
// The resource folder of a file place ("picture", ...); "" for atlas places.
const char* fileFolder(Place place);
// The five atlas places, in preload order.
const std::vector<Place>& atlasPlaces();

}  // namespace assetgen
