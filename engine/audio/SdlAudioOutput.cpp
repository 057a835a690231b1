/*
 * Opens the default SDL playback device and forwards its callbacks to a plain function pointer and
 * user pointer. SDL holds the object's raw address as callback data, so the object must stay alive
 * until the device is closed. Each successful open keeps one reference on SDL's audio subsystem,
 * which the destructor gives back.
 */
#include "engine/audio/SdlAudioOutput.h"

#include <SDL.h>

namespace engine {

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::open(int sampleRate, int bufferFrames,
                                                     RenderFunction render, void* user,
                                                     std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudioOutput> output(new SdlAudioOutput());
    // Stored before the device is unpaused, because the callback reads both without a lock.
    output->m_render = render;
    output->m_user = user;
    SDL_AudioSpec wanted{};
    wanted.freq = sampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = static_cast<Uint16>(bufferFrames);
    wanted.callback = &SdlAudioOutput::callback;
    wanted.userdata = output.get();
    SDL_AudioSpec obtained{};
    // No allowed changes: SDL converts to the device, so the mixer always sees this format.
    output->m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (output->m_device == 0) {
        error = SDL_GetError();
        // Undone here because the destructor does nothing while m_device is 0.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    output->m_bufferFrames = obtained.samples;
    // SDL opens devices paused; callbacks start from here.
    SDL_PauseAudioDevice(output->m_device, 0);
    return output;
}

SdlAudioOutput::~SdlAudioOutput() {
    if (m_device == 0) return;
    SDL_CloseAudioDevice(m_device);  // returns after the last callback has finished
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::callback(void* self, uint8_t* stream, int byteCount) {
    auto* output = static_cast<SdlAudioOutput*>(self);
    // A stereo float frame is 8 bytes, so 4096 bytes make 512 frames.
    const int frameCount = byteCount / static_cast<int>(2 * sizeof(float));
    output->m_render(output->m_user, reinterpret_cast<float*>(stream), frameCount);
}

}  // namespace engine
