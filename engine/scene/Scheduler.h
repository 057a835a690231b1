#pragma once

#include <functional>
#include <string>
#include <vector>

// Per-frame updates and interval callbacks, keyed by an owner and a name. A callback of an owner
// that is not running waits (the owner decides through the paused flag). Adding or removing
// callbacks from inside a callback is safe. Main thread only.

namespace engine {

class Scheduler {
  public:
    using Callback = std::function<void(float)>;

    // Calls the callback every `intervalSeconds` (0: every frame), first one interval from now;
    // `repeat` < 0 repeats for ever, otherwise the callback runs repeat + 1 times. Scheduling the
    // same owner and key again replaces the interval and callback. A paused timer waits until
    // its owner is resumed.
    void schedule(Callback callback, const void* owner, float intervalSeconds,
                  const std::string& key, int repeat = -1, bool paused = false);
    void unschedule(const void* owner, const std::string& key);
    void unscheduleAllForOwner(const void* owner);
    bool isScheduled(const void* owner, const std::string& key) const;
    // True while a callback that is not paused runs at an interval or a set number of times (a
    // clock, a countdown): a frame loop keeps going for it. Callbacks of every frame for ever
    // only run in the frames that happen anyway.
    bool hasTimedCallbacks() const;
    // Pauses or resumes every callback of an owner.
    void setPaused(const void* owner, bool paused);

    // Advances the timers by dt and runs those that are due, in the order they were scheduled.
    void update(float dt);

  private:
    struct Timer {
        Callback callback;
        const void* owner;
        std::string key;
        float intervalSeconds;
        int remaining;  // -1: for ever
        float elapsedSeconds = 0.0f;
        bool paused = false;
        bool removed = false;
    };
    Timer* find(const void* owner, const std::string& key);
    std::vector<Timer> m_timers;
    int m_updateDepth = 0;
};

}  // namespace engine
