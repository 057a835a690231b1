/*
 * Plays simulated touches to RV_Menu objects in a UiFixture scene and checks which item callbacks
 * run, in what order, and what isLongTouch says while they run. Callbacks append to fired, which
 * tests read after a gesture and clear before the next one. Five of the tests call build first,
 * since it sets menu, then go through down, move and up with frames or seconds in between to let
 * time pass. The last test builds one menu per table row and leaves menu null.
 */
#include "RV/RV_Menu.h"

#include <string>
#include <vector>

#include "engine/ui/MenuItem.h"
#include "engine/ui/UiFixture.h"

using namespace engine;

class RVMenuTest : public UiFixture {
  protected:
    // One callback run. longTouch is copied during the callback, because the menu drops its flag
    // right afterwards and a later look would show false.
    struct Fire {
        std::string item;
        bool longTouch;
    };
    std::vector<Fire> fired;
    RV_Menu* menu = nullptr;

    // The callback holds its own copy of name, since it runs long after this call has returned. At
    // the default size an item centred at (300, 300) covers x 250..350 and y 280..320.
    MenuItem* item(const std::string& name, Vec2 centre, Size size = {100, 40}) {
        Node* normal = Node::create();
        normal->setContentSize(size);
        Node* selected = Node::create();
        selected->setContentSize(size);
        MenuItem* it = MenuItem::create(normal, selected, [this, name](Ref*) {
            fired.push_back({name, menu && menu->isLongTouch});
        });
        it->setPosition(centre);
        return it;
    }
    // A menu at the origin holding items A at (300, 300) and B right beside it at (400, 300).
    void build(Node* parent = nullptr) {
        menu = RV_Menu::create(item("A", {300, 300}), item("B", {400, 300}), nullptr);
        // At (0, 0) the item centres are also the coordinates the tests touch.
        menu->setPosition(0, 0);
        (parent ? parent : scene)->addChild(menu);
    }
    // Items are found by their place among the children: 0 is A, 1 is B. The index is not checked.
    MenuItem* itemAt(int z) { return static_cast<MenuItem*>(menu->getChildren()[z].get()); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Fire& f : fired) out.push_back(f.item);
        return out;
    }
};

TEST_F(RVMenuTest, FiresOnReleaseOnlyForAClickOfAtMostFivePointsPerAxis) {
    struct Case {
        Vec2 offset;
        bool fires;
    };
    // Each axis is measured by itself: (-5, 5) is about 7.1 points away and still fires, while 5.1
    // on one axis does not. Every point stays inside A, so a refusal comes from the distance and
    // not from leaving the item.
    const Case cases[] = {
        {{5.0f, 0}, true},     {{5.1f, 0}, false}, {{0, 5.0f}, true}, {{0, -5.1f}, false},
        {{-5.0f, 5.0f}, true}, {{4, 4}, true},     {{6, 0}, false},   {{0, 0}, true},
    };
    build();
    EXPECT_EQ(menu->gettouchEvenType(), RV_Menu::ACTIVATE_ON_RELEASE);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset.x << ", " << c.offset.y);
        fired.clear();
        down({290, 300});
        EXPECT_TRUE(itemAt(0)->isSelected()) << "highlighted while the finger is down";
        frames(2);
        move(Vec2(290, 300) + c.offset);
        frames(2);
        up(Vec2(290, 300) + c.offset);
        EXPECT_EQ(names(), c.fires ? std::vector<std::string>{"A"} : std::vector<std::string>{});
        // A refused click must also drop the highlight and return to Waiting, or the next case
        // would not start fresh.
        EXPECT_FALSE(itemAt(0)->isSelected());
        EXPECT_EQ(menu->getState(), Menu::State::Waiting);
    }
}

TEST_F(RVMenuTest, ALongTouchIsRaisedAfterOneSecondAndSeenByTheReleaseCallback) {
    build();
    down({300, 300});
    // 0.95 s and then 0.05 s more bracket the one-second limit from both sides.
    seconds(0.95);
    EXPECT_FALSE(menu->isLongTouch);
    seconds(0.05);
    EXPECT_TRUE(menu->isLongTouch);
    seconds(2);
    EXPECT_TRUE(menu->isLongTouch);
    up({300, 300});
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_TRUE(fired[0].longTouch) << "the callback sees the long touch";
    EXPECT_FALSE(menu->isLongTouch) << "cleared right after";

    // A short tap fires with the flag down; the timer of an earlier press is gone.
    fired.clear();
    down({300, 300});
    seconds(0.5);
    up({300, 300});
    // This ends 1.5 s after the press, so a timer that survived the release would have raised the
    // flag by now.
    seconds(1);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_FALSE(fired[0].longTouch);
    EXPECT_FALSE(menu->isLongTouch);
}

