#pragma once

#include <functional>

#include "engine/base/Clock.h"
#include "engine/event/KeyCode.h"
#include "engine/event/TouchInput.h"

// The frame loop without a window: virtual time that advances exactly one frame interval per
// frame, input injected between frames, and the sound of each frame rendered by the audio engine
// in step (an engine opened headless on the same clock). Before each frame
// it waits for background loads, so the timeline is the same on every run. Nothing sleeps.
// Main thread only.

namespace engine {

class AudioEngine;
class Director;

class HeadlessLoop {
  public:
    HeadlessLoop(Director& director, VirtualClock& clock);

    // After each frame, `audio` (headless, on this loop's clock) renders the frame's sound;
    // null: no sound is rendered.
    void setAudio(AudioEngine* audio) { m_audio = audio; }

    // Runs one frame.
    void stepFrame();
    // Runs frames; stops early when the director is asked to end. Returns the frames run.
    int runFrames(int frameCount);
    // Runs frames until at least `seconds` of virtual time have passed (or the app ends).
    int runSeconds(double seconds);
    // Runs frames until the condition holds; false when maxFrames ran out first.
    bool runUntil(const std::function<bool()>& condition, int maxFrames);

    // Input between frames, dispatched at once.
    void touch(TouchPhase phase, int id, Vec2 designPoint);
    void touches(TouchPhase phase, const std::vector<FingerReport>& fingers);
    void key(KeyCode code, bool pressed);

    double nowSeconds() const { return m_clock.nowSeconds(); }

  private:
    Director& m_director;
    VirtualClock& m_clock;
    AudioEngine* m_audio = nullptr;
};

}  // namespace engine
