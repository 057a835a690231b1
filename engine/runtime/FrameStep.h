#pragma once

// The one stall rule of every frame loop: a frame advances the stage by the time since the last
// frame, except after a stall (a debugger, a suspended laptop, a clock that went back), when it
// advances one frame interval, so animations jump one frame and not minutes.

namespace engine {

// Longer than this between two frames is a stall.
inline constexpr double kFrameStallSeconds = 0.25;

inline double frameStep(double elapsedSeconds, double intervalSeconds) {
    if (elapsedSeconds < 0 || elapsedSeconds > kFrameStallSeconds) return intervalSeconds;
    return elapsedSeconds;
}

}  // namespace engine