TEST_F(RVMenuTest, APressThatSlidesOntoANeighbourFiresItAndNeverBecomesLong) {
    build();
    down({348, 300});  // A spans x 250..350, B 350..450
    frames(3);
    // Four points of travel cross the shared edge at x 350 yet stay within the five-point limit,
    // so the release counts as a click on B.
    move({352, 300});
    EXPECT_FALSE(itemAt(0)->isSelected());
    EXPECT_TRUE(itemAt(1)->isSelected());
    seconds(3);
    EXPECT_FALSE(menu->isLongTouch);
    up({352, 300});
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].item, "B");
    EXPECT_FALSE(fired[0].longTouch);

    // Off every item the timer keeps running and nothing is highlighted; lifted there, nothing
    // fires.
    fired.clear();
    down({300, 300});
    // y 342 is past A's top edge at 320. The item is settled by moves, which is why the release
    // below finds none.
    move({300, 302 + 40});
    EXPECT_FALSE(itemAt(0)->isSelected());
    seconds(1.1);
    EXPECT_TRUE(menu->isLongTouch);
    up({300, 302});  // back within 5 points, but over no item since the last move
    EXPECT_TRUE(fired.empty());
}

TEST_F(RVMenuTest, OnPressFiresAtTouchDownAndNeverAtTouchUp) {
    build();
    menu->settouchEvenType(RV_Menu::ACTIVATE_ON_PRESS);
    // The ends are: in place, a small shift, onto B, and off every item. The list must hold the
    // single A from the press each time, so neither sliding nor lifting adds a callback.
    for (Vec2 end : {Vec2(300, 300), Vec2(300, 303), Vec2(380, 300), Vec2(300, 600)}) {
        fired.clear();
        down({300, 300});
        EXPECT_EQ(names(), std::vector<std::string>{"A"});
        frames(2);
        move(end);
        up(end);
        EXPECT_EQ(names(), std::vector<std::string>{"A"});
    }
}

TEST_F(RVMenuTest, ASecondFingerAndHiddenAncestorsAreNotClaimed) {
    Node* grandparent = Node::create();
    Node* parent = Node::create();
    grandparent->addChild(parent);
    scene->addChild(grandparent);
    // Two levels of parents let the test hide one that is not the menu's direct parent.
    build(parent);

    down({300, 300}, 1);
    down({400, 300}, 2);
    EXPECT_TRUE(itemAt(0)->isSelected());
    EXPECT_FALSE(itemAt(1)->isSelected()) << "the second finger changes nothing";
    up({400, 300}, 2);
    EXPECT_TRUE(fired.empty());
    up({300, 300}, 1);
    EXPECT_EQ(names(), std::vector<std::string>{"A"});

    fired.clear();
    grandparent->setVisible(false);
    down({300, 300}, 3);
    EXPECT_FALSE(itemAt(0)->isSelected());
    up({300, 300}, 3);
    EXPECT_TRUE(fired.empty());
}

// Row menus in a table's cells, as the library panels build them.
TEST_F(RVMenuTest, RowMenusInATableHighlightAndLetTheTableScroll) {
    Rows rows;
    // Sized before the table is filled, because fill stores each menu at its row's index.
    std::vector<RV_Menu*> rowMenus(rows.count, nullptr);
    rows.fill = [&](TableViewCell& cell, int index) {
        Node* normal = Node::create();
        normal->setContentSize({400, 80});
        Node* selected = Node::create();
        selected->setContentSize({400, 80});
        // longTouch is a fixed false here; this test reads the flag from rowMenus instead.
        MenuItem* background = MenuItem::create(normal, selected, [this, index](Ref*) {
            fired.push_back({"row" + std::to_string(index), false});
        });
        background->setPosition(200, 40);
        background->setTag(index);
        RV_Menu* rowMenu = RV_Menu::create();
        rowMenu->setPosition(0, 0);
        rowMenu->setAnchorPoint({0.5f, 0.5f});
        rowMenu->addChild(background);
        cell.addChild(rowMenu, 0, 999);
        rowMenus[index] = rowMenu;
    };
    TableView* table = TableView::create(&rows, {400, 400});
    table->setDelegate(&rows);
    table->setPosition(100, 100);
    table->reloadData();
    scene->addChild(table);
    frames(1);

    // A drag: the row under the finger lights up, the table scrolls, nothing fires.
    down({300, 300});  // row 2
    // The table's top edge is at 100 + 400 = 500, so (500 - 300) / 80 = 2.5 falls in row 2. Tags
    // 999 and 2 are the ones fill gave the menu and its item.
    auto* row2 =
        static_cast<MenuItem*>(table->cellAtIndex(2)->getChildByTag(999)->getChildByTag(2));
    EXPECT_TRUE(row2->isSelected());
    // Six steps of 10 add up to the scroll of 60 checked below, well past the five points a click
    // may travel.
    for (int i = 1; i <= 6; ++i) {
        move({300, 300 + 10.0f * i});
        frames(1);
    }
    EXPECT_FLOAT_EQ(table->getScrollPosition(), 60.0f);
    up({300, 360});
    EXPECT_TRUE(fired.empty());
    EXPECT_TRUE(rows.touched.empty());
    // The scroll position has to be at rest before the row under the finger is worked out from it.
    engine.loop.runUntil([&] { return !table->isMoving(); }, 600);

    // A long press in place: the row's item fires and the table reports the cell touch.
    const float scroll = table->getScrollPosition();
    // A scroll of 60, for example, gives (200 + 60) / 80 = 3.25, so row 3.
    const int row = static_cast<int>((500 - 300 + scroll) / 80);
    down({300, 300});
    seconds(2);
    EXPECT_TRUE(rowMenus[row]->isLongTouch);
    up({300, 300});
    EXPECT_EQ(names(), std::vector<std::string>{"row" + std::to_string(row)});
    EXPECT_EQ(rows.touched, std::vector<int>{row});
}
