/*
 * Implements the scene tree: linking children, passing stage entry and exit down, composing
 * transforms and drawing in z-order. A parent owns its children through counted references while
 * the child's parent pointer is raw, so detaching and destruction must clear it. Actions,
 * callbacks and listeners live in services reached through the context, keyed by the node's
 * address, and most calls do nothing when their service is absent. Additions and z changes merely
 * mark the child list dirty; sorting waits until something needs the order. Code that calls into
 * children works on a snapshot or holds a reference, because those calls may change the tree.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/action/Action.h"
#include "engine/action/ActionManager.h"
#include "engine/base/Context.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/scene/Scheduler.h"

namespace engine {

namespace {
// One counter serves all parents, so a child that is removed and added again gets a higher number
// and goes behind its older siblings of equal z in the list.
int64_t g_nextOrderOfArrival = 1;
const char* const kUpdateKey = "__update";
}  // namespace

Node* Node::create() {
    return createNode<Node>();
}

Node::Node() = default;

// Children may outlive this node through other references, so their raw parent pointers are
// cleared first. The services know the node by its address, so its entries must go before that
// address becomes invalid.
Node::~Node() {
    for (auto& child : m_children) child->m_parent = nullptr;
    const Context& services = context();
    if (services.actionManager) services.actionManager->removeAllActionsFromTarget(this);
    if (services.scheduler) services.scheduler->unscheduleAllForOwner(this);
    if (services.eventDispatcher) services.eventDispatcher->removeEventListenersForTarget(this);
}

bool Node::init() {
    return true;
}

// --- Tree ---

void Node::addChild(Node* child) {
    // Null is passed on rather than dereferenced, so that the three-argument overload reports it.
    addChild(child, child ? child->m_localZOrder : 0);
}

void Node::addChild(Node* child, int localZOrder) {
    addChild(child, localZOrder, child ? child->m_tag : kNoTag);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) {
        logAssert("Node::addChild()", "child is null");
        return;
    }
    if (child->m_parent) {
        logAssert("Node::addChild()", "child already has a parent");
        return;
    }
    attachChild(child, localZOrder, tag);
}

// The child is fully linked, with its z, tag and arrival number set, before onEnter runs, since
// onEnter may look at its parent or siblings. Under a parent that is off stage, onEnter waits
// until the parent itself enters.
void Node::attachChild(Node* child, int localZOrder, int tag) {
    m_children.emplace_back(child);
    child->m_parent = this;
    child->m_tag = tag;
    child->m_localZOrder = localZOrder;
    child->m_orderOfArrival = g_nextOrderOfArrival++;
    m_childrenDirty = true;
    if (m_running) child->onEnter();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->m_parent != this) return;
    detachChild(child, cleanup);
}

// The list may hold the last reference, so keepAlive carries the child through to the end. onExit
// and cleanup run while the parent link is still set. The position is looked up after them because
// they may have changed the list and invalidated an earlier iterator.
void Node::detachChild(Node* child, bool cleanup) {
    RefPtr<Node> keepAlive(child);
    if (child->m_running) child->onExit();
    if (cleanup) child->cleanup();
    child->m_parent = nullptr;
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it != m_children.end()) m_children.erase(it);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

// Takes the last child each time, which spares shifting the others, and tests the live list again
// because an onExit may have altered it.
void Node::removeAllChildren(bool cleanup) {
    while (!m_children.empty()) detachChild(m_children.back().get(), cleanup);
}

void Node::removeFromParent(bool cleanup) {
    if (m_parent) m_parent->removeChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) const {
    for (const auto& child : m_children) {
        if (child->m_tag == tag) return child.get();
    }
    return nullptr;
}

const std::vector<RefPtr<Node>>& Node::getChildren() const {
    sortChildrenIfNeeded();
    return m_children;
}

// Const, because getChildren needs it; the list and its flag are mutable for this reason. Arrival
// numbers settle equal z: children with z 1, 0, 1 added in that order end up as second, first,
// third.
void Node::sortChildrenIfNeeded() const {
    if (!m_childrenDirty) return;
    std::stable_sort(m_children.begin(), m_children.end(),
                     [](const RefPtr<Node>& a, const RefPtr<Node>& b) {
                         if (a->m_localZOrder != b->m_localZOrder)
                             return a->m_localZOrder < b->m_localZOrder;
                         return a->m_orderOfArrival < b->m_orderOfArrival;
                     });
    m_childrenDirty = false;
}

void Node::setLocalZOrder(int z) {
    if (z == m_localZOrder) return;
    m_localZOrder = z;
    // Only the parent's list depends on this value, so the parent is marked, and a node without
    // one needs nothing more.
    if (m_parent) m_parent->m_childrenDirty = true;
}

// --- Properties ---

Vec2 Node::getAnchorPointInPoints() const {
    return {m_anchorPoint.x * m_contentSize.width, m_anchorPoint.y * m_contentSize.height};
}

// Recurses upwards until it meets a parent that does not cascade. The product is computed as int,
// so it cannot overflow a byte before the division: 128 under a displayed 128 gives 16384 / 255 =
// 64, rounded down.
uint8_t Node::getDisplayedOpacity() const {
    if (m_parent && m_parent->m_cascadeOpacity) {
        return static_cast<uint8_t>(m_opacity * m_parent->getDisplayedOpacity() / 255);
    }
    return m_opacity;
}

Color3B Node::getDisplayedColor() const {
    if (m_parent && m_parent->m_cascadeColor) {
        const Color3B p = m_parent->getDisplayedColor();
        return {static_cast<uint8_t>(m_color.r * p.r / 255),
                static_cast<uint8_t>(m_color.g * p.g / 255),
                static_cast<uint8_t>(m_color.b * p.b / 255)};
    }
    return m_color;
}

// --- Spaces ---

AffineTransform Node::getNodeToParentTransform() const {
    // Local point p maps to: position + R * S * (p - anchorInPoints), with clockwise rotation.
    const Vec2 anchor = getAnchorPointInPoints();
    // The sign turns clockwise degrees into the counter-clockwise angle that cos and sin expect
    // with y pointing up. For a rotation of 90, cosR is 0 and sinR is -1, so the local x axis
    // points down.
    const double radians = -static_cast<double>(m_rotation) * std::numbers::pi / 180.0;
    const float cosR = static_cast<float>(std::cos(radians));
    const float sinR = static_cast<float>(std::sin(radians));
    AffineTransform t;
    t.a = cosR * m_scaleX;
    t.b = sinR * m_scaleX;
    t.c = -sinR * m_scaleY;
    t.d = cosR * m_scaleY;
    Vec2 base = m_position;
    // Moves the pivot by the anchor so that an unscaled, unrotated node has its origin at the
    // position. Scale and rotation still turn about the anchor.
    if (m_ignoreAnchorForPosition) base = base + anchor;
    // Chosen so that the anchor lands on base. With position (100, 50), size 40 x 20, anchor (0.5,
    // 0.5) and no scale or rotation, the anchor is (20, 10) and the translation (80, 40).
    t.tx = base.x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = base.y - (t.b * anchor.x + t.d * anchor.y);
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // The order matters: the node's own transform applies first, then each parent's, from nearest
    // to root. Nothing is cached, so the cost grows with depth.
    for (const Node* p = m_parent; p; p = p->m_parent) t = t.then(p->getNodeToParentTransform());
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverse();
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(
        Rect(0, 0, m_contentSize.width, m_contentSize.height));
}

Rect Node::getWorldBoundingBox() const {
    return getNodeToWorldTransform().applyToRect(
        Rect(0, 0, m_contentSize.width, m_contentSize.height));
}

bool Node::isWorldPointInsideAncestorClips(Vec2 worldPoint) const {
    // Starts at the parent, since a node's clip limits its children and not the node itself.
    for (const Node* p = m_parent; p; p = p->m_parent) {
        if (const std::optional<Rect> clip = p->getChildClipInWorld()) {
            if (!clip->containsPoint(worldPoint)) return false;
        }
    }
    return true;
}

bool Node::isShownWithAncestors() const {
    for (const Node* n = this; n; n = n->m_parent) {
        if (!n->m_visible) return false;
    }
    return true;
}

// --- Actions ---

Action* Node::runAction(Action* action) {
    ActionManager* actions = context().actionManager;
    if (!action || !actions) {
        logAssert("Node::runAction()", action ? "no action manager" : "action is null");
        // Hands back the pointer it was given even when nothing was started, so a non-null result
        // does not prove that the action runs.
        return action;
    }
    actions->addAction(action, this);
    return action;
}

void Node::stopAllActions() {
    if (ActionManager* actions = context().actionManager) actions->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (ActionManager* actions = context().actionManager) actions->removeAction(action);
}

int Node::getNumberOfRunningActions() const {
    ActionManager* actions = context().actionManager;
    return actions ? actions->numberOfRunningActionsInTarget(this) : 0;
}

// --- Scheduling ---

void Node::scheduleUpdate() {
    // The lambda captures a raw this, which the destructor keeps valid by unscheduling everything
    // this node owns. The reserved key lets unscheduleUpdate find this one entry.
    schedule([this](float dt) { update(dt); }, 0.0f, kUpdateKey);
}

void Node::unscheduleUpdate() {
    unschedule(kUpdateKey);
}

void Node::update(float) {}

void Node::schedule(std::function<void(float)> callback, float intervalSeconds,
                    const std::string& key) {
    if (Scheduler* scheduler = context().scheduler) {
        // Passing !m_running makes a callback scheduled off stage start paused; onEnter then
        // releases it through setPaused.
        scheduler->schedule(std::move(callback), this, intervalSeconds, key, -1, !m_running);
    }
}

void Node::scheduleOnce(std::function<void(float)> callback, float delaySeconds,
                        const std::string& key) {
    if (Scheduler* scheduler = context().scheduler) {
        scheduler->schedule(std::move(callback), this, delaySeconds, key, 0, !m_running);
    }
}

void Node::unschedule(const std::string& key) {
    if (Scheduler* scheduler = context().scheduler) scheduler->unschedule(this, key);
}

bool Node::isScheduled(const std::string& key) const {
    Scheduler* scheduler = context().scheduler;
    return scheduler && scheduler->isScheduled(this, key);
}

void Node::unscheduleAllCallbacks() {
    if (Scheduler* scheduler = context().scheduler) scheduler->unscheduleAllForOwner(this);
}

// --- Stage ---

void Node::onEnter() {
    // Set before the children are visited, so a child added from another child's onEnter is
    // entered at once by attachChild. The loop's m_running test then avoids entering a child
    // twice, and its parent test skips one removed meanwhile.
    m_running = true;
    if (Scheduler* scheduler = context().scheduler) scheduler->setPaused(this, false);
    // Children may be added or removed by their own onEnter: walk a snapshot.
    sortChildrenIfNeeded();
    const std::vector<RefPtr<Node>> children = m_children;
    for (const auto& child : children) {
        if (child->m_parent == this && !child->m_running) child->onEnter();
    }
}

void Node::onExit() {
    // Cleared first, so a child added while the node is leaving is not entered by attachChild.
    m_running = false;
    if (Scheduler* scheduler = context().scheduler) scheduler->setPaused(this, true);
    const std::vector<RefPtr<Node>> children = m_children;
    for (const auto& child : children) {
        if (child->m_parent == this && child->m_running) child->onExit();
    }
}

// Runs whether or not the node is on stage, and leaves the tree itself as it is. Event listeners
// are not touched here; the destructor removes those.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    const std::vector<RefPtr<Node>> children = m_children;
    for (const auto& child : children) child->cleanup();
}

// --- Drawing ---

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
                 Color3B parentColor) {
    // Hides the whole subtree, since children are reached only through this call.
    if (!m_visible) return;
    const AffineTransform world = getNodeToParentTransform().then(parentToWorld);
    const uint8_t opacity = static_cast<uint8_t>(m_opacity * parentOpacity / 255);
    const Color3B color{static_cast<uint8_t>(m_color.r * parentColor.r / 255),
                        static_cast<uint8_t>(m_color.g * parentColor.g / 255),
                        static_cast<uint8_t>(m_color.b * parentColor.b / 255)};
    // 255 and white are neutral factors in the children's own multiplication, so without cascading
    // a child keeps its own values: 200 * 255 / 255 = 200. This must agree with
    // getDisplayedOpacity and getDisplayedColor.
    const uint8_t childOpacity = m_cascadeOpacity ? opacity : 255;
    const Color3B childColor = m_cascadeColor ? color : Color3B::white();

    sortChildrenIfNeeded();
    // Drawing may release the last outside reference to this node, and the loops below still read
    // its members.
    RefPtr<Node> keepAlive(this);
    size_t i = 0;
    // Children with negative z are drawn first, then the node, then the rest from the same index:
    // z values -1, 0, 2 give child, node, child, child. This relies on the sort above. Indexing
    // with a fresh size check tolerates a list that changes during a visit, where iterators would
    // not.
    for (; i < m_children.size() && m_children[i]->m_localZOrder < 0; ++i) {
        RefPtr<Node> child = m_children[i];
        child->visit(renderer, world, childOpacity, childColor);
    }
    draw(renderer, world, drawColor(opacity, color));
    for (; i < m_children.size(); ++i) {
        RefPtr<Node> child = m_children[i];
        child->visit(renderer, world, childOpacity, childColor);
    }
}

void Node::draw(Renderer&, const AffineTransform&, Color4B) {}

}  // namespace engine
