#pragma once

#include <map>
#include <utility>

// Finger ids for the touches no finger on the window makes: the keyboard's pads, a script's
// fingers and its taps. They come from one pool that starts above the ids the window hands out
// (the mouse is 0, touch-screen fingers count up from 1), so no two sources ever share an id,
// whatever ids a script names. Main thread only.

namespace desktop {

class SyntheticFingers {
  public:
    enum class Source { Keyboard, Script };
    // The first id of the pool; the window's own ids stay below it.
    static constexpr int kFirstId = 1000;

    // The id that (source, key) holds, the lowest free one when it holds none yet.
    int acquire(Source source, int key);
    // The id that (source, key) holds, or -1.
    int find(Source source, int key) const;
    // Gives back the id of (source, key); returns it, or -1 when it held none.
    int release(Source source, int key);

  private:
    std::map<std::pair<Source, int>, int> m_ids;
};

}  // namespace desktop
