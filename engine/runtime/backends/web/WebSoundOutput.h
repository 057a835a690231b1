#pragma once

#include <memory>

#include "engine/audio/AudioOutput.h"

// The web program's sound output. Two ways reach the browser's speakers: the audio worklet that
// plays the mixer's ring (WebAudioOutput) and SDL's web audio, a script processor on the page's
// main thread. The worklet is the default: measured in headless chromium
// (bench/web/touch_to_sound.mjs), SDL's smallest buffer sounds a touch a few milliseconds sooner
// but breaks up (the device takes 480 frames at a time, the script processor refills 256 on the
// main thread), and at 512 frames it is as late as the worklet and still breaks up; the worklet
// played every sound whole. The page's address picks SDL with `?audio=sdl`. Both play into the
// one AudioContext of web/js/audio.js, which starts it on the first gesture.

namespace engine {

enum class WebSoundPath { Worklet, Sdl };

// The path the page's address asks for; the worklet unless it names SDL. Main thread.
WebSoundPath requestedWebSoundPath();

// Opens the output of `path` for the mixer's `sampleRate`: the worklet's ring is kept the
// device's buffer (at least `bufferFrames`) and a quantum ahead; SDL's buffer is `bufferFrames`
// rounded up to a power of two of at least 256 frames, the smallest its script processor takes.
// Without an audio worklet in the page the SDL path is taken instead (logged). Main thread.
std::unique_ptr<AudioOutput> openWebSoundOutput(int sampleRate, int bufferFrames,
                                                WebSoundPath path = requestedWebSoundPath());

}  // namespace engine
