#pragma once

#include <cstdint>
#include <functional>

#include "record/RecordReplay.h"

class DrumSprite;

// A replay's sounds on the play surface's pads: each hit is the pad's own next sound, scheduled
// on its sample in one cancel group of the sound engine, which a stop cancels as a whole (a
// sound already heard rings out; one mixed but not yet heard is faded at once). Main thread
// only; needs the sound engine in engine::context().audio (without it nothing plays).
class RecordPadOutput : public ReplayOutput {
  public:
    // `findPad` gives the pad of a tag, or nullptr.
    explicit RecordPadOutput(std::function<DrumSprite*(int)> findPad)
        : m_findPad(std::move(findPad)) {}

    void schedulePad(int drumTag, float volume, int64_t sample, const PadStroke& stroke) override;
    void cancelScheduled() override;

  private:
    std::function<DrumSprite*(int)> m_findPad;
    uint32_t m_group = 0;  // the sound engine's group of the sounds scheduled since the last cancel
};
