/*
 * Checks where and how sprites draw: transforms, trimmed and turned atlas frames, cropping,
 * flipping, order, colour and missing pictures. Tests register frames in a made-up texture, render
 * a sprite or its parent, and compare the recorded quad and source area with values worked out by
 * hand. A frame's size is given as the picture looks upright, even when it is stored turned in the
 * texture.
 */
#include "engine/scene/Sprite.h"

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "engine/base/Log.h"
#include "engine/scene/NodeDump.h"

using namespace engine;

class SpriteTest : public SceneFixture {};

TEST_F(SpriteTest, RotatedScaledNestedSpriteDrawsWhereItsHitBoxIs) {
    addFrame("pad.png", {10, 20}, Rect(0, 0, 10, 20));
    RefPtr<Node> parent(Node::create());
    parent->setPosition(100, 100);
    parent->setScale(2);
    parent->setRotation(90);  // clockwise: local x points down, local y points right
    RefPtr<Sprite> sprite(Sprite::createWithSpriteFrameName("pad.png"));
    ASSERT_TRUE(sprite);
    sprite->setPosition(5, 0);
    sprite->setScale(0.5f);
    parent->addChild(sprite.get());

    render(*parent);
    ASSERT_EQ(recorder.draws.size(), 1u);
    const Quad& q = recorder.draws[0].quad;
    // Worked by hand: the sprite's centre sits at (100, 90); its 10 x 20 picture, halved and
    // doubled, lies on its side: 20 wide and 10 high.
    expectNear(q.bottomLeft, 90, 95);
    expectNear(q.bottomRight, 90, 85);
    expectNear(q.topLeft, 110, 95);
    expectNear(q.topRight, 110, 85);

    expectRect(sprite->getWorldBoundingBox(), 90, 85, 20, 10);
    const Rect drawn = quadBounds(q);
    expectRect(drawn, 90, 85, 20, 10);
    // A point just inside the drawn picture's corner is inside the sprite's content.
    const Vec2 local = sprite->convertToNodeSpace({109, 94});
    EXPECT_TRUE(Rect({0, 0}, sprite->getContentSize()).containsPoint(local));
    const Vec2 outside = sprite->convertToNodeSpace({111, 94});
    EXPECT_FALSE(Rect({0, 0}, sprite->getContentSize()).containsPoint(outside));
}

TEST_F(SpriteTest, TrimmedFrameKeepsItsPlaceInTheOriginal) {
    addFrame("trim.png", {64, 64}, Rect(3, 4, 10, 20), false, {5, -2}, {40, 40});
    RefPtr<Sprite> sprite(Sprite::createWithSpriteFrameName("trim.png"));
    ASSERT_TRUE(sprite);
    // The content size is the untrimmed 40 x 40, so trimming a picture in the atlas does not shift
    // a layout built on its size.
    EXPECT_EQ(sprite->getContentSize(), Size(40, 40));
    sprite->setAnchorPoint({0, 0});
    render(*sprite);
    ASSERT_EQ(recorder.draws.size(), 1u);
    // Centred in 40 x 40 and moved by the offset: x from 15 + 5, y from 10 - 2.
    expectRect(quadBounds(recorder.draws[0].quad), 20, 8, 10, 20);
    expectRect(recorder.draws[0].source, 3, 4, 10, 20);
    EXPECT_FALSE(recorder.draws[0].rotated);
}

TEST_F(SpriteTest, RotatedFrameSpansItsHeightAcrossTheTexture) {
    addFrame("turned.png", {64, 64}, Rect(2, 3, 10, 20), true);
    RefPtr<Sprite> sprite(Sprite::createWithSpriteFrameName("turned.png"));
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->getContentSize(), Size(10, 20));
    sprite->setAnchorPoint({0, 0});
    render(*sprite);
    ASSERT_EQ(recorder.draws.size(), 1u);
    EXPECT_TRUE(recorder.draws[0].rotated);
    // The frame's 10 x 20 takes up 20 x 10 in the texture because it is stored on its side, while
    // the quad below is upright again.
    expectRect(recorder.draws[0].source, 2, 3, 20, 10);
    expectRect(quadBounds(recorder.draws[0].quad), 0, 0, 10, 20);
}

