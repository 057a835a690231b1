/*
 * Checks what progress bars, clip nodes and nine-slices hand to the renderer. A typical test
 * registers a frame with addFrame, builds a small node tree, renders it and reads back from the
 * recorder the texture area, the quad and the clip of each draw. The recorder keeps its draws from
 * one render to the next, so a second pass needs a clear unless the first drew nothing. Quads
 * count y upwards and texture areas count it downwards.
 */
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "engine/scene/ClipNode.h"
#include "engine/scene/NineSlice.h"
#include "engine/scene/NodeDump.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/Sprite.h"

using namespace engine;

class ProgressBarTest : public SceneFixture {};

TEST_F(ProgressBarTest, VisiblePartFollowsMidpointAndRate) {
    addFrame("bar.png", {200, 10}, Rect(0, 0, 200, 10));
    struct Case {
        Vec2 midpoint, rate;
        float percentage;
        Rect expected;
    };
    // On an axis with rate 1 the visible length is the full length times the percentage; with rate
    // 0 it stays full. The midpoint shares out the hidden rest: origin = (full - visible) *
    // midpoint. At 25% with midpoint 1, 50 of 200 show and start at 150; at 50% with midpoint 0.5,
    // 100 show and start at 50.
    const Case cases[] = {
        {{0, 0}, {1, 0}, 0, {0, 0, 0, 10}},
        {{0, 0}, {1, 0}, 25, {0, 0, 50, 10}},
        {{0, 0}, {1, 0}, 100, {0, 0, 200, 10}},
        {{0, 0}, {1, 0}, 150, {0, 0, 200, 10}},  // clamped
        {{1, 0}, {1, 0}, 25, {150, 0, 50, 10}},  // from the right
        {{0.5f, 0}, {1, 0}, 50, {50, 0, 100, 10}},
        {{0, 0}, {0, 1}, 50, {0, 0, 200, 5}},  // from the bottom
    };
    for (const Case& c : cases) {
        RefPtr<ProgressBar> bar(ProgressBar::create(Sprite::createWithSpriteFrameName("bar.png")));
        bar->setMidpoint(c.midpoint);
        bar->setBarChangeRate(c.rate);
        bar->setPercentage(c.percentage);
        const Rect r = bar->visibleRect();
        SCOPED_TRACE(testing::Message() << "percentage " << c.percentage << " midpoint "
                                        << c.midpoint.x << " rate " << c.rate.x << "," << c.rate.y);
        expectRect(r, c.expected.origin.x, c.expected.origin.y, c.expected.size.width,
                   c.expected.size.height);
    }
}

TEST_F(ProgressBarTest, DrawsTheLeftPartOfThePicture) {
    // The bar's picture sits at (20, 30) in a bigger atlas.
    addFrame("home_music_progress.png", {256, 64}, Rect(20, 30, 200, 10));
    RefPtr<ProgressBar> bar(
        ProgressBar::create(Sprite::createWithSpriteFrameName("home_music_progress.png")));
    bar->setMidpoint({0, 0});
    bar->setBarChangeRate({1, 0});
    bar->setAnchorPoint({0, 0});
    bar->setPosition(0, 110);
    bar->setPercentage(0);
    render(*bar);
    EXPECT_TRUE(recorder.draws.empty()) << "0% shows nothing";

    bar->setPercentage(40);
    render(*bar);
    ASSERT_EQ(recorder.draws.size(), 1u);
    // 40% of 200 is 80 pixels, counted from the frame's left edge at 20 and not from the atlas's
    // edge. The quad is 80 wide as well, so the picture is cut and not squeezed.
    expectRect(recorder.draws[0].source, 20, 30, 80, 10);
    expectRect(quadBounds(recorder.draws[0].quad), 0, 110, 80, 10);
    EXPECT_EQ(bar->getContentSize(), Size(200, 10));
    EXPECT_EQ(dumpNodeTree(*bar)["percentage"], 40.0f);
    EXPECT_EQ(dumpNodeTree(*bar)["type"], "ProgressBar");
    EXPECT_EQ(ProgressBar::create(nullptr), nullptr);
}

class ClipNodeTest : public SceneFixture {};

TEST_F(ClipNodeTest, ChildrenAreCutToTheStencilsWorldBox) {
    addFrame("home_tab_bg_name.jpg", {300, 60}, Rect(0, 0, 300, 60));
    // As the menu bar builds it: a bar at (0, 50), the stencil a plain node holding the strip.
    RefPtr<Node> bar(Node::create());
    bar->setPosition(0, 50);
    // The stencil gets no size of its own, so the clip box has to come from its child.
    Node* stencil = Node::create();
    Sprite* shape = Sprite::createWithSpriteFrameName("home_tab_bg_name.jpg");
    shape->setAnchorPoint({0, 0.5f});
    shape->setPosition(100, 40);
    stencil->addChild(shape);
    ClipNode* clip = ClipNode::create(stencil);
    bar->addChild(clip);
    Sprite* strip = Sprite::createWithSpriteFrameName("home_tab_bg_name.jpg");
    clip->addChild(strip);

    render(*bar);
    ASSERT_EQ(recorder.draws.size(), 1u);
    EXPECT_TRUE(recorder.draws[0].clipped);
    // The shape is anchored at mid height, so y is the bar's 50 + 40 - 30 = 60.
    expectRect(recorder.draws[0].clip, 100, 60, 300, 60);
    EXPECT_TRUE(recorder.clips.empty()) << "every pushed clip is popped";
    ASSERT_TRUE(clip->clipRectInWorld());
    expectRect(*clip->clipRectInWorld(), 100, 60, 300, 60);

    // The stencil moves with the clip node's parent.
    bar->setPosition(0, 0);
    // Without this, draws[0] would still be the draw made at the bar's first position.
    recorder.draws.clear();
    render(*bar);
    expectRect(recorder.draws[0].clip, 100, 10, 300, 60);
}

