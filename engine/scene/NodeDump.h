#pragma once

#include <nlohmann/json.hpp>

// The node tree as JSON, one object per node with its children in drawing order: type, tag, z,
// position, anchor, size, scale, rotation, visibility, opacity, colour, world bounding box, and
// what each kind adds (text, frame, selected, percentage). Main thread only.

namespace engine {

class Node;

nlohmann::json dumpNodeTree(const Node& root);

}  // namespace engine
