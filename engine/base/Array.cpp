/*
 * Bounds and null checks around a vector of counted references. Bad arguments are reported through
 * logAssert() and otherwise ignored, so m_objects never gains a null element through these
 * methods.
 */
#include "engine/base/Array.h"

#include "engine/base/Log.h"

namespace engine {

Array* Array::create() {
    return static_cast<Array*>((new Array())->autorelease());
}

Ref* Array::objectAtIndex(size_t index) const {
    if (index >= m_objects.size()) {
        logAssert("Array::objectAtIndex()", "index %zu out of range (count %zu)", index,
                  m_objects.size());
        return nullptr;
    }
    return m_objects[index].get();
}

void Array::addObject(RefPtr<Ref> object) {
    if (!object) {
        logAssert("Array::addObject()", "null object");
        return;
    }
    m_objects.push_back(std::move(object));
}

void Array::removeObjectAtIndex(size_t index) {
    if (index >= m_objects.size()) {
        logAssert("Array::removeObjectAtIndex()", "index %zu out of range (count %zu)", index,
                  m_objects.size());
        return;
    }
    m_objects.erase(m_objects.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace engine

namespace engine {

void Array::assignObjects(std::vector<RefPtr<Ref>> objects) {
    // The old elements move into the parameter and are released only when it is destroyed, after
    // the new content is in place and filtered.
    m_objects.swap(objects);
    // Later elements close the gaps, so indexes after a dropped null shift down.
    if (std::erase_if(m_objects, [](const RefPtr<Ref>& object) { return !object; }) > 0) {
        logAssert("Array::assignObjects()", "null elements dropped");
    }
}

}  // namespace engine
