/*
 * Clips a node's children to the world box of a separate stencil tree. visit() recomputes that box
 * through clipRectFor() and brackets the normal Node::visit() with pushClip() and popClip(). The
 * stencil only supplies geometry and is not drawn here. Since it is not a child, onEnter(),
 * onExit(), cleanup() and setStencil() pass the stage events on to it by hand.
 */
#include "engine/scene/ClipNode.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/NodeDump.h"

namespace engine {

ClipNode* ClipNode::create() {
    return createNode<ClipNode>();
}

ClipNode* ClipNode::create(Node* stencil) {
    return createNode<ClipNode>(stencil);
}

bool ClipNode::init() {
    return init(nullptr);
}

bool ClipNode::init(Node* stencil) {
    if (!Node::init()) return false;
    setStencil(stencil);
    return true;
}

void ClipNode::setStencil(Node* stencil) {
    if (m_stencil == stencil) return;
    // The old stencil leaves the stage before the assignment, which may release the last reference
    // to it.
    if (m_stencil && m_stencil->isRunning()) m_stencil->onExit();
    m_stencil = stencil;
    if (m_stencil && isRunning() && !m_stencil->isRunning()) m_stencil->onEnter();
}

void ClipNode::setInverted(bool inverted) {
    if (inverted && !m_inverted) {
        logAssert("ClipNode::setInverted()", "an inverted stencil is not supported; not clipping");
    }
    m_inverted = inverted;
}

std::optional<Rect> ClipNode::clipRectFor(const AffineTransform& nodeToWorld) const {
    if (!m_stencil) return std::nullopt;
    struct Pending {
        const Node* node;
        AffineTransform toWorld;
    };
    // Iterative walk over the stencil tree; the box grows with every visible node that has area.
    std::vector<Pending> stack{
        {m_stencil.get(), m_stencil->getNodeToParentTransform().then(nodeToWorld)}};
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    while (!stack.empty()) {
        // Copied, because the push_back() calls below may move the stack's storage.
        const Pending item = stack.back();
        stack.pop_back();
        // Skips the whole subtree. A node without size, by contrast, adds no area but its children
        // are still walked.
        if (!item.node->isVisible()) continue;
        const Size& size = item.node->getContentSize();
        if (size.width > 0 && size.height > 0) {
            const Rect box = item.toWorld.applyToRect(Rect(0, 0, size.width, size.height));
            if (!any) {
                // The first box replaces the zeros, which would otherwise pull the result towards
                // the origin. Boxes from (10, 10) to (20, 20) and from (30, 15) to (40, 25) give x
                // 10, y 10, width 30 and height 15.
                x0 = box.minX(), y0 = box.minY(), x1 = box.maxX(), y1 = box.maxY();
                any = true;
            } else {
                x0 = std::min(x0, box.minX()), y0 = std::min(y0, box.minY());
                x1 = std::max(x1, box.maxX()), y1 = std::max(y1, box.maxY());
            }
        }
        for (const auto& child : item.node->getChildren()) {
            stack.push_back({child.get(), child->getNodeToParentTransform().then(item.toWorld)});
        }
    }
    // Not nullopt: a stencil with nothing visible still counts as a clip, so visit() pushes this
    // box instead of drawing unclipped.
    if (!any) return Rect();
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

std::optional<Rect> ClipNode::clipRectInWorld() const {
    return clipRectFor(getNodeToWorldTransform());
}

void ClipNode::visit(Renderer& renderer, const AffineTransform& parentToWorld,
                     uint8_t parentOpacity, Color3B parentColor) {
    if (!isVisible()) return;
    // Decided once, so the push and the pop below pair up.
    const std::optional<Rect> clip =
        m_inverted ? std::nullopt : clipRectFor(getNodeToParentTransform().then(parentToWorld));
    if (clip) renderer.pushClip(*clip);
    Node::visit(renderer, parentToWorld, parentOpacity, parentColor);
    if (clip) renderer.popClip();
}

void ClipNode::onEnter() {
    Node::onEnter();
    if (m_stencil && !m_stencil->isRunning()) m_stencil->onEnter();
}

void ClipNode::onExit() {
    if (m_stencil && m_stencil->isRunning()) m_stencil->onExit();
    Node::onExit();
}

void ClipNode::cleanup() {
    if (m_stencil) m_stencil->cleanup();
    Node::cleanup();
}

void ClipNode::describe(NodeFields& out) const {
    out.setRect("clip", clipRectInWorld());
}

}  // namespace engine
