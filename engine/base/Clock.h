#pragma once

// The one clock the engine reads: the frame loop, actions, the scheduler and the app's own
// time reads. In a window it is the system's monotonic clock; headless it is virtual and moves
// only when the frame loop advances it. Main thread only.

namespace engine {

class Clock {
  public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary start; only differences mean something.
    virtual double nowSeconds() const = 0;
};

// The system's monotonic clock.
class SystemClock final : public Clock {
  public:
    double nowSeconds() const override;
};

// A clock that stands still until advanced.
class VirtualClock final : public Clock {
  public:
    double nowSeconds() const override { return m_seconds; }
    void advance(double seconds) { m_seconds += seconds; }

  private:
    double m_seconds = 0.0;
};

}  // namespace engine
