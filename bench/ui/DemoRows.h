#pragma once

#include <cstdio>
#include <string>

#include "RV/RV_Menu.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/TableView.h"

// Rows built the way the song list builds them: a row menu with the row picture (lit while a
// finger is on it), a play button in a menu of its own, and a name label. Needs the frames of
// "MusicLayer.plist" in the sprite-frame cache.
struct DemoRows : engine::TableViewDataSource, engine::TableViewDelegate {
    int count = 500;
    int built = 0;
    int lastTouched = -1;

    engine::Size tableCellSizeForIndex(engine::TableView&, int) override { return {540, 86}; }
    int numberOfCellsInTable(engine::TableView&) override { return count; }
    void tableCellTouched(engine::TableView&, engine::TableViewCell& cell) override {
        lastTouched = cell.getIndex();
    }
    engine::TableViewCell* tableCellAtIndex(engine::TableView&, int index) override {
        using namespace engine;
        ++built;
        TableViewCell* cell = TableViewCell::create();
        MenuItem* background = MenuItem::create(
            Sprite::createWithSpriteFrameName("home_music_list02_line.png"),
            Sprite::createWithSpriteFrameName("home_music_list02_line_on.png"), [](Ref*) {});
        background->setPosition(270, 43);
        background->setTag(index);
        RV_Menu* rowMenu = RV_Menu::create();
        rowMenu->setPosition(0, 0);
        rowMenu->addChild(background);
        cell->addChild(rowMenu, 0, 999);

        MenuItem* play =
            MenuItem::create(Sprite::createWithSpriteFrameName("home_music_button08.png"),
                             Sprite::createWithSpriteFrameName("home_music_button08_on.png"),
                             [this, index](Ref*) { lastTouched = index; });
        play->setPosition(40, 43);
        play->setTag(index);
        Menu* buttons = Menu::createWithArray({play});
        buttons->setPosition(0, 0);
        cell->addChild(buttons, 0, 1000);

        char name[64];
        std::snprintf(name, sizeof name, "Row %d of %d", index + 1, count);
        Label* label = Label::createWithSystemFont(name, "Arial", 30);
        label->setAnchorPoint({0, 0.5f});
        label->setPosition(80, 43);
        background->addChild(label, 1, index + 10000);
        return cell;
    }
};
