/*
 * Settles the automatic choice first, then opens the output it stands for. PipeWire is tried
 * unless the environment names an SDL driver, and a failed try falls back to SDL.
 */
#include "desktop/DesktopSoundOutput.h"

#include <cstdlib>

#include "desktop/PipeWireAudioOutput.h"
#include "engine/base/Log.h"
#include "engine/runtime/backends/SdlAudioOutput.h"

namespace desktop {

std::unique_ptr<engine::AudioOutput> openDesktopSoundOutput(AudioOutputChoice choice,
                                                            int sampleRate, int bufferFrames,
                                                            std::string& error) {
    if (choice == AudioOutputChoice::automatic) {
        const char* sdlDriver = std::getenv("SDL_AUDIODRIVER");
        // A variable set to an empty string counts as unset.
        if (sdlDriver && *sdlDriver) {
            choice = AudioOutputChoice::sdl;
        } else {
            // Kept apart from the caller's error: this failure is only logged, since SDL follows.
            // PipeWire chosen by name reports through error instead.
            std::string why;
            if (auto pipewire = PipeWireAudioOutput::open(sampleRate, bufferFrames, why)) {
                return pipewire;
            }
            engine::log("audio: not through PipeWire (%s); through SDL's sound device",
                        why.c_str());
            choice = AudioOutputChoice::sdl;
        }
    }
    if (choice == AudioOutputChoice::pipewire) {
        return PipeWireAudioOutput::open(sampleRate, bufferFrames, error);
    }
    return engine::openSoundOutput(sampleRate, bufferFrames);
}

}  // namespace desktop
