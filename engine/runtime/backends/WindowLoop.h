#pragma once

// The frame loop in a window: it handles input as soon as it arrives, waiting for events until
// the next frame is due instead of sleeping, then runs the director's frame and shows it.
// Main thread only.

namespace engine {

class Clock;
class Director;
class SdlWindow;

// Runs frames at the director's frame interval until the window closes or the director ends.
// Returns the number of frames run.
long runWindowLoop(SdlWindow& window, Director& director, const Clock& clock);

}  // namespace engine
