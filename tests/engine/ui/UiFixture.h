#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/event/EventDispatcher.h"
#include "engine/ui/TableView.h"
#include "support/HeadlessEngine.h"

// A stage in virtual time with helpers that inject real touches between frames.
class UiFixture : public ::testing::Test {
  protected:
    HeadlessEngine engine;
    engine::Scene* scene = engine.stage();

    void down(engine::Vec2 p, int id = 1) { engine.loop.touch(engine::TouchPhase::Began, id, p); }
    void move(engine::Vec2 p, int id = 1) { engine.loop.touch(engine::TouchPhase::Moved, id, p); }
    void up(engine::Vec2 p, int id = 1) { engine.loop.touch(engine::TouchPhase::Ended, id, p); }
    void frames(int n) { engine.loop.runFrames(n); }
    void seconds(double s) { engine.loop.runSeconds(s); }
    void wheel(engine::Vec2 p, float clicks) {
        engine.director.getEventDispatcher().dispatchMouseScroll(p, clicks);
        engine::AutoreleasePool::drain();
    }
    // A finger that lands at `from` and moves to `to` in `steps` moves, one frame apart.
    void drag(engine::Vec2 from, engine::Vec2 to, int steps, bool lift = true, int id = 1) {
        down(from, id);
        frames(1);
        for (int i = 1; i <= steps; ++i) {
            const float f = static_cast<float>(i) / steps;
            move(from + (to - from) * f, id);
            frames(1);
        }
        if (lift) up(to, id);
    }
};

// Rows of one height; counts the cells it builds and the cell touches it gets.
struct Rows : engine::TableViewDataSource, engine::TableViewDelegate {
    int count = 20;
    float height = 80;
    int built = 0;
    std::vector<int> touched;
    std::function<void(engine::TableViewCell&, int)> fill;

    engine::Size tableCellSizeForIndex(engine::TableView&, int) override { return {400, height}; }
    engine::TableViewCell* tableCellAtIndex(engine::TableView&, int index) override {
        ++built;
        engine::TableViewCell* cell = engine::TableViewCell::create();
        if (fill) fill(*cell, index);
        return cell;
    }
    int numberOfCellsInTable(engine::TableView&) override { return count; }
    void tableCellTouched(engine::TableView&, engine::TableViewCell& cell) override {
        touched.push_back(cell.getIndex());
    }
};
