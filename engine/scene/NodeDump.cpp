#include "engine/scene/NodeDump.h"

#include <vector>

#include "engine/scene/Node.h"

namespace engine {

void Node::describe(nlohmann::json&) const {}

namespace {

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
    node.describe(out);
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
    std::vector<Pending> stack{{&root, &result}};
    while (!stack.empty()) {
        Pending item = stack.back();
        stack.pop_back();
        nlohmann::json& children = (*item.out)["children"];
        for (const auto& child : item.node->getChildren()) children.push_back(describeOne(*child));
        // Pointers into `children` stay valid: it is not resized again.
        for (size_t i = 0; i < item.node->getChildren().size(); ++i) {
            stack.push_back({item.node->getChildren()[i].get(), &children[i]});
        }
    }
    return result;
}

}  // namespace engine
