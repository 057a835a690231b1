#include <cmath>
#include <string>

#include "UiFixture.h"

using namespace engine;

// A 400 x 400 table at (100, 100): its view spans y 100 to 500, row 0 at the top.
class TableViewTest : public UiFixture {
  protected:
    Rows rows;
    TableView* table = nullptr;

    void build(int count, float rowHeight = 80) {
        rows.count = count;
        rows.height = rowHeight;
        table = TableView::create(&rows, {400, 400});
        table->setDelegate(&rows);
        table->setPosition(100, 100);
        table->reloadData();
        scene->addChild(table);
        frames(1);
    }
    // Runs frames until the list rests; the seconds it took (capped).
    double settle(double maxSeconds = 10) {
        const double start = engine.loop.nowSeconds();
        engine.loop.runUntil([&] { return !table->isMoving(); }, static_cast<int>(maxSeconds * 60));
        return engine.loop.nowSeconds() - start;
    }
};

TEST_F(TableViewTest, TellsATapFromAScroll) {
    struct Case {
        const char* name;
        Vec2 end;  // where the finger lifts, after moving there in 4 steps
        double holdSeconds;
        int touchedRow;  // -1: no cell touch
        bool scrolls;
    };
    const Case cases[] = {
        {"tap in place", {300, 300}, 0.0, 2, false},
        {"held for three seconds", {300, 300}, 3.0, 2, false},
        {"moved 5 points on each axis", {305, 295}, 0.0, 2, false},
        {"moved 6 points up: a drag", {300, 306}, 0.0, -1, true},
        {"moved 40 points sideways: not a tap", {340, 300}, 0.0, -1, false},
        {"dragged 60 points up", {300, 360}, 0.0, -1, true},
        {"lifted outside the view", {300, 300}, 0.0, -1, false},
    };
    build(20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rows.touched.clear();
        table->setScrollPosition(0);
        const bool outside = std::string(c.name) == "lifted outside the view";
        drag({300, 300}, c.end, 4, false);
        seconds(c.holdSeconds);
        if (outside) {
            // A touch that slides out of the view and back is a drag anyway; lift it outside
            // without moving: it ends on no cell.
            up({300, 80});
        } else {
            up(c.end);
        }
        EXPECT_EQ(rows.touched,
                  c.touchedRow < 0 ? std::vector<int>{} : std::vector<int>{c.touchedRow});
        EXPECT_EQ(table->getScrollPosition() != 0.0f, c.scrolls) << table->getScrollPosition();
        settle();
    }
}

TEST_F(TableViewTest, DragFollowsTheFingerAndATouchOnAGlidingListOnlyStopsIt) {
    build(50);
    drag({300, 200}, {300, 300}, 5, false);
    // Past the slop the content moves with the finger, point for point.
    EXPECT_FLOAT_EQ(table->getScrollPosition(), 100.0f);
    move({300, 250});
    EXPECT_FLOAT_EQ(table->getScrollPosition(), 50.0f);
    up({300, 250});
    settle();

    // A fast flick, then a tap while it glides: the tap catches the list, reports nothing.
    rows.touched.clear();
    drag({300, 150}, {300, 450}, 3);
    frames(3);
    ASSERT_GT(std::abs(table->getScrollSpeed()), 100.0f);
    down({300, 300});
    frames(1);
    const float caught = table->getScrollPosition();
    up({300, 300});
    frames(30);
    EXPECT_TRUE(rows.touched.empty());
    EXPECT_FLOAT_EQ(table->getScrollPosition(), caught);
    EXPECT_FALSE(table->isMoving());
    // The next tap is a tap again.
    down({300, 300});
    frames(2);
    up({300, 300});
    ASSERT_EQ(rows.touched.size(), 1u);
    EXPECT_EQ(rows.touched[0], static_cast<int>((500 - 300 + caught) / 80));
}

TEST_F(TableViewTest, InertiaCarriesTheListOnAndComesToRest) {
    build(200);
    drag({300, 150}, {300, 350}, 4);
    const float released = table->getScrollPosition();
    EXPECT_TRUE(table->isMoving());
    float previous = released;
    bool alwaysForward = true;
    for (int i = 0; i < 30; ++i) {
        frames(1);
        alwaysForward &= table->getScrollPosition() >= previous;
        previous = table->getScrollPosition();
    }
    EXPECT_TRUE(alwaysForward);
    EXPECT_GT(previous, released + 100.0f) << "the list glides on after the finger lifts";
    EXPECT_LT(settle(), 5.0);
    EXPECT_FALSE(table->isMoving());
    EXPECT_EQ(table->getScrollSpeed(), 0.0f);
    EXPECT_LE(table->getScrollPosition(), table->getMaxScroll());

    // A finger that rests before lifting does not fling the list.
    const float before = table->getScrollPosition();
    drag({300, 150}, {300, 350}, 4, false);
    frames(20);
    up({300, 350});
    const float lifted = table->getScrollPosition();
    settle();
    EXPECT_NEAR(table->getScrollPosition(), lifted, 1.0f);
    EXPECT_NEAR(lifted, before + 200.0f, 0.01f);
}