TEST_F(SpriteTest, ACroppedSpriteShowsTheLeftPartOfItsFrame) {
    struct Case {
        const char* name;
        Rect frame;
        bool rotated;
        float width;  // the crop keeps the origin and height, takes this width
        Rect source;  // the pixels drawn
        Size content;
    };
    const Case cases[] = {
        {"upright.png", Rect(5, 6, 30, 10), false, 12, Rect(5, 6, 12, 10), Size(12, 10)},
        // Stored turned, the picture's width runs down the texture.
        {"turned.png", Rect(2, 3, 10, 20), true, 4, Rect(2, 3, 20, 4), Size(4, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addFrame(c.name, {64, 64}, c.frame, c.rotated);
        RefPtr<Sprite> sprite(Sprite::createWithSpriteFrameName(c.name));
        ASSERT_TRUE(sprite);
        sprite->setAnchorPoint({0, 0});
        // This rectangle has the upright size for a turned frame as well, so narrowing its width
        // always cuts the picture's right side. For the turned case, width 4 becomes a source
        // height of 4.
        Rect crop = sprite->getTextureRect();
        EXPECT_EQ(crop, c.frame);
        crop.size.width = c.width;
        // Passing the crop's own size as the last argument makes the content size shrink with it.
        // The rotation flag has to be handed on, or the turned frame would be read as upright.
        sprite->setTextureRect(crop, sprite->isTextureRectRotated(), crop.size);
        EXPECT_EQ(sprite->getContentSize(), c.content);
        EXPECT_EQ(sprite->isTextureRectRotated(), c.rotated);
        recorder.draws.clear();
        render(*sprite);
        ASSERT_EQ(recorder.draws.size(), 1u);
        expectRect(recorder.draws[0].source, c.source.origin.x, c.source.origin.y,
                   c.source.size.width, c.source.size.height);
        expectRect(quadBounds(recorder.draws[0].quad), 0, 0, c.content.width, c.content.height);
        // Cropped to nothing, it draws nothing.
        crop.size.width = 0;
        sprite->setTextureRect(crop);
        recorder.draws.clear();
        render(*sprite);
        EXPECT_TRUE(recorder.draws.empty());
    }
}

TEST_F(SpriteTest, FlipMirrorsThePictureOnly) {
    addFrame("f.png", {10, 10}, Rect(0, 0, 10, 10));
    RefPtr<Sprite> sprite(Sprite::createWithSpriteFrameName("f.png"));
    sprite->setAnchorPoint({0, 0});
    sprite->setFlippedX(true);
    render(*sprite);
    ASSERT_EQ(recorder.draws.size(), 1u);
    // The quad's corners are named after the picture's corners, so flipping puts the left one at x
    // = 10 and the right one at 0. The bounding box stays where it was.
    expectNear(recorder.draws[0].quad.bottomLeft, 10, 0);
    expectNear(recorder.draws[0].quad.bottomRight, 0, 0);
    expectRect(sprite->getBoundingBox(), 0, 0, 10, 10);
}

TEST_F(SpriteTest, DrawOrderIsZThenOrderOfAddition) {
    // Each node has a texture of its own, so a draw tells which node made it.
    std::vector<RefPtr<Texture>> pictures;
    for (int i = 0; i < 6; ++i) pictures.push_back(Texture::createSolid(2, 2, 0, 0, 0));
    // Pictures 0 to 4 belong to the children by order of addition, and 5 to the parent.
    RefPtr<Sprite> parent(Sprite::createWithTexture(pictures[5].get()));
    std::vector<Sprite*> kids;
    const int zs[] = {1, 0, -1, 0, -1};  // added in this order
    for (int i = 0; i < 5; ++i) {
        kids.push_back(Sprite::createWithTexture(pictures[i].get()));
        parent->addChild(kids.back(), zs[i]);
    }
    auto order = [&] {
        recorder.draws.clear();
        render(*parent);
        std::vector<int> seen;
        for (const auto& d : recorder.draws) {
            for (int i = 0; i < 6; ++i) {
                // Textures are told apart by address, which works because pictures keeps all six
                // alive for the whole test.
                if (d.texture == pictures[i].get()) seen.push_back(i);
            }
        }
        return seen;
    };
    // Negative z before the parent (5), then z 0 in order of addition, then z 1.
    EXPECT_EQ(order(), (std::vector<int>{2, 4, 5, 1, 3, 0}));
    // Moves child 3 from z 0 to z 2, behind child 0 with z 1 in the drawing order. The next render
    // has to pick up the change without the child being added again.
    kids[3]->setLocalZOrder(2);
    EXPECT_EQ(order(), (std::vector<int>{2, 4, 5, 1, 0, 3}));
    kids[2]->setVisible(false);
    EXPECT_EQ(order(), (std::vector<int>{4, 5, 1, 0, 3}));
}

TEST_F(SpriteTest, OpacityAndColourReachTheDrawCall) {
    addFrame("c.png", {4, 4}, Rect(0, 0, 4, 4));
    RefPtr<Node> parent(Node::create());
    parent->setOpacity(128);
    // Without this the parent's 128 would stay its own and the sprite would draw with alpha 128.
    parent->setCascadeOpacityEnabled(true);
    Sprite* sprite = Sprite::createWithSpriteFrameName("c.png");
    sprite->setOpacity(128);
    sprite->setColor({255, 0, 100});
    parent->addChild(sprite);
    render(*parent);
    ASSERT_EQ(recorder.draws.size(), 1u);
    const Color4B c = recorder.draws[0].color;
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 0);
    EXPECT_EQ(c.b, 100);
    // 128 * 128 / 255 is about 64.25; the tolerance of 1 leaves the rounding open. The colour
    // channels above are not multiplied by the alpha.
    EXPECT_NEAR(c.a, 64, 1);

    sprite->setOpacity(0);
    recorder.draws.clear();
    render(*parent);
    EXPECT_TRUE(recorder.draws.empty()) << "a fully transparent sprite draws nothing";
}

TEST_F(SpriteTest, MissingPicturesAreReportedAndBuildNothing) {
    const int before = assertCount();
    EXPECT_EQ(Sprite::createWithSpriteFrameName("absent.png"), nullptr);
    // An unknown frame name counts as exactly one failed assertion. The two calls below are
    // checked only for returning null.
    EXPECT_EQ(assertCount(), before + 1);
    EXPECT_EQ(Sprite::create("no-such-file.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);

    addFrame("a.png", {4, 4}, Rect(0, 0, 4, 4));
    RefPtr<Sprite> sprite(Sprite::createWithSpriteFrameName("a.png"));
    SpriteFrame* shown = sprite->getSpriteFrame();
    sprite->setSpriteFrame("absent.png");
    EXPECT_EQ(sprite->getSpriteFrame(), shown) << "a missing frame leaves the picture as it was";
}

TEST_F(SpriteTest, SetSpriteFrameTakesTheNewSize) {
    addFrame("small.png", {4, 4}, Rect(0, 0, 4, 4));
    addFrame("large.png", {30, 20}, Rect(0, 0, 30, 20));
    RefPtr<Sprite> sprite(Sprite::createWithSpriteFrameName("small.png"));
    // The sprite starts at 4 x 4, so 30 x 20 shows that the size follows the new frame and is not
    // kept from creation.
    sprite->setSpriteFrame(frames.findSpriteFrame("large.png"));
    EXPECT_EQ(sprite->getContentSize(), Size(30, 20));
    EXPECT_TRUE(sprite->isFrameDisplayed(frames.findSpriteFrame("large.png")));
}

TEST_F(SpriteTest, DumpNamesTheFrame) {
    addFrame("home_drum01.png", {4, 4}, Rect(0, 0, 4, 4));
    RefPtr<Node> root(Node::create());
    root->addChild(Sprite::createWithSpriteFrameName("home_drum01.png"));
    const nlohmann::json dump = dumpNodeTree(*root);
    ASSERT_EQ(dump["children"].size(), 1u);
    EXPECT_EQ(dump["children"][0]["type"], "Sprite");
    EXPECT_EQ(dump["children"][0]["frame"], "home_drum01.png");
}
