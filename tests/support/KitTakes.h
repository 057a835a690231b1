#pragma once

#include <string>

#include "DrumKitTables.h"
#include "KitSounds.h"

// The gain a firm hit of the named file is played at, its take's own gain (1 for a file that
// is no firm take of any pad), from the built kit's sound table.
inline float firmTakeGain(const std::string& file) {
    static const bool loaded =
        loadKitSoundTable(std::string(DRUMKIT_TEST_RESOURCES) + "/sounds/kit.txt");
    (void)loaded;
    for (int pad = 0; pad < kPadsPerRow; ++pad) {
        for (int take = 0; take < 2; ++take) {
            const KitVoice voice = kitSoundTable().voiceFor(pad, {}, take);
            if (voice.file == file) return voice.gain;
        }
    }
    return 1.0f;
}
