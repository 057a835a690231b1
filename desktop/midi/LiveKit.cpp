/*
 * Flattens the kit's tables into lists that can be read by index: each note and velocity gets a
 * run of takes in `voices`, and each of those points at an entry of `effects`. buildLiveKitSounds
 * does the loading, while storedPadVolumes only reads the settings, so a changed volume needs no
 * new sounds.
 */
#include "desktop/midi/LiveKit.h"

#include <map>
#include <string>
#include <tuple>

#include "DrumKitTables.h"
#include "KitSounds.h"
#include "SettingsKeys.h"
#include "desktop/midi/DrumNoteMap.h"
#include "engine/audio/AudioEngine.h"

namespace desktop::midi {

std::shared_ptr<const LiveKitSounds> buildLiveKitSounds(engine::AudioEngine& audio) {
    auto kit = std::make_shared<LiveKitSounds>();
    kit->padCount = currentPadCount();
    const KitSoundTable& table = kitSoundTable();
    // One prepared effect per sound and choke; the velocities and takes point at them.
    std::map<std::tuple<std::string, uint32_t, bool>, uint16_t> effectOf;
    for (int note = 0; note < 128; ++note) {
        const std::optional<int> pad = padForNote(note);
        if (!pad || *pad >= kit->padCount) continue;
        LiveKitSounds::Note& entry = kit->notes[static_cast<size_t>(note)];
        entry.pad = *pad;
        for (int velocity = 1; velocity < 128; ++velocity) {
            const PadStroke stroke{note, velocity};
            LiveKitSounds::Takes& takes = entry.byVelocity[static_cast<size_t>(velocity)];
            // The run starts at the end of the list and is finished before the next velocity
            // begins, so first and count describe it fully: with 6 voices stored and 2 takes
            // loaded, first is 6, count is 2, and the run is voices 6 and 7.
            takes.first = static_cast<uint32_t>(kit->voices.size());
            const int count = table.takeCount(*pad, stroke);
            for (int take = 0; take < count; ++take) {
                KitVoice voice = table.voiceFor(*pad, stroke, take);
                if (voice.file.empty()) voice.file = padSoundFile[padTableIndex(*pad)];
                const auto key = std::make_tuple(voice.file, voice.chokeGroup, voice.chokes);
                auto found = effectOf.find(key);
                if (found == effectOf.end()) {
                    engine::AudioEngine::EffectOptions options;
                    options.chokeGroup = voice.chokeGroup;
                    options.chokes = voice.chokes;
                    engine::PreparedEffect effect;
                    // A take that cannot be prepared is left out, so count may be below takeCount.
                    // The failure is not kept in effectOf, so a later velocity with the same key
                    // tries again.
                    if (!audio.prepareEffect(voice.file, options, effect)) continue;
                    found = effectOf.emplace(key, static_cast<uint16_t>(kit->effects.size())).first;
                    kit->effects.push_back(std::move(effect));
                }
                kit->voices.push_back({found->second, voice.gain});
                ++takes.count;
            }
        }
    }
    if (kit->effects.empty()) return nullptr;
    return kit;
}

std::array<float, LiveKit::kPads> storedPadVolumes() {
    std::array<float, LiveKit::kPads> volumes{};
    for (int pad = 0; pad < LiveKit::kPads; ++pad) {
        volumes[static_cast<size_t>(pad)] = SettingsKeys::drumVolume(pad);
    }
    return volumes;
}

}  // namespace desktop::midi
