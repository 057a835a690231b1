#pragma once

#include <cmath>

// The mixer's output limiter: unchanged up to a knee, then bending smoothly (matching slope at
// the knee) towards full scale, which it never reaches. Never wraps; NaN becomes silence.

namespace engine {

inline constexpr float kSoftClipKnee = 0.75f;

inline float softClip(float x) {
    const float magnitude = std::fabs(x);
    if (magnitude <= kSoftClipKnee) return x;
    if (!(magnitude < INFINITY)) return magnitude == magnitude ? std::copysign(1.0f, x) : 0.0f;
    const float over = (magnitude - kSoftClipKnee) / (1.0f - kSoftClipKnee);
    return std::copysign(kSoftClipKnee + (1.0f - kSoftClipKnee) * over / (1.0f + over), x);
}

}  // namespace engine
