#include "engine/ui/Menu.h"

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/scene/ClipNode.h"
#include "engine/ui/MenuItem.h"

using namespace engine;

// The plain menu's hit test through nested, rotated and clipped parents, and its swallowing
// inside a table cell.
class MenuTest : public UiFixture {
  protected:
    std::vector<std::string> fired;

    MenuItem* item(const std::string& name, Size size) {
        Node* normal = Node::create();
        normal->setContentSize(size);
        Node* selected = Node::create();
        selected->setContentSize(size);
        return MenuItem::create(normal, selected, [this, name](Ref*) { fired.push_back(name); });
    }
    void tap(Vec2 p) {
        down(p);
        frames(1);
        up(p);
    }
};

TEST_F(MenuTest, HitsItemsThroughNestedRotatedAndClippedParents) {
    // outer (moved) > turned (rotated 90 degrees clockwise about its origin) > menu > item
    Node* outer = Node::create();
    outer->setPosition(600, 300);
    scene->addChild(outer);
    Node* turned = Node::create();
    turned->setRotation(90);
    outer->addChild(turned);
    Menu* menu = Menu::create();
    menu->setPosition(0, 0);
    turned->addChild(menu);
    MenuItem* button = item("turned", {100, 20});  // centred at (50, 0) before turning
    button->setPosition(50, 0);
    menu->addChild(button);
    // Turned clockwise, the item lies along the negative y axis: world x 590..610, y 200..300.
    tap({600, 250});
    tap({650, 300});  // where it would be unturned
    EXPECT_EQ(fired, std::vector<std::string>{"turned"});

    // A clip that hides the item's lower half: only the visible half takes touches.
    ClipNode* clip = ClipNode::create();
    Node* stencil = Node::create();
    stencil->setContentSize({400, 100});
    stencil->setPosition(0, 250);  // world y 250..350
    clip->setStencil(stencil);
    scene->addChild(clip);
    Menu* clipped = Menu::create();
    clipped->setPosition(0, 0);
    clip->addChild(clipped);
    MenuItem* half = item("clipped", {100, 100});
    half->setPosition(200, 250);  // y 200..300, half outside the clip
    clipped->addChild(half);
    fired.clear();
    tap({200, 220});
    tap({200, 280});
    EXPECT_EQ(fired, std::vector<std::string>{"clipped"});

    // Hidden ancestors hide the menu from touches.
    fired.clear();
    clip->setVisible(false);
    tap({200, 280});
    EXPECT_TRUE(fired.empty());
}

TEST_F(MenuTest, AButtonInACellSwallowsItsTouchAndRowsOutsideTheViewTakeNone) {
    Rows rows;
    rows.fill = [this](TableViewCell& cell, int index) {
        Menu* menu = Menu::create();
        menu->setPosition(0, 0);
        MenuItem* button = item("button" + std::to_string(index), {40, 40});
        button->setPosition(40, 40);
        menu->addChild(button);
        cell.addChild(menu);
    };
    TableView* table = TableView::create(&rows, {400, 400});
    table->setDelegate(&rows);
    table->setPosition(100, 100);
    table->reloadData();
    scene->addChild(table);
    frames(1);

    // Row 1 spans y 340..420 at first; its button is centred at (140, 380).
    tap({140, 380});
    tap({300, 380});
    EXPECT_EQ(fired, std::vector<std::string>{"button1"});
    EXPECT_EQ(rows.touched, std::vector<int>{1}) << "the button's touch is not also a row touch";

    // Scrolled by 50, row 0's button (centre y 510) sits above the view, clipped away.
    table->setScrollPosition(50);
    ASSERT_NE(table->cellAtIndex(0), nullptr);
    fired.clear();
    tap({140, 505});
    EXPECT_TRUE(fired.empty());
}
