#pragma once

#include <vector>

namespace engine {
class Node;
}
class GameLayer;

// The key hints: each pad shows the key that plays it, on a key cap at the pad's centre. On the
// first run they show for the first seconds of the play surface, then fade; F1 or H shows and
// hides them at any time. The caps are children of the pads, so they fly in and bounce with
// them. Main thread only.

namespace desktop {

class KeyHints {
  public:
    // Seconds the hints stay on the first run, from when the play surface appears.
    static constexpr double kFirstRunSeconds = 6.0;
    // Tag of a key cap (a child of its pad).
    static constexpr int kCapTag = 7700;

    // Whether this is the program's first run (the hints then show by themselves).
    void setFirstRun(bool firstRun) { m_firstRun = firstRun; }
    // Every frame, with the clock's time: puts the caps on the pads once the play surface is on
    // stage, and starts their fade when the first-run time is over.
    void update(double nowSeconds);
    // F1 or H: shows the hints if they are hidden (or fading), hides them otherwise.
    void toggle();
    bool isShown() const { return m_shown; }

  private:
    void attach(GameLayer* surface);
    void show(bool shown);

    GameLayer* m_surface = nullptr;
    std::vector<engine::Node*> m_caps;  // owned by their pads
    bool m_firstRun = false;
    bool m_shown = false;
    double m_hideAt = -1;  // the first run's fade; < 0: none pending
};

}  // namespace desktop
