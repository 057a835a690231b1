#include "engine/render/StillLayers.h"

#include <algorithm>

namespace engine {

size_t commonHead(const std::vector<DrawnTriangle>& a, const std::vector<DrawnTriangle>& b) {
    size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
    return n;
}

bool StillLayers::update(const std::vector<DrawnTriangle>& frame) {
    const size_t head = m_started ? commonHead(m_last, frame) : 0;
    m_last = frame;
    const bool firstFrame = !m_started;
    m_started = true;
    // The frame after a change is the first look at what stays: nothing is kept before then.
    if (firstFrame) return false;
    const bool keptIntact =
        m_kept.size() <= frame.size() && std::equal(m_kept.begin(), m_kept.end(), frame.begin());
    m_lowestHead = m_frames == 0 ? head : std::min(m_lowestHead, head);
    ++m_frames;
    size_t choice = 0;
    if (!m_valid) {
        choice = head;
    } else if (!keptIntact) {
        choice = std::min(head, commonHead(m_kept, frame));
    } else if (m_frames >= kGrowFrames && m_lowestHead > m_kept.size()) {
        choice = m_lowestHead;
    } else {
        // The run of frames to grow on starts again after every kGrowFrames.
        if (m_frames >= kGrowFrames) m_frames = 0;
        return false;
    }
    m_kept.assign(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(choice));
    m_valid = true;
    m_frames = 0;
    return true;
}

}  // namespace engine
