#include <gtest/gtest.h>

#include "DrumSprite.h"
#include "KitFixture.h"
#include "engine/scene/TransitionFade.h"
#include "engine/ui/MenuItem.h"

namespace {

// Runs to the frame where the play surface has just been created; returns it.
GameLayer* runToCreation(KitFixture& kit) {
    while (kit.callsOf("showEnterAd") == 0 && kit.now() < 10) kit.advanceFrame();
    auto* fade = dynamic_cast<engine::TransitionFade*>(kit.director().getNextOrRunningScene());
    if (!fade) return nullptr;
    for (const auto& child : fade->getIncomingScene()->getChildren()) {
        if (auto* layer = dynamic_cast<GameLayer*>(child.get())) return layer;
    }
    return nullptr;
}

engine::Vec2 padAt(GameLayer* layer, int pad) {
    return layer->getChildByTag(pad)->getPosition();
}

}  // namespace

TEST(PlaySurface, PadsStartOffScreenAndFlyInToTheirPlaces) {
    KitFixture kit;
    GameLayer* layer = runToCreation(kit);
    ASSERT_NE(layer, nullptr);
    engine::RefPtr<GameLayer> keep(layer);
    struct Case {
        int pad;
        engine::Vec2 start, end;
    };
    const Case cases[] = {
        {0, {640, -465}, {640, 255}}, {6, {-1110, 280}, {170, 280}}, {7, {2390, 280}, {1110, 280}},
        {5, {640, -210}, {640, 510}}, {3, {-910, 135}, {370, 135}},  {9, {2280, 490}, {1000, 490}},
    };
    for (const Case& c : cases) EXPECT_EQ(padAt(layer, c.pad), c.start) << "pad " << c.pad;

    const double created = kit.now();
    kit.advance(0.8 + 1.0 / 60 - (kit.now() - created));
    EXPECT_EQ(padAt(layer, 3), engine::Vec2(370, 135));  // pad 3 arrives first
    EXPECT_NE(padAt(layer, 9), engine::Vec2(1000, 490));
    kit.advance(0.5);
    for (const Case& c : cases) EXPECT_EQ(padAt(layer, c.pad), c.end) << "pad " << c.pad;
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
        if (child->getLocalZOrder() == 9999) menu = child->getChildByTag(1000);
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
        if (child->getLocalZOrder() == 9999) gift = child->getChildByTag(1000)->getChildByTag(666);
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
