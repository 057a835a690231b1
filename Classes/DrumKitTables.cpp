/*
 * Holds the kit's data as parallel arrays: the same position in every pad table describes the same
 * pad. The settings tables run in panel row order instead and lead back to a pad through
 * settingPadOrder.
 */
#include "DrumKitTables.h"

int drumGameIndex = 0;

// A second kit needs an entry here and ten more in each table below, since padTableIndex starts
// row 1 at entry 10.
const int padCount[] = {10};

const std::string padSoundFile[] = {"kick.ogg",   "tom2.ogg",  "floor.ogg",  "tom1.ogg",
                                    "snare.ogg",  "tom3.ogg",  "openhh.ogg", "ride.ogg",
                                    "crash2.ogg", "crash1.ogg"};

const std::string padImage[] = {"home_drum06.png",    "home_drum04.png",    "home_drum05.png",
                                "home_drum02.png",    "home_drum03.png",    "home_drum01.png",
                                "home_cymbals03.png", "home_cymbals04.png", "home_cymbals01.png",
                                "home_cymbals02.png"};

// Pads 0 and 5 share x 640: GameLayer::addPads lets pads level with pad 0 rise from below.
const engine::Vec2 padPosition[] = {{640, 255}, {460, 360}, {820, 360},  {370, 135}, {910, 135},
                                    {640, 510}, {170, 280}, {1110, 280}, {280, 490}, {1000, 490}};

// The hi-hat's two hats sit a few points apart: one circle holds both.
const PadHead padHead[] = {
    {{0, 0}, 142}, {{0, 0}, 107},          {{0, 0}, 106},    {{0, 0}, 147},    {{0, 0}, 147},
    {{0, 0}, 137}, {{0.75f, -1.25f}, 117}, {{0, 0}, 147.5f}, {{0, 0}, 147.5f}, {{0, 0}, 147.5f}};

const float padMoveInTime[] = {0.5f, 0.5f, 0.5f, 0.3f, 0.3f, 0.6f, 0.6f, 0.6f, 0.7f, 0.8f};

// A permutation of 0 to 9, so each pad has one row: row 0 shows pad 6, row 9 pad 0.
const int settingPadOrder[] = {6, 7, 8, 9, 3, 1, 5, 2, 4, 0};

const std::string settingPadLabel[] = {"HH-1", "CC-1", "LC-1", "RC-2", "TT-1",
                                       "TT-2", "TT-3", "FT-1", "SD-1", "BD"};
