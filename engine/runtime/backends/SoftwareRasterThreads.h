#pragma once

// How many threads a software GL rasteriser (Mesa's llvmpipe) fills pixels with in this
// program. Its default is one per core, woken for every frame: a playing kit redraws a few
// hundred thousand pixels a frame, and waking and putting back to sleep a dozen threads for that
// costs more processor time than the pixels themselves (measured under Xvfb: a quarter of the
// program's time while playing, two thirds of a program that only clears and presents).
// Other GL drivers ignore the setting.

namespace engine {

// Threads asked for when the user has not chosen: enough to draw a whole frame (the fly-in, a
// panel sliding) within a frame interval, few enough to stay cheap for partial ones.
constexpr int kSoftwareRasterThreads = 2;

// Asks the software rasteriser for kSoftwareRasterThreads threads unless LP_NUM_THREADS is set
// already. Call before the first GL context is made, while no other thread reads the
// environment (it is set with setenv): the program calls it first thing in main.
void preferFewSoftwareRasterThreads();

}  // namespace engine
