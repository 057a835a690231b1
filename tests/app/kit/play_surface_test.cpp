#include <gtest/gtest.h>

#include <thread>

#include "DrumSprite.h"
#include "KitFixture.h"
#include "engine/io/SaveFailures.h"
#include "engine/scene/Label.h"
#include "engine/scene/TransitionFade.h"
#include "engine/ui/MenuItem.h"

namespace {

engine::Vec2 padAt(GameLayer* layer, int pad) {
    return layer->getChildByTag(pad)->getPosition();
}

}  // namespace

// Where pads start (off screen) and end (their places) on a 1280 x 720 design.
struct FlyIn {
    int pad;
    engine::Vec2 start, end;
};
const FlyIn kFlyIns[] = {
    {0, {640, -465}, {640, 255}}, {6, {-1110, 280}, {170, 280}}, {7, {2390, 280}, {1110, 280}},
    {5, {640, -210}, {640, 510}}, {3, {-910, 135}, {370, 135}},  {9, {2280, 490}, {1000, 490}},
};

// Built from the headless services alone: no desktop program, no preloading scene.
TEST(PlaySurface, PadsStartOffScreenAndFlyInToTheirPlaces) {
    KitFixture kit(1280, 720, {}, false);
    GameLayer* layer = kit.surfaceAlone();
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->getDrumSprites().size(), 10u);
    for (const FlyIn& c : kFlyIns) EXPECT_EQ(padAt(layer, c.pad), c.start) << "pad " << c.pad;

    const double created = kit.now();
    kit.advance(0.8 + 1.0 / 60 - (kit.now() - created));
    EXPECT_EQ(padAt(layer, 3), engine::Vec2(370, 135));  // pad 3 arrives first
    EXPECT_NE(padAt(layer, 9), engine::Vec2(1000, 490));
    kit.advance(0.5);
    for (const FlyIn& c : kFlyIns) EXPECT_EQ(padAt(layer, c.pad), c.end) << "pad " << c.pad;
}

// A pad hit while it flies in bounces and flies on: the hit stops only its own bounce.
TEST(PlaySurface, APadHitWhileFlyingInStillLands) {
    KitFixture kit(1280, 720, {}, false);
    GameLayer* layer = kit.surfaceAlone();
    ASSERT_NE(layer, nullptr);
    kit.advance(0.7);  // every pad is under way
    int hits = 0;
    for (int frame = 0; frame < 20; ++frame) {
        for (const FlyIn& c : kFlyIns) {
            auto* pad = static_cast<DrumSprite*>(layer->getChildByTag(c.pad));
            if (padAt(layer, c.pad) == c.end || pad->isSelected()) continue;
            pad->play(1.0f);
            ++hits;
        }
        kit.advanceFrame();
    }
    ASSERT_GT(hits, 20);
    kit.advance(1.5);
    for (const FlyIn& c : kFlyIns) {
        EXPECT_EQ(padAt(layer, c.pad), c.end) << "pad " << c.pad;
        EXPECT_FLOAT_EQ(layer->getChildByTag(c.pad)->getScale(), 1.0f) << "pad " << c.pad;
    }
}

TEST(PlaySurface, FourByThreeCompressesXOnly) {
    KitFixture kit(1024, 768);
    ASSERT_TRUE(kit.runToGameScene());
    kit.advance(1.5);
    GameLayer* layer = kit.playSurface();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(padAt(layer, 9), engine::Vec2(750, 490));
    EXPECT_EQ(padAt(layer, 0), engine::Vec2(480, 255));
    EXPECT_FLOAT_EQ(layer->getChildByTag(9)->getScale(), 1.0f);
}

TEST(PlaySurface, LayoutAfterCreation) {
    KitFixture kit;
    ASSERT_TRUE(kit.runToGameScene());
    kit.advance(1.5);
    GameLayer* layer = kit.playSurface();
    ASSERT_NE(layer, nullptr);

    // Hit-test order: the pad created last first.
    std::vector<int> order;
    for (DrumSprite* pad : layer->getDrumSprites()) order.push_back(pad->getTag());
    EXPECT_EQ(order, (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));

    engine::Node* menu = nullptr;
    for (const auto& child : layer->getChildren()) {
        if (child->getLocalZOrder() == GameLayerTag::kMenuBarZ)
            menu = child->getChildByTag(GameLayerTag::kMenu);
    }
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getParent()->getPosition(), engine::Vec2(0, 0));  // the bar slid up
    struct Item {
        int tag;
        float x;
        bool visible;
    };
    const Item items[] = {{100, 55, true},   {600, 55, false}, {666, 1225, true},
                          {200, 1005, true}, {300, 895, true}, {400, 1115, true}};
    for (const Item& item : items) {
        engine::Node* node = menu->getChildByTag(item.tag);
        ASSERT_NE(node, nullptr) << item.tag;
        EXPECT_FLOAT_EQ(node->getPositionX(), item.x) << item.tag;
        EXPECT_EQ(node->isVisible(), item.visible) << item.tag;
    }
    // Exactly one of the four items at x = 55 shows.
    int shownAt55 = 0;
    for (const auto& child : menu->getChildren())
        shownAt55 += child->getPositionX() == 55 && child->isVisible();
    EXPECT_EQ(shownAt55, 1);
}

TEST(PlaySurface, GiftBadgeFollowsTheHostCount) {
    KitFixture kit;
    ASSERT_TRUE(kit.runToGameScene());
    GameLayer* layer = kit.playSurface();
    engine::Node* gift = nullptr;
    for (const auto& child : layer->getChildren()) {
        if (child->getLocalZOrder() == GameLayerTag::kMenuBarZ)
            gift = child->getChildByTag(GameLayerTag::kMenu)->getChildByTag(666);
    }
    ASSERT_NE(gift, nullptr);
    ASSERT_EQ(gift->getChildrenCount(), 3);  // normal image, selected image, badge
    engine::Node* badge = gift->getChildren().back().get();
    kit.advanceFrame();
    EXPECT_FALSE(badge->isVisible());
    kit.giftCount = 3;
    kit.advanceFrame();
    EXPECT_TRUE(badge->isVisible());
    kit.giftCount = -2;
    kit.advanceFrame();
    EXPECT_TRUE(badge->isVisible());
}

// A save that failed before the play surface existed (the first-run settings) is told in its
// prompt, naming the folder and the reason; so is one that fails later, on any thread.
TEST(PlaySurface, FailedSavesAreToldInThePrompt) {
    engine::resetSaveFailures();
    KitFixture kit(1280, 720, {}, false);
    engine::reportSaveFailure("/media/stick/UserDefault.xml", "Read-only file system");
    GameLayer* layer = kit.surfaceAlone();
    ASSERT_NE(layer, nullptr);
    const auto promptText = [&]() -> std::string {
        engine::Node* prompt = layer->getChildByTag(GameLayerTag::kPrompt);
        if (!prompt) return {};
        auto* label =
            dynamic_cast<engine::Label*>(prompt->getChildByTag(GameLayerTag::kPromptLabel));
        return label ? label->getString() : std::string();
    };
    EXPECT_EQ(promptText(), "Cannot save in \"/media/stick\": Read-only file system");
    kit.advance(5.5);
    EXPECT_EQ(promptText(), "");

    std::thread([] {
        engine::reportSaveFailure("/full/disk/a.plist", "No space left on device");
    }).join();
    EXPECT_EQ(promptText(), "");  // posted to the main thread
    kit.advanceFrame();
    EXPECT_EQ(promptText(), "Cannot save in \"/full/disk\": No space left on device");
    engine::resetSaveFailures();
}
