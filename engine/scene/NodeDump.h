#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/base/Geometry.h"

// The node tree as JSON, one object per node with its children in drawing order: type, tag, z,
// position, anchor, size, scale, rotation, visibility, opacity, colour, world bounding box, and
// what each kind adds (text, frame, selected, percentage). Main thread only.

namespace engine {

class Node;

// The fields a node kind adds to its entry in the dump (Node::describe).
class NodeFields {
  public:
    virtual void setText(const char* key, const std::string& value) = 0;
    virtual void setNumber(const char* key, double value) = 0;
    virtual void setInteger(const char* key, long long value) = 0;
    virtual void setFlag(const char* key, bool value) = 0;
    // A rectangle as [x, y, width, height], or null.
    virtual void setRect(const char* key, const std::optional<Rect>& value) = 0;

  protected:
    ~NodeFields() = default;
};

nlohmann::json dumpNodeTree(const Node& root);

}  // namespace engine
