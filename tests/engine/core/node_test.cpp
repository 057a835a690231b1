/*
 * Checks how a node's position, anchor, scale and rotation turn into boxes and points, and how
 * children are ordered, faded and dumped to JSON. Boxes come in two spaces: getBoundingBox answers
 * in the parent's, while getWorldBoundingBox carries the result through the ancestors. The trees
 * are built by hand and no frame is run.
 */
#include <gtest/gtest.h>

#include "engine/scene/NodeDump.h"
#include "support/HeadlessEngine.h"

using namespace engine;

namespace {
void expectRectNear(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.origin.x, x, 1e-3);
    EXPECT_NEAR(r.origin.y, y, 1e-3);
    EXPECT_NEAR(r.size.width, w, 1e-3);
    EXPECT_NEAR(r.size.height, h, 1e-3);
}
}  // namespace

class NodeTest : public ::testing::Test {
  protected:
    HeadlessEngine engine;
};

TEST_F(NodeTest, BoundingBoxFollowsAnchorAndScale) {
    RefPtr<Node> node(Node::create());
    node->setContentSize({310, 310});
    node->setAnchorPoint({0.5f, 0.5f});
    node->setPosition(910, 135);
    expectRectNear(node->getBoundingBox(), 755, -20, 310, 310);
    node->setScale(1.08f);
    // Scaling works about the anchor: 310 * 1.08 is 334.8, and half of it, 167.4, lies on each
    // side of (910, 135).
    expectRectNear(node->getBoundingBox(), 910 - 167.4f, 135 - 167.4f, 334.8f, 334.8f);
}

TEST_F(NodeTest, RotationMinus90TurnsCounterClockwise) {
    RefPtr<Node> parent(Node::create());
    parent->setPosition(100, 100);
    RefPtr<Node> child(Node::create());
    child->setContentSize({200, 20});
    child->setAnchorPoint({0, 0});
    child->setRotation(-90);
    parent->addChild(child.get());
    // The child's x axis now points up: its far end (200, 0) is 200 points above the parent's
    // origin.
    const Vec2 tip = child->convertToWorldSpace({200, 0});
    EXPECT_NEAR(tip.x, 100, 1e-3);
    EXPECT_NEAR(tip.y, 300, 1e-3);
    // The quarter turn maps (x, y) to (-y, x), so the 200 by 20 box spans x -20 to 0 and y 0 to
    // 200; the world box adds the parent's (100, 100).
    expectRectNear(child->getBoundingBox(), -20, 0, 20, 200);
    expectRectNear(child->getWorldBoundingBox(), 80, 100, 20, 200);
    // The way back: less the parent's offset this is (-10, 150), and undoing the turn gives (150,
    // 10).
    const Vec2 back = child->convertToNodeSpace({90, 250});
    EXPECT_NEAR(back.x, 150, 1e-3);
    EXPECT_NEAR(back.y, 10, 1e-3);
}

TEST_F(NodeTest, NestedScaleAndIgnoredAnchor) {
    RefPtr<Node> outer(Node::create());
    outer->setScale(2.0f);
    outer->setPosition(10, 10);
    RefPtr<Node> inner(Node::create());
    inner->setContentSize({50, 40});
    inner->setAnchorPoint({0.5f, 0.5f});
    inner->setIgnoreAnchorPointForPosition(true);
    inner->setPosition(5, 5);
    outer->addChild(inner.get());
    // With the anchor ignored, (5, 5) is the corner itself; otherwise the box would start at (-20,
    // -15).
    expectRectNear(inner->getBoundingBox(), 5, 5, 50, 40);
    expectRectNear(inner->getWorldBoundingBox(), 20, 20, 100, 80);
}

TEST_F(NodeTest, ChildrenDrawInZOrderThenOrderOfAddition) {
    RefPtr<Node> parent(Node::create());
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* d = Node::create();
    parent->addChild(a, 5, 1);
    parent->addChild(b, 0, 2);
    parent->addChild(c, 5, 3);
    parent->addChild(d, -1, 4);
    std::vector<int> tags;
    for (const auto& child : parent->getChildren()) tags.push_back(child->getTag());
    // By z the order is d (-1), b (0), then a and c, tied at 5 and kept as added.
    EXPECT_EQ(tags, (std::vector<int>{4, 2, 1, 3}));
    EXPECT_EQ(parent->getChildByTag(3), c);
    EXPECT_EQ(parent->getChildByTag(99), nullptr);
}

TEST_F(NodeTest, DisplayedOpacityCascadesOnlyWhenEnabled) {
    RefPtr<Node> parent(Node::create());
    Node* child = Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    child->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    parent->setCascadeOpacityEnabled(true);
    // The cascade is switched on after both values were set and must still take effect: 128 * 128
    // / 255 is about 64.25, given as 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
}

TEST_F(NodeTest, DumpListsNodesWithTheirFields) {
    RefPtr<Node> root(Node::create());
    Node* child = Node::create();
    child->setContentSize({310, 310});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setPosition(910, 135);
    root->addChild(child, 0, 4);
    const nlohmann::json dump = dumpNodeTree(*root);
    EXPECT_EQ(dump["type"], "Node");
    EXPECT_EQ(dump["tag"], -1);
    // Stops the test here if there is no child, as indexing an empty const array would be
    // undefined.
    ASSERT_EQ(dump["children"].size(), 1u);
    const auto& c = dump["children"][0];
    EXPECT_EQ(c["tag"], 4);
    EXPECT_EQ(c["x"], 910);
    EXPECT_EQ(c["width"], 310);
    EXPECT_EQ(c["world"], nlohmann::json({755, -20, 310, 310}));
    EXPECT_EQ(c["visible"], true);
    EXPECT_EQ(c["color"], nlohmann::json({255, 255, 255}));
}
