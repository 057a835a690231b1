#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "KitFixture.h"
#include "MsgBoxManager.h"
#include "RV/RV_ControlSlider.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/TableView.h"
#include "support/FindNode.h"

// At every window shape, each panel's buttons, faders and list lie inside the part of the
// screen a panel may use (above the menu bar, below the logo board), and its close button,
// tapped at its centre, closes it.

namespace {

using engine::Node;
using engine::Rect;
using engine::Vec2;

struct Shape {
    int width, height;
};
const Shape kShapes[] = {{1280, 720},  {1024, 768},  {1280, 1024}, {2160, 1080},
                         {2560, 1080}, {3440, 1440}, {1024, 1024}, {3840, 1080}};

void collect(Node* node, std::vector<Node*>& out, bool (*wanted)(Node*)) {
    for (const auto& child : node->getChildren()) {
        if (!child->isVisible()) continue;
        if (wanted(child.get())) out.push_back(child.get());
        collect(child.get(), out, wanted);
    }
}

bool isControl(Node* node) {
    return dynamic_cast<engine::MenuItem*>(node) || dynamic_cast<RV_ControlSlider*>(node) ||
           dynamic_cast<engine::TableView*>(node);
}

bool inside(const Rect& inner, const Rect& outer) {
    // Panels tuck their lower edge half a point under the menu bar.
    constexpr float kSlack = 0.5f;
    return inner.minX() >= outer.minX() - kSlack && inner.maxX() <= outer.maxX() + kSlack &&
           inner.minY() >= outer.minY() - kSlack && inner.maxY() <= outer.maxY() + kSlack;
}

std::string text(const Rect& r) {
    std::ostringstream out;
    out << "(" << r.minX() << ", " << r.minY() << ") to (" << r.maxX() << ", " << r.maxY() << ")";
    return out.str();
}

class PanelFitTest : public ::testing::TestWithParam<Shape> {
  protected:
    void SetUp() override {
        const Shape shape = GetParam();
        scratch = std::make_unique<ScratchFolder>("panel-fit");
        std::filesystem::create_directories(scratch->path());
        // One recording, so that its row shows its buttons.
        std::ofstream(scratch->path() + "/Groove.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>1</key><dict><key>drumTag</key><string>3</string><key>time</key>"
               "<string>0.5</string><key>volume</key><string>1.0</string></dict>"
               "</dict></plist>\n";
        // Started as the program starts, which sets the design size from the window's shape.
        kit = std::make_unique<KitFixture>(shape.width, shape.height, scratch->path());
        ASSERT_TRUE(kit->runToGameScene());
        layer = kit->playSurface();
        ASSERT_NE(layer, nullptr);
        kit->advance(1.5);  // the pads and the menu bar in place
        visible = Rect(Vec2(), kit->director().getVisibleSize());
        // What a panel may cover, from what the play surface draws: the menu bar along the
        // bottom and the logo board hanging from the top.
        float bottom = 0, top = visible.maxY();
        for (const auto& child : layer->getChildren()) {
            if (child->getLocalZOrder() == GameLayerTag::kMenuBarZ)
                bottom = child->getWorldBoundingBox().maxY();
            if (child->getLocalZOrder() == GameLayerTag::kBannerZ)
                top = child->getWorldBoundingBox().minY();
        }
        area = Rect(0, bottom, visible.size.width, top - bottom);
        ASSERT_GT(area.size.height, 100) << text(area);
    }

    Node* barItem(int tag) {
        Node* menu = testsupport::findNode(layer, [](Node* n) {
            return n->getTag() == GameLayerTag::kMenu && dynamic_cast<engine::Menu*>(n);
        });
        return menu ? menu->getChildByTag(tag) : nullptr;
    }
    void tap(Vec2 p) {
        kit->touch(engine::TouchPhase::Began, 30, p);
        kit->advanceFrame();
        kit->touch(engine::TouchPhase::Ended, 30, p);
        kit->advanceFrame();
    }
    void tapNode(Node* node) {
        ASSERT_NE(node, nullptr);
        tap(node->getWorldBoundingBox().origin + Vec2(node->getWorldBoundingBox().size.width / 2,
                                                      node->getWorldBoundingBox().size.height / 2));
    }
    // Opens the panel of a menu-bar item and lets it slide into place.
    Node* open(int itemTag, int panelTag) {
        tapNode(barItem(itemTag));
        kit->advance(0.6);
        return layer->getChildByTag(panelTag);
    }
    // Every control inside `where`; a control in a list only across (the list scrolls it into
    // view), and inside the list's sides.
    void expectControlsInside(Node* panel, const Rect& where, const char* what) {
        std::vector<Node*> controls;
        collect(panel, controls, isControl);
        EXPECT_GE(controls.size(), 3u) << what;
        for (Node* control : controls) {
            const Rect box = control->getWorldBoundingBox();
            Rect bounds = where;
            for (Node* up = control->getParent(); up; up = up->getParent()) {
                if (dynamic_cast<engine::TableView*>(up)) {
                    const Rect list = up->getWorldBoundingBox();
                    bounds = Rect(list.minX(), box.minY(), list.size.width, box.size.height);
                    break;
                }
            }
            EXPECT_TRUE(inside(box, bounds)) << what << ": a " << control->typeName() << " at "
                                             << text(box) << " outside " << text(bounds);
        }
    }
    // The left-most or the right-most button outside the list: the close button is the
    // left-most of the list panels and the right-most of the settings panel.
    Node* titleButton(Node* panel, bool rightMost) {
        std::vector<Node*> items;
        collect(panel, items, [](Node* n) {
            auto* item = dynamic_cast<engine::MenuItem*>(n);
            return item && !dynamic_cast<engine::TableViewCell*>(n->getParent()->getParent());
        });
        Node* pick = nullptr;
        for (Node* item : items) {
            const float x = item->getWorldBoundingBox().midX();
            if (!pick || (rightMost ? x > pick->getWorldBoundingBox().midX()
                                    : x < pick->getWorldBoundingBox().midX()))
                pick = item;
        }
        return pick;
    }

    std::unique_ptr<ScratchFolder> scratch;
    std::unique_ptr<KitFixture> kit;
    GameLayer* layer = nullptr;
    Rect visible, area;
};

TEST_P(PanelFitTest, EveryPanelsControlsLieInsideTheAreaAndItsCloseButtonCloses) {
    const struct {
        int item, panel;
        bool closeIsRightMost;
        const char* name;
    } panels[] = {{GameLayerTag::kLocalMusicItem, GameLayerTag::kLocalMusic, false, "music"},
                  {GameLayerTag::kRecordListItem, GameLayerTag::kRecordList, false, "records"},
                  {GameLayerTag::kSettingItem, GameLayerTag::kSetting, true, "settings"}};
    for (const auto& p : panels) {
        Node* panel = open(p.item, p.panel);
        ASSERT_NE(panel, nullptr) << p.name;
        expectControlsInside(panel, area, p.name);
        Node* close = titleButton(panel, p.closeIsRightMost);
        tapNode(close);
        kit->advance(0.6);
        EXPECT_EQ(layer->getChildByTag(p.panel), nullptr) << p.name << ": the close button";
    }
}

TEST_P(PanelFitTest, TheDeleteAllQuestionFitsTheScreen) {
    Node* panel = open(GameLayerTag::kRecordListItem, GameLayerTag::kRecordList);
    ASSERT_NE(panel, nullptr);
    // The delete-all button: the title bar's right-most button.
    tapNode(titleButton(panel, true));
    kit->advance(0.5);
    Node* box =
        testsupport::findNode(panel, [](Node* n) { return dynamic_cast<MsgBoxManager*>(n); });
    ASSERT_NE(box, nullptr);
    std::vector<Node*> buttons;
    collect(box, buttons, isControl);
    ASSERT_EQ(buttons.size(), 2u);
    for (Node* button : buttons) {
        EXPECT_TRUE(inside(button->getWorldBoundingBox(), visible))
            << text(button->getWorldBoundingBox());
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, PanelFitTest, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& shape) {
                             return std::to_string(shape.param.width) + "x" +
                                    std::to_string(shape.param.height);
                         });

}  // namespace
