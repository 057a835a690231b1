/*
 * Turns a node tree into nested JSON objects for inspection. Each node's common properties are
 * written first, then describe lets its class add fields through an adapter, and finally an empty
 * child array is attached. The tree walk fills those arrays from an explicit stack that pairs a
 * node with its place in the result.
 */
#include "engine/scene/NodeDump.h"

#include <vector>

#include "engine/scene/Node.h"

namespace engine {

void Node::describe(NodeFields&) const {}

namespace {

// Writes straight into an object it does not own, which must outlive the adapter. A key already
// present is overwritten.
class JsonFields final : public NodeFields {
  public:
    explicit JsonFields(nlohmann::json& out) : m_out(out) {}
    void setText(const char* key, const std::string& value) override { m_out[key] = value; }
    void setNumber(const char* key, double value) override { m_out[key] = value; }
    void setInteger(const char* key, long long value) override { m_out[key] = value; }
    void setFlag(const char* key, bool value) override { m_out[key] = value; }
    void setRect(const char* key, const std::optional<Rect>& value) override {
        if (value) {
            m_out[key] = {value->origin.x, value->origin.y, value->size.width, value->size.height};
        } else {
            // An absent rectangle still gets its key, with a null value, so a reader can tell it
            // from an empty one.
            m_out[key] = nullptr;
        }
    }

  private:
    nlohmann::json& m_out;
};

nlohmann::json describeOne(const Node& node) {
    const Rect world = node.getWorldBoundingBox();
    const Color3B color = node.getColor();
    nlohmann::json out = {
        {"type", node.typeName()},
        {"tag", node.getTag()},
        {"z", node.getLocalZOrder()},
        {"x", node.getPositionX()},
        {"y", node.getPositionY()},
        {"anchorX", node.getAnchorPoint().x},
        {"anchorY", node.getAnchorPoint().y},
        {"width", node.getContentSize().width},
        {"height", node.getContentSize().height},
        {"scaleX", node.getScaleX()},
        {"scaleY", node.getScaleY()},
        {"rotation", node.getRotation()},
        {"visible", node.isVisible()},
        {"opacity", node.getOpacity()},
        {"color", {color.r, color.g, color.b}},
        {"world", {world.origin.x, world.origin.y, world.size.width, world.size.height}},
    };
    JsonFields fields(out);
    node.describe(fields);
    // Set after describe, so a field of that name cannot replace the array. Leaves keep it as [].
    out["children"] = nlohmann::json::array();
    return out;
}

}  // namespace

nlohmann::json dumpNodeTree(const Node& root) {
    // Iterative, so a deep tree cannot overflow the stack.
    nlohmann::json result = describeOne(root);
    struct Pending {
        const Node* node;
        nlohmann::json* out;
    };
    // The pointers lead into result, so it must stay in place until the walk ends. Subtrees are
    // expanded last child first, but the output keeps drawing order because a node's children are
    // all described before one of them is expanded.
    std::vector<Pending> stack{{&root, &result}};
    while (!stack.empty()) {
        Pending item = stack.back();
        stack.pop_back();
        std::vector<const Node*> shown;
        for (const auto& child : item.node->getChildren()) shown.push_back(child.get());
        item.node->listDumpedNodes(shown);
        nlohmann::json& children = (*item.out)["children"];
        for (const Node* child : shown) children.push_back(describeOne(*child));
        // Pointers into `children` stay valid: it is not resized again.
        for (size_t i = 0; i < shown.size(); ++i) stack.push_back({shown[i], &children[i]});
    }
    return result;
}

}  // namespace engine
