/*
 * Keeps timers in one vector and runs the due ones from update(). Removal marks a timer and erases
 * it only when no update is running, so positions stay valid while callbacks change the list.
 * find() and the queries skip marked timers, which lets a callback remove a key and schedule it
 * again at once.
 */
#include "engine/scene/Scheduler.h"

#include <algorithm>

namespace engine {

namespace {
// Frame deltas are floats summed over many frames; a timer due "now" must not slip a frame.
constexpr float kEpsilonSeconds = 1e-5f;
}  // namespace

Scheduler::Timer* Scheduler::find(const void* owner, const std::string& key) {
    for (auto& timer : m_timers) {
        if (!timer.removed && timer.owner == owner && timer.key == key) return &timer;
    }
    return nullptr;
}

void Scheduler::schedule(Callback callback, const void* owner, float intervalSeconds,
                         const std::string& key, int repeat, bool paused) {
    // A live timer with this owner and key is changed in place: it keeps its position, its elapsed
    // time and its paused flag. Negative intervals become 0.
    if (Timer* existing = find(owner, key)) {
        existing->callback = std::move(callback);
        existing->intervalSeconds = std::max(0.0f, intervalSeconds);
        existing->remaining = repeat;
        return;
    }
    m_timers.push_back({std::move(callback), owner, key, std::max(0.0f, intervalSeconds), repeat});
    m_timers.back().paused = paused;
}

void Scheduler::unschedule(const void* owner, const std::string& key) {
    if (Timer* timer = find(owner, key)) timer->removed = true;
    // Inside update() the mark alone must do, since erasing would shift the entries the loop has
    // yet to reach. The outermost update() erases them at its end.
    if (m_updateDepth == 0) std::erase_if(m_timers, [](const Timer& t) { return t.removed; });
}

void Scheduler::unscheduleAllForOwner(const void* owner) {
    for (auto& timer : m_timers) {
        if (timer.owner == owner) timer.removed = true;
    }
    if (m_updateDepth == 0) std::erase_if(m_timers, [](const Timer& t) { return t.removed; });
}

bool Scheduler::isScheduled(const void* owner, const std::string& key) const {
    return std::any_of(m_timers.begin(), m_timers.end(), [&](const Timer& t) {
        return !t.removed && t.owner == owner && t.key == key;
    });
}

bool Scheduler::hasTimedCallbacks() const {
    return std::any_of(m_timers.begin(), m_timers.end(), [](const Timer& t) {
        return !t.removed && !t.paused && (t.intervalSeconds > 0 || t.remaining >= 0);
    });
}

void Scheduler::setPaused(const void* owner, bool paused) {
    for (auto& timer : m_timers) {
        if (timer.owner == owner) timer.paused = paused;
    }
}

void Scheduler::update(float dt) {
    // A depth rather than a flag, so that a nested update() does not erase entries under the outer
    // loop.
    ++m_updateDepth;
    // Timers scheduled by a callback start counting next frame.
    const size_t count = m_timers.size();
    for (size_t i = 0; i < count; ++i) {
        if (m_timers[i].removed || m_timers[i].paused) continue;
        Timer& timer = m_timers[i];
        timer.elapsedSeconds += dt;
        if (timer.elapsedSeconds + kEpsilonSeconds < timer.intervalSeconds) continue;
        // A timer with an interval is told the time since its last run, one without gets dt. With
        // interval 0.5 and frames of 0.3, the second frame passes 0.6 and carries 0.1 over. A long
        // frame still runs the callback once, and the surplus counts towards the next frame.
        const float elapsed = timer.intervalSeconds > 0 ? timer.elapsedSeconds : dt;
        timer.elapsedSeconds = timer.intervalSeconds > 0
                                   ? std::max(0.0f, timer.elapsedSeconds - timer.intervalSeconds)
                                   : 0.0f;
        // The zero test comes before the decrement: repeat 2 runs at 2, 1 and 0, three times in
        // all. A negative count matches neither line and goes on.
        if (timer.remaining == 0) timer.removed = true;
        if (timer.remaining > 0) --timer.remaining;
        // The callback may schedule more timers (reallocating the vector): call a copy.
        Callback callback = timer.callback;
        callback(elapsed);
    }
    --m_updateDepth;
    if (m_updateDepth == 0) std::erase_if(m_timers, [](const Timer& t) { return t.removed; });
}

}  // namespace engine
