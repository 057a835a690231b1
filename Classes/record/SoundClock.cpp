/*
 * Reads the mixed, heard and live positions from the audio engine or, when there is none, gives
 * all three the director's time in samples, as if sound had no delay.
 */
#include "record/SoundClock.h"

#include <cmath>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Context.h"
#include "engine/runtime/Director.h"

SoundClock SoundClock::now() {
    if (engine::AudioEngine* audio = engine::context().audio) {
        return {audio->sampleClock(), audio->heardSample(),
                audio->mixPosition() + audio->liveLatencyFrames()};
    }
    const auto now = static_cast<int64_t>(
        std::llround(engine::Director::getInstance()->getClock().nowSeconds() * sampleRate()));
    return {now, now, now};
}

int SoundClock::sampleRate() {
    return engine::AudioEngine::kSampleRate;
}
