#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

// A node of the scene graph: a transform (position, anchor, scale, rotation), a content size,
// colour and opacity, children drawn in z-order, running actions and scheduled callbacks.
// Parents hold counted references to their children. A node is "running" while it is part of
// the scene on stage; actions, callbacks and event listeners tied to it only run then.
// Main thread only.

namespace engine {

class Action;
class NodeFields;
class Renderer;

class Node : public Ref {
  public:
    static constexpr int kNoTag = -1;

    // A plain, autoreleased node.
    static Node* create();
    Node();
    ~Node() override;

    // Initialisation hook of `create`; returns false when the node cannot be built.
    virtual bool init();

    // --- Tree ---
    // Adds a child; children of equal z keep the order in which they were added.
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    // Removes a child; with cleanup its actions and callbacks stop (recursively).
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    // Removes this node from its parent. Safe from inside the node's own callbacks: the caller
    // of the callback keeps the node alive until the callback returns.
    void removeFromParent(bool cleanup = true);
    Node* getParent() const { return m_parent; }
    // The first child with this tag, or nullptr.
    Node* getChildByTag(int tag) const;
    // Children sorted in drawing order (z, then order of addition).
    const std::vector<RefPtr<Node>>& getChildren() const;
    int getChildrenCount() const { return static_cast<int>(m_children.size()); }

    // --- Properties ---
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    int getLocalZOrder() const { return m_localZOrder; }
    void setLocalZOrder(int z);
    Vec2 getPosition() const { return m_position; }
    void setPosition(Vec2 position) { m_position = position; }
    void setPosition(float x, float y) { m_position = {x, y}; }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    Vec2 getAnchorPoint() const { return m_anchorPoint; }
    virtual void setAnchorPoint(Vec2 anchor) { m_anchorPoint = anchor; }
    // The anchor in points: anchor point times content size.
    Vec2 getAnchorPointInPoints() const;
    // When set, the position places the node's bottom-left corner, whatever its anchor.
    void setIgnoreAnchorPointForPosition(bool ignore) { m_ignoreAnchorForPosition = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchorForPosition; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    // Scale of x and y; getScale() assumes they are equal.
    float getScale() const { return m_scaleX; }
    void setScale(float scale) { m_scaleX = m_scaleY = scale; }
    void setScale(float scaleX, float scaleY) { m_scaleX = scaleX, m_scaleY = scaleY; }
    void setScaleX(float scaleX) { m_scaleX = scaleX; }
    void setScaleY(float scaleY) { m_scaleY = scaleY; }
    // Rotation in degrees; positive turns clockwise on screen.
    float getRotation() const { return m_rotation; }
    void setRotation(float degrees) { m_rotation = degrees; }
    const Size& getContentSize() const { return m_contentSize; }
    virtual void setContentSize(const Size& size) { m_contentSize = size; }
    bool isVisible() const { return m_visible; }
    virtual void setVisible(bool visible) { m_visible = visible; }

    // Own opacity (0-255) and colour. With cascading on, a node's displayed value is its own
    // multiplied by its parent's displayed value.
    uint8_t getOpacity() const { return m_opacity; }
    virtual void setOpacity(uint8_t opacity) { m_opacity = opacity; }
    const Color3B& getColor() const { return m_color; }
    virtual void setColor(const Color3B& color) { m_color = color; }
    // Whether this node's opacity and colour pass down to its children.
    void setCascadeOpacityEnabled(bool enabled) { m_cascadeOpacity = enabled; }
    bool isCascadeOpacityEnabled() const { return m_cascadeOpacity; }
    void setCascadeColorEnabled(bool enabled) { m_cascadeColor = enabled; }
    bool isCascadeColorEnabled() const { return m_cascadeColor; }
    uint8_t getDisplayedOpacity() const;
    Color3B getDisplayedColor() const;

    // --- Spaces ---
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    // The content rectangle's axis-aligned box in the parent's space.
    Rect getBoundingBox() const;
    // The content rectangle's axis-aligned box in world (design) space.
    Rect getWorldBoundingBox() const;
    // The world rectangle this node clips its children's drawing to, or nullopt when it does
    // not clip.
    virtual std::optional<Rect> getChildClipInWorld() const { return std::nullopt; }
    // False when a world point falls outside the clip of an ancestor, where nothing of this node
    // is drawn: touch handlers use it so a clipped-away part of a node takes no touches.
    bool isWorldPointInsideAncestorClips(Vec2 worldPoint) const;
    // True when this node and every ancestor are visible.
    bool isShownWithAncestors() const;

    // --- Actions ---
    // Starts an action on this node; returns it.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    int getNumberOfRunningActions() const;

    // --- Scheduling ---
    // Calls update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);
    // Calls the callback every `intervalSeconds` (0: every frame), first one interval from now.
    void schedule(std::function<void(float)> callback, float intervalSeconds,
                  const std::string& key);
    // Calls the callback once, `delaySeconds` from now.
    void scheduleOnce(std::function<void(float)> callback, float delaySeconds,
                      const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    // Stops every scheduled callback of this node, the per-frame update included.
    void unscheduleAllCallbacks();

    // --- Stage ---
    // Called when the node joins the stage; overrides must call the base.
    virtual void onEnter();
    // Called when the node leaves the stage; overrides must call the base.
    virtual void onExit();
    bool isRunning() const { return m_running; }
    // Stops the node's actions and callbacks and those of its children.
    virtual void cleanup();

    // --- Drawing ---
    // Draws this node and its children with the parent's world transform and displayed colour.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld,
                       uint8_t parentOpacity, Color3B parentColor);
    // Draws the node itself; a plain node draws nothing.
    virtual void draw(Renderer& renderer, const AffineTransform& nodeToWorld, Color4B color);

    // --- Description (node-tree dump) ---
    virtual const char* typeName() const { return "Node"; }
    // Adds the fields of this node's kind to its dump entry (text, frame, ...).
    virtual void describe(NodeFields& out) const;
    // Nodes the dump shows under this one after its children, though they are not its children
    // (a transition's outgoing and incoming scenes).
    virtual void listDumpedNodes(std::vector<const Node*>& out) const { (void)out; }

  protected:
    // Sorts children into drawing order when an addition or z change made it necessary.
    void sortChildrenIfNeeded() const;
    // The colour a node draws with: displayed colour and opacity as computed by visit.
    static Color4B drawColor(uint8_t opacity, Color3B color) {
        return {color.r, color.g, color.b, opacity};
    }

  private:
    void attachChild(Node* child, int localZOrder, int tag);
    void detachChild(Node* child, bool cleanup);

    Node* m_parent = nullptr;
    mutable std::vector<RefPtr<Node>> m_children;
    mutable bool m_childrenDirty = false;
    int64_t m_orderOfArrival = 0;
    int m_tag = kNoTag;
    int m_localZOrder = 0;
    Vec2 m_position;
    Vec2 m_anchorPoint;
    bool m_ignoreAnchorForPosition = false;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_rotation = 0.0f;
    Size m_contentSize;
    bool m_visible = true;
    uint8_t m_opacity = 255;
    Color3B m_color;
    bool m_cascadeOpacity = false;
    bool m_cascadeColor = false;
    bool m_running = false;
};

// Makes an autoreleased T with `init` run; nullptr (and the object destroyed) when init fails.
template <typename T, typename... Args>
T* createNode(Args&&... args) {
    T* node = new T();
    if (!node->init(std::forward<Args>(args)...)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

}  // namespace engine
