/*
 * Decides how sound reaches the browser and builds the output for it. The page's script names the
 * preferred path and reports its device's buffer size; a negative size turns a request for the
 * worklet into the SDL path.
 */
#include "engine/runtime/backends/web/WebSoundOutput.h"

#include <emscripten.h>

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/runtime/backends/SdlAudioOutput.h"
#include "engine/runtime/backends/web/WebAudioOutput.h"

namespace {

EM_JS(int, drumkit_audio_wants_sdl, (), {
    const audio = Module['drumkitAudio'];
    return audio && audio.path == 'sdl' ? 1 : 0;
});

// The page's context, made now so SDL plays into it too; the frames its device takes at once
// (0 without an AudioContext, -1 without an audio worklet).
EM_JS(int, drumkit_audio_device_frames, (), {
    const audio = Module['drumkitAudio'];
    const context = audio && audio.context();
    if (!context) return 0;
    if (!context.audioWorklet || !crossOriginIsolated) return -1;
    return Math.round((context.baseLatency || 0) * context.sampleRate);
});

constexpr int kSdlMinFrames = 256;

// Doubles until the request fits or kMaxBufferFrames is reached; 0 stays at 256.
int sdlBufferFrames(int bufferFrames) {
    int frames = kSdlMinFrames;
    while (frames < bufferFrames && frames < engine::kMaxBufferFrames) frames *= 2;
    return frames;
}

}  // namespace

namespace engine {

WebSoundPath requestedWebSoundPath() {
    return drumkit_audio_wants_sdl() ? WebSoundPath::Sdl : WebSoundPath::Worklet;
}

std::unique_ptr<AudioOutput> openWebSoundOutput(int sampleRate, int bufferFrames,
                                                WebSoundPath path) {
    // Asked before the path is looked at, because the call also makes the context that SDL will
    // play into.
    const int deviceFrames = drumkit_audio_device_frames();
    if (path == WebSoundPath::Worklet && deviceFrames < 0) {
        log("audio: this page has no audio worklet; playing through SDL's web audio");
        path = WebSoundPath::Sdl;
    }
    if (path == WebSoundPath::Sdl)
        return openSoundOutput(sampleRate, sdlBufferFrames(bufferFrames));
    // A device count of 0 comes here too, and then bufferFrames alone sets the burst.
    return std::make_unique<WebAudioOutput>(sampleRate, std::max(bufferFrames, deviceFrames));
}

}  // namespace engine
