/*
 * Deletes an object when its count reaches zero, and keeps pooled references in one list that
 * drain() empties.
 */
#include "engine/base/Ref.h"

#include <vector>

#include "engine/base/Log.h"

namespace engine {

namespace {
std::vector<Ref*>& pool() {
    static std::vector<Ref*> objects;
    return objects;
}
}  // namespace

Ref::~Ref() = default;

void Ref::retain() {
    ++m_referenceCount;
}

void Ref::release() {
    if (m_referenceCount <= 0) {
        logAssert("Ref::release()", "object released more often than retained");
        return;
    }
    // The object may be gone after this line, so nothing may touch its members here.
    if (--m_referenceCount == 0) delete this;
}

Ref* Ref::autorelease() {
    // Adds no reference: the entry takes over one the caller owns, so an object pooled twice is
    // released twice.
    pool().push_back(this);
    return this;
}

void AutoreleasePool::drain() {
    // Releasing may destroy objects whose destructors autorelease others: take the list first.
    while (!pool().empty()) {
        std::vector<Ref*> objects;
        objects.swap(pool());
        for (Ref* object : objects) object->release();
    }
}

int AutoreleasePool::pendingCount() {
    return static_cast<int>(pool().size());
}

}  // namespace engine
