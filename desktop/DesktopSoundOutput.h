#pragma once

#include <memory>
#include <string>

#include "desktop/Options.h"
#include "engine/audio/AudioOutput.h"

// The sound output of the desktop program without --jack. Automatic: PipeWire's own stream
// when the user's sound server is PipeWire with a sink to play into and SDL_AUDIODRIVER names
// no driver of SDL's (it renders in the graph's own cycle and places hits by the graph's clock);
// else SDL's sound device (the silent stand-in when none opens). Named: that one, or nullptr with
// the reason in `error` when PipeWire was named and cannot be played through.

namespace desktop {

std::unique_ptr<engine::AudioOutput> openDesktopSoundOutput(AudioOutputChoice choice,
                                                            int sampleRate, int bufferFrames,
                                                            std::string& error);

}  // namespace desktop