TEST_F(TableViewTest, BouncesBackAtBothEnds) {
    struct Case {
        const char* name;
        float startScroll;  // where the list rests first
        float fingerDy;     // finger movement (positive up)
        int steps;          // more steps: slower drag
        bool lingerBeforeLift;
    };
    build(30);  // 2400 points of rows: max scroll 2000
    const float max = table->getMaxScroll();
    ASSERT_FLOAT_EQ(max, 2000.0f);
    const Case cases[] = {
        {"pulled down past the top", 0, -150, 6, true},
        {"pulled up past the bottom", max, 150, 6, true},
        {"flung past the top", 200, -300, 3, false},
        {"flung past the bottom", max - 200, 300, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        table->setScrollPosition(c.startScroll);
        const float edge = (c.startScroll < max / 2) ? 0.0f : max;
        float extreme = table->getScrollPosition();
        auto track = [&] {
            const float s = table->getScrollPosition();
            extreme = edge == 0.0f ? std::min(extreme, s) : std::max(extreme, s);
        };
        const float dy = c.fingerDy;
        down({300, 300});
        frames(1);
        for (int i = 1; i <= c.steps; ++i) {
            move({300, 300 + dy * i / c.steps});
            frames(1);
            track();
        }
        if (c.lingerBeforeLift) frames(10);
        up({300, 300 + dy});
        for (int i = 0; i < 240; ++i) {
            frames(1);
            track();
        }
        if (edge == 0.0f) {
            EXPECT_LT(extreme, -10.0f) << "it went past the end";
        } else {
            EXPECT_GT(extreme, max + 10.0f) << "it went past the end";
        }
        EXPECT_FALSE(table->isMoving());
        EXPECT_FLOAT_EQ(table->getScrollPosition(), edge);
    }
}

TEST_F(TableViewTest, BuildsOnlyTheCellsInView) {
    build(10000);
    EXPECT_EQ(table->getRowCount(), 10000);
    EXPECT_EQ(table->getLiveCellCount(), 5);
    EXPECT_EQ(rows.built, 5);
    ASSERT_NE(table->cellAtIndex(0), nullptr);
    EXPECT_EQ(table->cellAtIndex(5), nullptr);

    // Dragging through the list: never more than the rows in view plus one.
    int most = 0;
    for (int k = 0; k < 10; ++k) {
        down({300, 120});
        frames(1);
        for (int i = 1; i <= 10; ++i) {
            move({300, 120 + 37.0f * i});
            frames(1);
            most = std::max(most, table->getLiveCellCount());
        }
        frames(5);
        up({300, 490});
        frames(1);
    }
    EXPECT_LE(most, 6);
    EXPECT_GT(table->getScrollPosition(), 3000.0f);
    EXPECT_EQ(table->cellAtIndex(0), nullptr) << "rows that left the view are dropped";

    // A jump to the end builds only the last rows; the cells show the rows they sit at.
    table->setScrollPosition(1e9f);
    EXPECT_FLOAT_EQ(table->getScrollPosition(), 10000 * 80.0f - 400);
    EXPECT_EQ(table->getLiveCellCount(), 5);
    TableViewCell* last = table->cellAtIndex(9999);
    ASSERT_NE(last, nullptr);
    EXPECT_NEAR(last->getWorldBoundingBox().minY(), 100.0f, 1e-2);
    EXPECT_LT(rows.built, 200);
    // Coming back into view builds a new cell: cells are not reused.
    TableViewCell* before = table->cellAtIndex(9995);
    ASSERT_NE(before, nullptr);
    table->setScrollPosition(0);
    EXPECT_EQ(table->cellAtIndex(9995), nullptr);
}

TEST_F(TableViewTest, MouseWheelScrollsWithinTheEnds) {
    build(20);              // max scroll 1200
    wheel({300, 300}, -3);  // towards the user: later rows
    seconds(1);
    EXPECT_FLOAT_EQ(table->getScrollPosition(), 3 * TableView::kWheelStepPoints);
    wheel({50, 300}, -3);  // outside the view
    seconds(1);
    EXPECT_FLOAT_EQ(table->getScrollPosition(), 3 * TableView::kWheelStepPoints);
    wheel({300, 300}, 10);
    seconds(1);
    EXPECT_FLOAT_EQ(table->getScrollPosition(), 0.0f);
    wheel({300, 300}, -100);
    seconds(1);
    EXPECT_FLOAT_EQ(table->getScrollPosition(), table->getMaxScroll());
    EXPECT_FALSE(table->isMoving());
}

TEST_F(TableViewTest, ReloadKeepsThePlaceWithinTheNewEnds) {
    build(40);
    table->setScrollPosition(2000);
    rows.count = 10;  // 800 points: max 400
    table->reloadData();
    EXPECT_FLOAT_EQ(table->getScrollPosition(), 400.0f);
    EXPECT_NE(table->cellAtIndex(9), nullptr);
    rows.count = 3;  // shorter than the view: rows stay at the top
    table->reloadData();
    EXPECT_FLOAT_EQ(table->getScrollPosition(), 0.0f);
    ASSERT_NE(table->cellAtIndex(0), nullptr);
    EXPECT_NEAR(table->cellAtIndex(0)->getWorldBoundingBox().maxY(), 500.0f, 1e-3);
    // A tap below the last row touches nothing.
    down({300, 150});
    up({300, 150});
    EXPECT_TRUE(rows.touched.empty());
}
