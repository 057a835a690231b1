/*
 * Parses raw bytes with a parser kept between calls and turns the note-ons that pass the channel
 * test into hits, in the order they were parsed.
 */
#include "desktop/midi/DrumMidiFilter.h"

#include "desktop/midi/DrumNoteMap.h"

namespace desktop::midi {

std::vector<PadHit> DrumMidiFilter::hits(const uint8_t* bytes, size_t size) {
    std::vector<PadHit> out;
    for (const NoteEvent& e : m_parser.parse(bytes, size)) {
        if (e.kind != NoteKind::on) continue;
        if (m_channel != kAllChannels && e.channel != m_channel) continue;
        const std::optional<int> pad = padForNote(e.note);
        if (!pad) {
            // Counted after the channel test, so notes on other channels don't add to it.
            ++m_unmapped;
            continue;
        }
        out.push_back({*pad, velocityShare(e.velocity), e.note, e.velocity});
    }
    return out;
}

}  // namespace desktop::midi
