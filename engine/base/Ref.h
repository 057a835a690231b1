#pragma once

#include <cstdint>

// Intrusive reference counting. An object starts with one reference, owned by whoever made it.
// `create` functions hand that first reference to the autorelease pool, which gives it up when
// the frame ends; a parent node or a RefPtr that takes its own reference keeps the object alive.
// Main thread only.

namespace engine {

class Ref {
  public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    // Adds one reference.
    void retain();
    // Drops one reference; the object is deleted when none is left.
    void release();
    // Hands one reference to the autorelease pool, which releases it at the end of the frame.
    Ref* autorelease();
    int referenceCount() const { return m_referenceCount; }

  protected:
    Ref() = default;

  private:
    int m_referenceCount = 1;
};

// The pool of objects to release at the end of the current frame.
class AutoreleasePool {
  public:
    // Releases every object handed over since the last drain. The frame loop calls it once a frame.
    static void drain();
    // Number of references waiting in the pool.
    static int pendingCount();
};

}  // namespace engine
