/*
 * Plays sound through an SDL device and falls back to a silent output when none opens.
 * openSoundOutput fixes the buffer size and calls open, which leaves the device paused; start
 * installs the render function and unpauses it. From then on SDL calls callback, which passes the
 * output buffer to that function. The render pointers are guarded by SDL's device lock, while the
 * thread's scheduling details travel back to start through atomics.
 */
#include "engine/runtime/backends/SdlAudioOutput.h"

#include <SDL.h>
#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <string_view>
#include <thread>

#include "engine/audio/SilentOutput.h"
#include "engine/base/Log.h"

namespace engine {

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::open(int sampleRate, int bufferFrames,
                                                     std::string& error) {
    // SDL's audio thread asks for time-critical priority; this makes that a real-time policy
    // where the system grants one.
    SDL_SetHint(SDL_HINT_THREAD_FORCE_REALTIME_TIME_CRITICAL, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudioOutput> output(new SdlAudioOutput());
    SDL_AudioSpec wanted{};
    wanted.freq = sampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    // The clamp also keeps the value within what Uint16 can hold.
    wanted.samples = static_cast<Uint16>(clampBufferFrames(bufferFrames));
    wanted.callback = &SdlAudioOutput::callback;
    // The object lives on the heap, so this address stays good when the unique_ptr is moved to the
    // caller.
    wanted.userdata = output.get();
    SDL_AudioSpec obtained{};
    // No allowed changes: SDL converts to the device, so the mixer always sees this format.
    output->m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    // The audio subsystem is released here because the destructor returns early when m_device is
    // 0; on success the destructor releases it instead.
    if (output->m_device == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    output->m_bufferFrames = obtained.samples;
    output->m_sampleRate = sampleRate;
    return output;
}

SdlAudioOutput::~SdlAudioOutput() {
    if (m_device == 0) return;
    SDL_CloseAudioDevice(m_device);  // returns after the last callback has finished
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioOutput::start(RenderFunction render, void* user) {
    if (m_device == 0) return false;
    // SDL holds this lock while the callback runs, so the callback cannot see a new function
    // paired with the old user pointer.
    SDL_LockAudioDevice(m_device);
    m_render = render;
    m_user = user;
    SDL_UnlockAudioDevice(m_device);
    SDL_PauseAudioDevice(m_device, 0);
    // In a browser the callback runs on this thread, between frames: it cannot come while we
    // wait, and there is no thread priority to report.
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver && std::string_view(driver) == "emscripten") return true;
    // The first callback reports its thread's scheduling; it comes within a buffer or two.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    // Blocks for about 500 ms at most, checking every 200 microseconds or so. The flag is never
    // reset, so a later start finds it set and does not wait. Running out of time is only logged:
    // start still returns true.
    while (!m_threadSeen.load(std::memory_order_acquire) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (!m_threadSeen.load(std::memory_order_acquire)) {
        log("audio: the device has not called back yet; its thread priority is unknown");
    } else {
        // Relaxed loads are enough, since the acquire load that saw the flag set makes the values
        // stored before it visible.
        const int policy = m_threadPolicy.load(std::memory_order_relaxed);
        if (policy == SCHED_FIFO || policy == SCHED_RR) {
            log("audio: audio thread has real-time priority (%s %d)",
                policy == SCHED_FIFO ? "SCHED_FIFO" : "SCHED_RR",
                m_threadPriority.load(std::memory_order_relaxed));
        } else {
            log("audio: audio thread was not granted real-time priority (normal scheduling)");
        }
    }
    return true;
}

void SdlAudioOutput::stop() {
    // Only pauses: the device stays open and the render function stays set, until start replaces
    // it or the destructor closes the device.
    if (m_device != 0) SDL_PauseAudioDevice(m_device, 1);
}

std::string SdlAudioOutput::describe() const {
    const char* driver = SDL_GetCurrentAudioDriver();
    return std::string("SDL device (") + (driver ? driver : "?") + ", " +
           std::to_string(m_bufferFrames) + " frames)";
}

void SdlAudioOutput::callback(void* self, uint8_t* stream, int byteCount) {
    auto* output = static_cast<SdlAudioOutput*>(self);
    // Only the audio thread writes the flag, so a relaxed read will do here. The policy and
    // priority are stored first and the flag last with release, the order start relies on.
    if (!output->m_threadSeen.load(std::memory_order_relaxed)) {
        int policy = 0;
        sched_param param{};
        pthread_getschedparam(pthread_self(), &policy, &param);
        output->m_threadPolicy.store(policy, std::memory_order_relaxed);
        output->m_threadPriority.store(param.sched_priority, std::memory_order_relaxed);
        output->m_threadSeen.store(true, std::memory_order_release);
    }
    // A stereo frame is two floats, 8 bytes, so a 4096-byte buffer holds 512 frames.
    const int frameCount = byteCount / static_cast<int>(2 * sizeof(float));
    if (output->m_render) {
        output->m_render(output->m_user, reinterpret_cast<float*>(stream), frameCount);
    } else {
        // With no render function the buffer is zeroed, which is silence in float samples, as SDL
        // does not promise to clear it beforehand.
        SDL_memset(stream, 0, static_cast<size_t>(byteCount));
    }
}

std::unique_ptr<AudioOutput> openSoundOutput(int sampleRate, int bufferFrames) {
    // Clamped before opening, so the log can name both sizes and the silent output gets the same
    // length as the device would.
    const int frames = clampBufferFrames(bufferFrames);
    if (frames != bufferFrames) {
        log("audio: buffer of %d frames is out of range (%d to %d); using %d", bufferFrames,
            kMinBufferFrames, kMaxBufferFrames, frames);
    }
    std::string error;
    if (std::unique_ptr<SdlAudioOutput> device = SdlAudioOutput::open(sampleRate, frames, error)) {
        return device;
    }
    log("audio: cannot open the sound device (%s); running without sound", error.c_str());
    return std::make_unique<SilentOutput>(sampleRate, frames);
}

}  // namespace engine
