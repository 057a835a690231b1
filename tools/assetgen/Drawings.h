#pragma once

#include "PictureTable.h"

// The drawing routines of the picture table. Each draws one picture (or a family selected by
// PictureEntry::variant) into a transparent surface of the entry's size, origin at the top left.

namespace assetgen {

// Kit pieces, seen from above (DrawKit.cpp).
enum DrumKind { kKick, kSnare, kTomHigh, kTomMid, kTomLow, kFloorTom };
enum CymbalKind { kHiHat, kRide, kCrashLeft, kCrashRight };
void drawDrum(cairo_t* cr, const PictureEntry& entry);
void drawCymbal(cairo_t* cr, const PictureEntry& entry);
// The light a hit puts on a head or cymbal: a warm disc, brightest in the middle, soft at the rim.
void drawPadGlow(cairo_t* cr, const PictureEntry& entry);

// The menu bar and its buttons (DrawBar.cpp).
enum BarIcon {
    kIconMusic,
    kIconPlaying,
    kIconRecord,
    kIconList,
    kIconSliders,
    kIconRecording,
    kIconStop,
    kIconGift
};
void drawTabBar(cairo_t* cr, const PictureEntry& entry);
void drawTabNameStrip(cairo_t* cr, const PictureEntry& entry);
void drawBarButton(cairo_t* cr, const PictureEntry& entry);
void drawProgressBar(cairo_t* cr, const PictureEntry& entry);
void drawPromptBackground(cairo_t* cr, const PictureEntry& entry);
void drawKeyCap(cairo_t* cr, const PictureEntry& entry);

// Panels of the three libraries (DrawPanels.cpp).
enum RoundIcon { kRoundClose, kRoundReset, kRoundPlay, kRoundDelete, kRoundRename };
void drawPanelBackground(cairo_t* cr, const PictureEntry& entry);
void drawPanelTitle(cairo_t* cr, const PictureEntry& entry);
void drawPanelFoot(cairo_t* cr, const PictureEntry& entry);
void drawListRow(cairo_t* cr, const PictureEntry& entry);
void drawRoundButton(cairo_t* cr, const PictureEntry& entry);
// variant 0: empty track, 1: filled (progress) track.
void drawFaderTrack(cairo_t* cr, const PictureEntry& entry);
void drawFaderThumb(cairo_t* cr, const PictureEntry& entry);
void drawValuePlate(cairo_t* cr, const PictureEntry& entry);
void drawSeparator(cairo_t* cr, const PictureEntry& entry);
void drawSettingNameStrip(cairo_t* cr, const PictureEntry& entry);

// Whole-screen pictures, badge, banner and dialog (DrawScreens.cpp).
void drawStage(cairo_t* cr, const PictureEntry& entry);
void drawSplash(cairo_t* cr, const PictureEntry& entry);
void drawGiftBadge(cairo_t* cr, const PictureEntry& entry);
void drawBanner(cairo_t* cr, const PictureEntry& entry);
void drawDialog(cairo_t* cr, const PictureEntry& entry);
// variant 0: OK, 1: Cancel.
void drawDialogButton(cairo_t* cr, const PictureEntry& entry);

// Textures of the "song playing" animation (DrawScreens.cpp).
void drawAnimationBar(cairo_t* cr, const PictureEntry& entry);
void drawAnimationGlow(cairo_t* cr, const PictureEntry& entry);
void drawAnimationNote(cairo_t* cr, const PictureEntry& entry);

}  // namespace assetgen
