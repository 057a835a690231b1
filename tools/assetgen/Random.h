#pragma once

#include <cstdint>

namespace assetgen {

// Deterministic pseudo-random numbers (xorshift32); never zero-seeded.
class Random {
  public:
    explicit Random(uint32_t seed) : m_state(seed ? seed : 0x9E3779B9u) {}
    // Next raw 32-bit value.
    uint32_t next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // Uniform in [0, 1).
    double uniform() { return (next() >> 8) * (1.0 / 16777216.0); }
    // Uniform in [lo, hi).
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

  private:
    uint32_t m_state;
};

}  // namespace assetgen
