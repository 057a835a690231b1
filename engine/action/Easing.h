#pragma once

#include <cmath>

// Easing curves: pure functions of progress t in 0..1.

namespace engine::easing {

inline float rateIn(float t, float rate) {
    return std::pow(t, rate);
}
inline float rateOut(float t, float rate) {
    return std::pow(t, 1.0f / rate);
}

}  // namespace engine::easing
