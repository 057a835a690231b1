#include "desktop/midi/MidiMessage.h"

namespace desktop::midi {

namespace {

int dataBytesFor(uint8_t status) {
    const uint8_t type = status & 0xF0;
    return (type == 0xC0 || type == 0xD0) ? 1 : 2;
}

}  // namespace

std::vector<NoteEvent> MidiParser::parse(const uint8_t* bytes, size_t size) {
    std::vector<NoteEvent> notes;
    parseEach(bytes, size, [&notes](const NoteEvent& note) { notes.push_back(note); });
    return notes;
}

bool MidiParser::take(uint8_t b, NoteEvent& note) {
    if (b >= 0xF8) return false;  // real-time bytes may sit anywhere, even inside a message
    if (b >= 0x80) {
        m_dataCount = 0;
        m_inSysex = (b == 0xF0);
        // System common messages cancel the running status; channel messages set it.
        m_status = (b < 0xF0) ? b : 0;
        return false;
    }
    if (m_inSysex || m_status == 0) return false;  // sysex payload or a data byte with no status
    m_data[m_dataCount++] = b;
    if (m_dataCount < dataBytesFor(m_status)) return false;
    m_dataCount = 0;
    const uint8_t type = m_status & 0xF0;
    const int channel = m_status & 0x0F;
    if (type == 0x90 && m_data[1] > 0) {
        note = {NoteKind::on, channel, m_data[0], m_data[1]};
        return true;
    }
    if (type == 0x90 || type == 0x80) {
        note = {NoteKind::off, channel, m_data[0], m_data[1]};
        return true;
    }
    return false;
}

}  // namespace desktop::midi
