#include "PictureTable.h"

#include "Drawings.h"

namespace assetgen {

namespace {

using P = Place;

// Sizes follow the layouts at 1280 x 720 design points:
// - pads are a little larger than their touch areas (kick 304 x 276, toms 300/280/220, ...);
// - the menu bar is 110 high; its keys are 76 x 96 points, so keys spaced 0.086 of the width
//   apart (82.5 points at 4:3, the narrowest screen) keep a gap, and the first key, centred at
//   0.043 of the width, stays clear of the name strip at x = 100 up to 2:1 (1440 points);
// - the music list is 540 wide around a 540 x 400 table with 86-point rows;
// - the recording list is 1040 x 400 around a 1028 x 400 table with 80-point rows;
// - the settings panel is 880 wide: faders at width / 11 + row x 70 (+45, +90), separators at
//   345 and 740, title buttons at 750 and 820.
const std::vector<PictureEntry> kTable = {
    // Pads (atlas "Drums").
    {"home_drum06.png", 340, 310, P::Drums, drawDrum, kKick, false},
    {"home_drum02.png", 316, 316, P::Drums, drawDrum, kTomHigh, false},
    {"home_drum03.png", 316, 316, P::Drums, drawDrum, kSnare, false},
    {"home_drum01.png", 296, 296, P::Drums, drawDrum, kTomLow, false},
    {"home_drum04.png", 236, 236, P::Drums, drawDrum, kTomMid, false},
    {"home_drum05.png", 240, 240, P::Drums, drawDrum, kFloorTom, false},
    {"home_cymbals03.png", 246, 246, P::Drums, drawCymbal, kHiHat, false},
    {"home_cymbals04.png", 311, 311, P::Drums, drawCymbal, kRide, false},
    {"home_cymbals01.png", 311, 311, P::Drums, drawCymbal, kCrashLeft, false},
    {"home_cymbals02.png", 311, 311, P::Drums, drawCymbal, kCrashRight, false},

    // Menu bar (atlas "MainLayer").
    {"home_tab_bg.jpg", 1280, 110, P::MainLayer, drawTabBar, 0, false},
    {"home_tab_bg_name.jpg", 410, 64, P::MainLayer, drawTabNameStrip, 0, false},
    {"home_button01.jpg", 76, 96, P::MainLayer, drawBarButton, kIconMusic, false},
    {"home_button01_on.jpg", 76, 96, P::MainLayer, drawBarButton, kIconMusic, true},
    {"home_button02.jpg", 76, 96, P::MainLayer, drawBarButton, kIconPlaying, false},
    {"home_button02_on.jpg", 76, 96, P::MainLayer, drawBarButton, kIconPlaying, true},
    {"home_button03.jpg", 76, 96, P::MainLayer, drawBarButton, kIconRecord, false},
    {"home_button03_on.jpg", 76, 96, P::MainLayer, drawBarButton, kIconRecord, true},
    {"home_button04.jpg", 76, 96, P::MainLayer, drawBarButton, kIconList, false},
    {"home_button04_on.jpg", 76, 96, P::MainLayer, drawBarButton, kIconList, true},
    {"home_button05.jpg", 76, 96, P::MainLayer, drawBarButton, kIconSliders, false},
    {"home_button05_on.jpg", 76, 96, P::MainLayer, drawBarButton, kIconSliders, true},
    {"home_button06.jpg", 76, 96, P::MainLayer, drawBarButton, kIconRecording, false},
    {"home_button06_on.jpg", 76, 96, P::MainLayer, drawBarButton, kIconRecording, true},
    {"home_button07.jpg", 76, 96, P::MainLayer, drawBarButton, kIconStop, false},
    {"home_button07_on.jpg", 76, 96, P::MainLayer, drawBarButton, kIconStop, true},
    {"home_button08.jpg", 76, 96, P::MainLayer, drawBarButton, kIconGift, false},
    {"home_button08_on.jpg", 76, 96, P::MainLayer, drawBarButton, kIconGift, true},
    {"home_music_progress.png", 1280, 6, P::MainLayer, drawProgressBar, 0, false},
    {"home_prompt_bg.png", 520, 80, P::MainLayer, drawPromptBackground, 0, false},

    // Local music library (atlas "MusicLayer").
    {"home_music_list02_bg2.png", 540, 400, P::MusicLayer, drawPanelBackground, 0, false},
    {"home_music_list01_litle_bg.png", 540, 72, P::MusicLayer, drawPanelTitle, 0, false},
    {"home_music_list02_line.png", 540, 86, P::MusicLayer, drawListRow, 0, false},
    {"home_music_list02_line_on.png", 540, 86, P::MusicLayer, drawListRow, 0, true},
    {"home_music_button06.png", 56, 56, P::MusicLayer, drawRoundButton, kRoundClose, false},
    {"home_music_button06_on.png", 56, 56, P::MusicLayer, drawRoundButton, kRoundClose, true},
    {"home_music_button08.png", 60, 60, P::MusicLayer, drawRoundButton, kRoundPlay, false},
    {"home_music_button08_on.png", 60, 60, P::MusicLayer, drawRoundButton, kRoundPlay, true},
    {"volume_set_bg.png", 380, 44, P::MusicLayer, drawFaderTrack, 0, false},
    {"volume_set_bg_on.png", 380, 44, P::MusicLayer, drawFaderTrack, 1, false},
    {"volume_set_button.png", 40, 52, P::MusicLayer, drawFaderThumb, 0, false},
    {"volume_set_button_on.png", 40, 52, P::MusicLayer, drawFaderThumb, 0, true},

    // Recording library (atlas "RecordLayer").
    {"home_recording_list02_bg.png", 1040, 400, P::RecordLayer, drawPanelBackground, 1, false},
    {"home_recording_list01_litle_bg.png", 1040, 72, P::RecordLayer, drawPanelTitle, 1, false},
    {"home_recording_list03_bg.png", 1040, 18, P::RecordLayer, drawPanelFoot, 0, false},
    {"home_recording_list02_line.png", 1028, 80, P::RecordLayer, drawListRow, 1, false},
    {"home_recording_list02_line_on.png", 1028, 80, P::RecordLayer, drawListRow, 1, true},
    {"home_recording_button09.png", 56, 56, P::RecordLayer, drawRoundButton, kRoundDelete, false},
    {"home_recording_button09_on.png", 56, 56, P::RecordLayer, drawRoundButton, kRoundDelete, true},
    {"home_recording_button10.png", 56, 56, P::RecordLayer, drawRoundButton, kRoundRename, false},
    {"home_recording_button10_on.png", 56, 56, P::RecordLayer, drawRoundButton, kRoundRename, true},

    // Drum settings (atlas "SettingLayer"); it carries its own close button as the panel loads
    // only this atlas.
    {"home_set_list2_set_bg.png", 880, 360, P::SettingLayer, drawPanelBackground, 2, false},
    {"home_set_list1_litle_bg.png", 880, 72, P::SettingLayer, drawPanelTitle, 2, false},
    {"home_set_list3_name_bg.png", 880, 56, P::SettingLayer, drawSettingNameStrip, 0, false},
    {"home_set_list2_set_eq_bg.png", 250, 36, P::SettingLayer, drawFaderTrack, 0, false},
    {"home_set_list2_set_eq_bg2_on.png", 250, 36, P::SettingLayer, drawFaderTrack, 1, false},
    {"home_set_list2_set_eq_button01.png", 32, 56, P::SettingLayer, drawFaderThumb, 1, false},
    {"home_set_list2_set_eq_button01_on.png", 32, 56, P::SettingLayer, drawFaderThumb, 1, true},
    {"home_set_list2_set_eq_top_bg.png", 56, 36, P::SettingLayer, drawValuePlate, 0, false},
    {"home_set_list2_set_line.png", 4, 330, P::SettingLayer, drawSeparator, 0, false},
    {"home_set_list3_name_line.png", 4, 44, P::SettingLayer, drawSeparator, 1, false},
    {"home_music_button06.png", 56, 56, P::SettingLayer, drawRoundButton, kRoundClose, false},
    {"home_music_button06_on.png", 56, 56, P::SettingLayer, drawRoundButton, kRoundClose, true},
    {"home_music_button07.png", 56, 56, P::SettingLayer, drawRoundButton, kRoundReset, false},
    {"home_music_button07_on.png", 56, 56, P::SettingLayer, drawRoundButton, kRoundReset, true},

    // Plain pictures.
    {"home_bg.jpg", 1280, 720, P::Picture, drawStage, 0, false},
    {"start_up_icon.jpg", 1280, 720, P::Picture, drawSplash, 0, false},
    {"icon_shop_bg.png", 64, 64, P::Picture, drawGiftBadge, 0, false},
    {"ad_logo.png", 360, 60, P::Picture, drawBanner, 0, false},
    {"pad_glow.png", 256, 256, P::Picture, drawPadGlow, 0, false},
    // The desktop program's key hints: a cap for a letter and a wide one for Space.
    {"key_hint.png", 60, 58, P::Picture, drawKeyCap, 0, false},
    {"key_hint_wide.png", 132, 58, P::Picture, drawKeyCap, 1, false},

    // Message box.
    {"dialog_bg.png", 640, 360, P::Ask, drawDialog, 0, false},
    {"dialog_button01.png", 200, 64, P::Ask, drawDialogButton, 0, false},
    {"dialog_button01_on.png", 200, 64, P::Ask, drawDialogButton, 0, true},
    {"dialog_button02.png", 200, 64, P::Ask, drawDialogButton, 1, false},
    {"dialog_button02_on.png", 200, 64, P::Ask, drawDialogButton, 1, true},

    // Textures of the "song playing" animation.
    {"NewAnimation_bar.png", 12, 44, P::Animation, drawAnimationBar, 0, false},
    {"NewAnimation_glow.png", 84, 84, P::Animation, drawAnimationGlow, 0, false},
    {"NewAnimation_note.png", 22, 28, P::Animation, drawAnimationNote, 0, false},
};

}  // namespace

const std::vector<PictureEntry>& pictureTable() {
    return kTable;
}

bool isAtlas(Place place) {
    switch (place) {
        case Place::Drums:
        case Place::MainLayer:
        case Place::MusicLayer:
        case Place::RecordLayer:
        case Place::SettingLayer:
            return true;
        default:
            return false;
    }
}

const char* atlasName(Place place) {
    switch (place) {
        case Place::Drums:
            return "Drums";
        case Place::MainLayer:
            return "MainLayer";
        case Place::MusicLayer:
            return "MusicLayer";
        case Place::RecordLayer:
            return "RecordLayer";
        case Place::SettingLayer:
            return "SettingLayer";
        default:
            return "";
    }
}

const char* fileFolder(Place place) {
    switch (place) {
        case Place::Picture:
            return "picture";
        case Place::Ask:
            return "picture/ask";
        case Place::Animation:
            return "picture/NewAnimation";
        default:
            return "";
    }
}

const std::vector<Place>& atlasPlaces() {
    static const std::vector<Place> places = {Place::Drums, Place::MainLayer, Place::MusicLayer,
                                              Place::RecordLayer, Place::SettingLayer};
    return places;
}

}  // namespace assetgen
