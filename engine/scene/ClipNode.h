#pragma once

#include <optional>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

// A node whose children are drawn only inside its stencil's outline. The stencil is a node tree
// of its own (not a child), placed in this node's space; the clip rectangle is the world box
// around every visible node of the stencil tree that has a size. Clips nested inside each other
// intersect. Only rectangles are clipped: the alpha threshold is kept but has no effect, and an
// inverted stencil is refused (drawn unclipped, asserted once). Main thread only.

namespace engine {

class ClipNode : public Node {
  public:
    // A clip node without a stencil: children are drawn unclipped.
    static ClipNode* create();
    static ClipNode* create(Node* stencil);
    bool init() override;
    bool init(Node* stencil);

    void setStencil(Node* stencil);
    Node* getStencil() const { return m_stencil.get(); }
    void setInverted(bool inverted);
    bool isInverted() const { return m_inverted; }
    void setAlphaThreshold(float threshold) { m_alphaThreshold = threshold; }
    float getAlphaThreshold() const { return m_alphaThreshold; }
    // The clip rectangle in world space for this node's current place; nullopt without stencil.
    std::optional<Rect> clipRectInWorld() const;
    // The clip rectangle, unless the clip is off (no stencil, or inverted).
    std::optional<Rect> getChildClipInWorld() const override {
        return m_inverted ? std::nullopt : clipRectInWorld();
    }

    void visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
               Color3B parentColor) override;
    // The stencil joins and leaves the stage with this node, so its actions run.
    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    const char* typeName() const override { return "ClipNode"; }
    // Adds "clip": the world clip rectangle [x, y, w, h], or null without stencil.
    void describe(NodeFields& out) const override;

  private:
    std::optional<Rect> clipRectFor(const AffineTransform& nodeToWorld) const;

    RefPtr<Node> m_stencil;
    bool m_inverted = false;
    float m_alphaThreshold = 1.0f;
};

}  // namespace engine
