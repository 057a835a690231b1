#pragma once

// For the property-list targets: two texts are the same when their texts are and they were
// written in the same element.

#include "engine/base/String.h"
#include "engine/io/PlistScalar.h"

namespace fuzzsupport {

inline bool sameTextAndElement(const engine::String& a, const engine::String& b) {
    if (a.getString() != b.getString()) return false;
    const auto* aScalar = dynamic_cast<const engine::PlistScalar*>(&a);
    const auto* bScalar = dynamic_cast<const engine::PlistScalar*>(&b);
    if (!aScalar || !bScalar) return !aScalar && !bScalar;
    return aScalar->element() == bScalar->element();
}

}  // namespace fuzzsupport
