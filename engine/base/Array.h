#pragma once

#include <cstddef>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

// A counted, ordered list of values (String, Dictionary, Array or any other counted object).
// It holds a reference to each element. Main thread only (like Ref).

namespace engine {

class Array final : public Ref {
  public:
    // An autoreleased, empty Array.
    static Array* create();

    Array() = default;

    size_t count() const { return m_objects.size(); }
    // The element at `index`, or nullptr (with an assertion) when out of range.
    Ref* objectAtIndex(size_t index) const;
    // Appends `object`; a null object is refused with an assertion.
    void addObject(RefPtr<Ref> object);
    // Removes the element at `index`; out of range is refused with an assertion.
    void removeObjectAtIndex(size_t index);
    void removeAllObjects() { m_objects.clear(); }

    const std::vector<RefPtr<Ref>>& objects() const { return m_objects; }
    // Replaces the whole content with `objects`, keeping the vector's storage (for readers that
    // build an array at once). Null elements are dropped with an assertion.
    void assignObjects(std::vector<RefPtr<Ref>> objects);

  private:
    std::vector<RefPtr<Ref>> m_objects;
};

}  // namespace engine
