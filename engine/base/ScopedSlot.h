#pragma once

#include <type_traits>

#include "engine/base/Context.h"

// Sets one slot of the installed services for as long as it lives, and puts back what the slot
// held before: a test or a tool that runs one lower piece without a whole set of services
// installs only what that piece reaches.
//   engine::ScopedSlot files(&engine::Context::fileUtils, &myFiles);
// Slots set this way nest; they must end in the reverse order. Main thread only.

namespace engine {

template <class Service>
class ScopedSlot {
  public:
    ScopedSlot(Service* Context::*slot, std::type_identity_t<Service>* value)
        : m_slot(slot), m_previous(context().*slot) {
        context().*m_slot = value;
    }
    ~ScopedSlot() { context().*m_slot = m_previous; }
    ScopedSlot(const ScopedSlot&) = delete;
    ScopedSlot& operator=(const ScopedSlot&) = delete;

  private:
    Service* Context::*m_slot;
    Service* m_previous;
};

}  // namespace engine
