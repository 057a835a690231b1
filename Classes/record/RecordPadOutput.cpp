/*
 * Schedules a replay's hits on the pads under one shared sound group, so that a single call can
 * cancel them together.
 */
#include "record/RecordPadOutput.h"

#include "DrumSprite.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Context.h"

void RecordPadOutput::schedulePad(int drumTag, float volume, int64_t sample,
                                  const PadStroke& stroke) {
    engine::AudioEngine* audio = engine::context().audio;
    DrumSprite* pad = m_findPad ? m_findPad(drumTag) : nullptr;
    if (!audio || !pad) return;
    if (m_group == 0) m_group = audio->newGroup();
    pad->strike(volume, false, sample, m_group, stroke);
}

void RecordPadOutput::cancelScheduled() {
    engine::AudioEngine* audio = engine::context().audio;
    if (audio && m_group != 0) audio->cancelGroup(m_group);
    // Zero makes the next hit open a new group instead of joining the cancelled one.
    m_group = 0;
}
