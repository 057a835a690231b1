#pragma once

#include "PictureTable.h"

// The drawing routines of the picture table. Each draws one picture (or a family selected by
// PictureSpec::variant) into a transparent surface of the spec's size, origin at the top left.

namespace assetgen {

// Kit pieces, seen from above (DrawKit.cpp).
enum DrumKind { kKick, kSnare, kTomHigh, kTomMid, kTomLow, kFloorTom };
enum CymbalKind { kHiHat, kRide, kCrashLeft, kCrashRight };
void drawDrum(cairo_t* cr, const PictureSpec& spec);
void drawCymbal(cairo_t* cr, const PictureSpec& spec);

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
void drawTabBar(cairo_t* cr, const PictureSpec& spec);
void drawTabNameStrip(cairo_t* cr, const PictureSpec& spec);
void drawBarButton(cairo_t* cr, const PictureSpec& spec);
void drawProgressBar(cairo_t* cr, const PictureSpec& spec);
void drawPromptBackground(cairo_t* cr, const PictureSpec& spec);

// Panels of the three libraries (DrawPanels.cpp).
enum RoundIcon { kRoundClose, kRoundReset, kRoundPlay, kRoundDelete, kRoundRename };
void drawPanelBackground(cairo_t* cr, const PictureSpec& spec);
void drawPanelTitle(cairo_t* cr, const PictureSpec& spec);
void drawPanelFoot(cairo_t* cr, const PictureSpec& spec);
void drawListRow(cairo_t* cr, const PictureSpec& spec);
void drawRoundButton(cairo_t* cr, const PictureSpec& spec);
// variant 0: empty track, 1: filled (progress) track.
void drawFaderTrack(cairo_t* cr, const PictureSpec& spec);
void drawFaderThumb(cairo_t* cr, const PictureSpec& spec);
void drawValuePlate(cairo_t* cr, const PictureSpec& spec);
void drawSeparator(cairo_t* cr, const PictureSpec& spec);
void drawSettingNameStrip(cairo_t* cr, const PictureSpec& spec);

// Whole-screen pictures, badge, banner and dialog (DrawScreens.cpp).
void drawStage(cairo_t* cr, const PictureSpec& spec);
void drawSplash(cairo_t* cr, const PictureSpec& spec);
void drawGiftBadge(cairo_t* cr, const PictureSpec& spec);
void drawBanner(cairo_t* cr, const PictureSpec& spec);
void drawDialog(cairo_t* cr, const PictureSpec& spec);
// variant 0: OK, 1: Cancel.
void drawDialogButton(cairo_t* cr, const PictureSpec& spec);

// Textures of the "song playing" animation (DrawScreens.cpp).
void drawAnimationBar(cairo_t* cr, const PictureSpec& spec);
void drawAnimationGlow(cairo_t* cr, const PictureSpec& spec);
void drawAnimationNote(cairo_t* cr, const PictureSpec& spec);

}  // namespace assetgen
