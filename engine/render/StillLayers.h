#pragma once

#include <cstddef>
#include <vector>

#include "engine/render/DrawListDamage.h"

// Chooses the still layers of the frames: the leading triangles of the drawing (a background,
// what lies on it) that have not changed for a while, which a backend draws once into a
// picture of their own and copies where a frame changes, instead of drawing them again under
// whatever moves. The choice shrinks at once when one of them changes, and grows only after
// the longer run of unchanged triangles has held for kGrowFrames frames, so a kit whose pads
// take turns bouncing settles on what lies under all of them. Any thread (one at a time).

namespace engine {

class StillLayers {
  public:
    static constexpr int kGrowFrames = 120;

    // Takes the next frame. True when the still layers must be drawn anew: they are then the
    // frame's first count() triangles.
    bool update(const std::vector<DrawnTriangle>& frame);
    // How many leading triangles of the frame are still layers (0: none).
    size_t count() const { return m_valid ? m_kept.size() : 0; }
    // The still layers' picture was lost: the next frame draws it anew.
    void forget() { m_valid = false; }

  private:
    std::vector<DrawnTriangle> m_kept;
    std::vector<DrawnTriangle> m_last;  // the frame before
    bool m_valid = false;
    bool m_started = false;
    size_t m_lowestHead = 0;  // the fewest unchanged leading triangles since the last choice
    int m_frames = 0;         // frames since the last choice
};

// How many leading triangles the two frames have in common.
size_t commonHead(const std::vector<DrawnTriangle>& a, const std::vector<DrawnTriangle>& b);

}  // namespace engine
