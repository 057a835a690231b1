#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "Animation.h"
#include "PictureTable.h"

// Pictures for people to look at, written beside the resources (never into them): a contact
// sheet of every picture, and mock-ups of the app's screens laid out with the app's own
// positions, to judge sizes and tidiness at 1280 x 720.

namespace assetgen {

struct DrawnPicture {
    const PictureEntry* entry;
    cairo_surface_t* surface;  // owned by the caller
};

// Writes contact_sheet.png into `folder`.
bool writeContactSheet(const std::string& folder, const std::vector<DrawnPicture>& pictures,
                       const Armature& armature);
// Writes screen_play.png, screen_recording.png, screen_music.png, screen_records.png,
// screen_settings.png and screen_dialog.png into `folder`.
bool writeScreenMockups(const std::string& folder, const std::vector<DrawnPicture>& pictures,
                        const Armature& armature);

}  // namespace assetgen
