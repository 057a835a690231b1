#pragma once

#include <functional>

#include "engine/scene/Node.h"

namespace testsupport {

// The first node under `node` (depth first, `node` itself not included) that `match` accepts,
// or nullptr.
inline engine::Node* findNode(engine::Node* node, const std::function<bool(engine::Node*)>& match) {
    if (!node) return nullptr;
    for (const auto& child : node->getChildren()) {
        if (match(child.get())) return child.get();
        if (engine::Node* found = findNode(child.get(), match)) return found;
    }
    return nullptr;
}

}  // namespace testsupport