TEST_F(ClipNodeTest, NestedClipsIntersectAndSiblingsAreNotClipped) {
    addFrame("box.png", {100, 100}, Rect(0, 0, 100, 100));
    // Builds a clip node whose stencil covers r by its own position and size. The clip nodes stay
    // at the origin, so both rectangles below are in root's coordinates.
    auto clipOf = [&](Rect r) {
        Node* stencil = Node::create();
        stencil->setPosition(r.origin);
        stencil->setContentSize(r.size);
        return ClipNode::create(stencil);
    };
    RefPtr<Node> root(Node::create());
    ClipNode* outer = clipOf({0, 0, 60, 60});
    ClipNode* inner = clipOf({40, 40, 60, 60});
    root->addChild(outer);
    outer->addChild(inner);
    inner->addChild(Sprite::createWithSpriteFrameName("box.png"));
    // Drawn after the outer clip node's subtree, so it would come out clipped if that clip were
    // still in force.
    root->addChild(Sprite::createWithSpriteFrameName("box.png"));

    render(*root);
    ASSERT_EQ(recorder.draws.size(), 2u);
    EXPECT_TRUE(recorder.draws[0].clipped);
    // On both axes the boxes span 0 to 60 and 40 to 100, which leaves 40 to 60 in common.
    expectRect(recorder.draws[0].clip, 40, 40, 20, 20);
    EXPECT_FALSE(recorder.draws[1].clipped);
}

TEST_F(ClipNodeTest, StencilWithoutAreaHidesEverythingAndNoStencilHidesNothing) {
    addFrame("box.png", {10, 10}, Rect(0, 0, 10, 10));
    RefPtr<ClipNode> empty(ClipNode::create(Node::create()));
    empty->addChild(Sprite::createWithSpriteFrameName("box.png"));
    render(*empty);
    ASSERT_EQ(recorder.draws.size(), 1u);
    // The draw is still issued and the zero-size clip is what hides it, so a stencil without area
    // must not be treated like a missing one.
    EXPECT_TRUE(recorder.draws[0].clipped);
    EXPECT_EQ(recorder.draws[0].clip.size, Size(0, 0));

    recorder.draws.clear();
    RefPtr<ClipNode> none(ClipNode::create());
    none->addChild(Sprite::createWithSpriteFrameName("box.png"));
    render(*none);
    ASSERT_EQ(recorder.draws.size(), 1u);
    EXPECT_FALSE(recorder.draws[0].clipped);
}

TEST_F(ClipNodeTest, StencilActionsRunWhileOnStage) {
    Scene* scene = engine.stage();
    Node* stencil = Node::create();
    stencil->setContentSize({10, 10});
    ClipNode* clip = ClipNode::create(stencil);
    scene->addChild(clip);
    // The stencil was handed to create and not added with addChild, yet its running state has to
    // follow the clip node on and off the stage.
    EXPECT_TRUE(stencil->isRunning());
    clip->removeFromParent();
    EXPECT_FALSE(stencil->isRunning());
}

class NineSliceTest : public SceneFixture {};

TEST_F(NineSliceTest, EmptyOneDrawsNothing) {
    RefPtr<NineSlice> slice(NineSlice::create());
    slice->setPreferredSize({300, 60});
    render(*slice);
    EXPECT_TRUE(recorder.draws.empty());
    EXPECT_EQ(dumpNodeTree(*slice)["type"], "NineSlice");
}

TEST_F(NineSliceTest, CornersKeepTheirSizeWhileTheCentreStretches) {
    addFrame("panel.png", {30, 30}, Rect(0, 0, 30, 30));
    RefPtr<NineSlice> slice(
        NineSlice::createWithSpriteFrameName("panel.png", Rect(10, 10, 10, 10)));
    ASSERT_TRUE(slice);
    slice->setAnchorPoint({0, 0});
    slice->setPreferredSize({90, 60});
    render(*slice);
    ASSERT_EQ(recorder.draws.size(), 9u);
    // Bottom-left corner, centre and top-right corner, in drawing order rows bottom up.
    expectRect(quadBounds(recorder.draws[0].quad), 0, 0, 10, 10);
    expectRect(recorder.draws[0].source, 0, 20, 10, 10);  // bottom rows of the texture
    // The inner rectangle leaves borders of 10 on each side, so the centre gets 90 - 20 = 70 by 60
    // - 20 = 40, while its source stays 10 by 10.
    expectRect(quadBounds(recorder.draws[4].quad), 10, 10, 70, 40);
    expectRect(recorder.draws[4].source, 10, 10, 10, 10);
    expectRect(quadBounds(recorder.draws[8].quad), 80, 50, 10, 10);
    expectRect(recorder.draws[8].source, 20, 0, 10, 10);

    // Smaller than its corners: they shrink in proportion and the centre vanishes.
    recorder.draws.clear();
    slice->setPreferredSize({10, 10});
    render(*slice);
    // Two corners need 20 but only 10 is there, so each scales by 10 / 20 to 5. Nothing is left
    // between them, so the edges vanish too and only the four corners are drawn.
    ASSERT_EQ(recorder.draws.size(), 4u);
    expectRect(quadBounds(recorder.draws[0].quad), 0, 0, 5, 5);
}
