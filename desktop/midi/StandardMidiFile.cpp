/*
 * Converts between drum notes in seconds and the bytes of a Standard MIDI File. Writing turns each
 * note into an on and an off event, sorts them, and encodes the gaps between them as delta times.
 * Reading goes in two stages: readTrack collects raw notes and tempo changes by tick for each
 * track chunk, then readMidiFile builds a MidiTempoMap and asks it for the seconds of each note.
 * The split is needed because in formats 0 and 1 a tempo change in one track also times the notes
 * of the others.
 */
#include "desktop/midi/StandardMidiFile.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "desktop/midi/MidiTempoMap.h"

namespace desktop::midi {

namespace {

constexpr uint8_t kDrumStatusOn = 0x99;
constexpr uint8_t kDrumStatusOff = 0x89;

// Most significant byte first, the order Cursor::u32 reads back.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// Seven bits a byte, the high bit set on all but the last. The groups come out lowest first, so
// they are buffered and pushed in reverse: 200 gives 0x48, then 0x81, and is written as 81 48.
// Five bytes hold any 32-bit value.
void putVarLen(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t bytes[5];
    int n = 0;
    bytes[n++] = static_cast<uint8_t>(v & 0x7F);
    while (v >>= 7) bytes[n++] = static_cast<uint8_t>(0x80 | (v & 0x7F));
    while (n) out.push_back(bytes[--n]);
}

struct TrackEvent {
    int64_t tick;
    int order;  // at one tick: note-offs first, then note-ons
    uint8_t bytes[3];
};

// Reads big-endian numbers and variable-length quantities without ever passing `end`.
class Cursor {
  public:
    Cursor(const uint8_t* begin, const uint8_t* end) : m_p(begin), m_end(end) {}
    bool atEnd() const { return m_p >= m_end; }
    size_t left() const { return static_cast<size_t>(m_end - m_p); }
    bool byte(uint8_t& v) {
        if (m_p >= m_end) return false;
        v = *m_p++;
        return true;
    }
    bool peek(uint8_t& v) const {
        if (m_p >= m_end) return false;
        v = *m_p;
        return true;
    }
    bool u32(uint32_t& v) {
        if (left() < 4) return false;
        // Each byte is widened before its shift, since a top byte of 0x80 or more would reach the
        // sign bit of an int.
        v = (uint32_t{m_p[0]} << 24) | (uint32_t{m_p[1]} << 16) | (uint32_t{m_p[2]} << 8) | m_p[3];
        m_p += 4;
        return true;
    }
    bool u16(uint16_t& v) {
        if (left() < 2) return false;
        v = static_cast<uint16_t>((m_p[0] << 8) | m_p[1]);
        m_p += 2;
        return true;
    }
    // Undoes putVarLen: 81 48 gives 1, then 1 * 128 + 72 = 200. On failure the bytes read so far
    // stay consumed.
    bool varLen(uint32_t& v) {
        v = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b = 0;
            if (!byte(b)) return false;
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80)) return true;
        }
        return false;  // longer than the four bytes a quantity may take
    }
    bool skip(size_t n) {
        // Compares with what is left instead of moving the pointer first, so a huge length cannot
        // carry it past the end. On failure the position stays where it was.
        if (left() < n) return false;
        m_p += n;
        return true;
    }
    const uint8_t* here() const { return m_p; }

  private:
    const uint8_t* m_p;
    const uint8_t* m_end;
};

// A note-on whose time is still in ticks, kept until the tempo map that applies to it is known.
struct RawNote {
    int64_t tick;
    int track;
    int channel;
    int note;
    int velocity;
};

// Walks one track chunk, adding up the delta times, so notes and tempos are appended in tick
// order. The cursor is a copy bounded to the chunk, which leaves the caller's position alone. On
// failure the lists may be partly filled and endTick is not set; readMidiFile then drops
// everything.
bool readTrack(Cursor track, int index, std::vector<RawNote>& notes,
               std::vector<TempoChange>& tempos, int64_t& endTick, std::string& error) {
    int64_t tick = 0;
    uint8_t status = 0;
    while (!track.atEnd()) {
        uint32_t delta = 0;
        if (!track.varLen(delta)) {
            error = "a track's event time runs past its end";
            return false;
        }
        tick += delta;
        uint8_t first = 0;
        // Only peeked at: under running status this byte is already the first data byte and must
        // stay for the loop below.
        if (!track.peek(first)) {
            error = "a track ends inside an event";
            return false;
        }
        if (first == 0xFF) {
            track.skip(1);
            uint8_t type = 0;
            uint32_t length = 0;
            // The length is checked here, before the payload is touched, so the three tempo bytes
            // and the skip below stay inside the track.
            if (!track.byte(type) || !track.varLen(length) || track.left() < length) {
                error = "a meta event runs past its track's end";
                return false;
            }
            if (type == 0x51 && length == 3) {
                const uint8_t* p = track.here();
                // Three bytes, high first: 07 A1 20 is 500000 microseconds a quarter.
                const uint32_t tempo = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
                // A tempo of 0 is dropped, as TempoChange needs a value above 0; otherwise time
                // would stand still from there on.
                if (tempo > 0) tempos.push_back({tick, tempo});
            }
            track.skip(length);
            // The delta before this event is already in the tick, so silence after the last note
            // counts towards the length. Bytes after it in the chunk are ignored.
            if (type == 0x2F) break;  // end of track
            continue;
        }
        if (first == 0xF0 || first == 0xF7) {
            track.skip(1);
            uint32_t length = 0;
            if (!track.varLen(length) || !track.skip(length)) {
                error = "a system exclusive event runs past its track's end";
                return false;
            }
            // Ends running status: a data byte that follows directly is refused by the check
            // below.
            status = 0;
            continue;
        }
        // A byte with the high bit set is a new status and is consumed. Otherwise the last status
        // holds: after 99 26 64, a delta and then 26 50 is another note-on on the same channel.
        if (first & 0x80) {
            track.skip(1);
            status = first;
        }
        // Refuses data before the first status as well as the system messages F1 to FE, which have
        // no place among a track's events.
        if (status < 0x80 || status >= 0xF0) {
            error = "a track has a data byte with no status";
            return false;
        }
        const uint8_t type = status & 0xF0;
        // Program change and channel pressure carry one data byte, the other channel messages two.
        // A wrong count would put every later event out of step.
        const int needed = (type == 0xC0 || type == 0xD0) ? 1 : 2;
        uint8_t data[2] = {0, 0};
        for (int i = 0; i < needed; ++i) {
            if (!track.byte(data[i]) || (data[i] & 0x80)) {
                error = "a channel message in a track is cut short";
                return false;
            }
        }
        // A note-on with velocity 0 means note-off in MIDI, so it is left out like the real
        // note-offs.
        if (type == 0x90 && data[1] > 0) {
            notes.push_back({tick, index, status & 0x0F, data[0], data[1]});
        }
    }
    endTick = tick;
    return true;
}

}  // namespace

int64_t secondsToTicks(double seconds) {
    // Written as a negation so that NaN also gives 0, along with zero and negative times. Above 0,
    // half a second becomes 480 ticks.
    if (!(seconds > 0)) return 0;
    return std::llround(seconds * kTicksPerSecond);
}

std::vector<uint8_t> writeDrumMidiFile(const std::vector<DrumNote>& notes, double lengthSeconds) {
    std::vector<TrackEvent> events;
    events.reserve(notes.size() * 2);
    // The take's length is the least the track may last; the loop moves it later if a note-off
    // falls beyond it.
    int64_t lastTick = secondsToTicks(lengthSeconds);
    for (const DrumNote& n : notes) {
        const auto note = static_cast<uint8_t>(std::clamp(n.note, 0, 127));
        // The floor is 1 because a note-on with velocity 0 would be read as a note-off. The upper
        // limit of 127 keeps the high bit clear, which marks a status byte.
        const auto velocity = static_cast<uint8_t>(std::clamp(n.velocity, 1, 127));
        const int64_t on = secondsToTicks(n.seconds);
        events.push_back({on, 1, {kDrumStatusOn, note, velocity}});
        events.push_back({on + kNoteLengthTicks, 0, {kDrumStatusOff, note, 64}});
        lastTick = std::max(lastTick, on + kNoteLengthTicks);
    }
    // Deltas are written as unsigned numbers, so ticks must not go backwards. When a note is
    // struck again exactly 48 ticks later, the old note-off must come before the new note-on, or
    // it would silence the new note at once.
    std::stable_sort(events.begin(), events.end(), [](const TrackEvent& a, const TrackEvent& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });

    std::vector<uint8_t> track;
    // The tempo, then the notes, then the end of the track.
    track.insert(track.end(), {0x00, 0xFF, 0x51, 0x03});
    track.push_back(static_cast<uint8_t>(kMicrosecondsPerQuarter >> 16));
    track.push_back(static_cast<uint8_t>(kMicrosecondsPerQuarter >> 8));
    track.push_back(static_cast<uint8_t>(kMicrosecondsPerQuarter));
    int64_t tick = 0;
    for (const TrackEvent& e : events) {
        putVarLen(track, static_cast<uint32_t>(e.tick - tick));
        tick = e.tick;
        track.insert(track.end(), e.bytes, e.bytes + 3);
    }
    // lastTick is at or after every note-off, so this difference cannot be negative.
    putVarLen(track, static_cast<uint32_t>(lastTick - tick));
    track.insert(track.end(), {0xFF, 0x2F, 0x00});

    std::vector<uint8_t> file = {'M', 'T', 'h', 'd'};
    put32(file, 6);
    put16(file, 0);  // format 0
    put16(file, 1);  // one track
    put16(file, kTicksPerQuarter);
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    // The chunk's length goes before its data, which is why the track is built in a buffer of its
    // own first.
    put32(file, static_cast<uint32_t>(track.size()));
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

namespace {

// Why an SMPTE division cannot time a file; empty when it can.
std::string smpteDivisionProblem(uint16_t division) {
    // The high byte is the frame rate as a negative two's complement number: in 0xE728 it is 0xE7,
    // or -25, so 25 frames a second, and the low byte gives 40 ticks a frame.
    const int framesPerSecond = -static_cast<int8_t>(division >> 8);
    if (framesPerSecond != 24 && framesPerSecond != 25 && framesPerSecond != 29 &&
        framesPerSecond != 30) {
        return "an SMPTE time division of " + std::to_string(framesPerSecond) +
               " frames a second (24, 25, 29.97 and 30 are read)";
    }
    if ((division & 0xFF) == 0) return "an SMPTE time division of 0 ticks a frame";
    return {};
}

struct Track {
    std::vector<RawNote> notes;  // by tick
    std::vector<TempoChange> tempos;
    int64_t endTick = 0;
};

}  // namespace

std::optional<MidiFileContent> readMidiFile(const uint8_t* bytes, size_t size, std::string& error) {
    Cursor file(bytes, bytes + size);
    uint32_t magic = 0, headerLength = 0;
    uint16_t format = 0, tracks = 0, division = 0;
    // The length is checked to be at least 6 before 6 is subtracted, as the unsigned difference
    // would wrap. A longer header is accepted and its extra bytes skipped.
    if (!file.u32(magic) || magic != 0x4D546864 || !file.u32(headerLength) || headerLength < 6 ||
        !file.u16(format) || !file.u16(tracks) || !file.u16(division) ||
        !file.skip(headerLength - 6)) {
        error = "not a Standard MIDI File (no MThd header)";
        return std::nullopt;
    }
    if (format > 2 || division == 0) {
        error = "an unknown MIDI file format or time division";
        return std::nullopt;
    }
    const bool smpte = (division & 0x8000) != 0;
    // The assignment also clears the error when the division can be used.
    if (smpte && !(error = smpteDivisionProblem(division)).empty()) return std::nullopt;

    std::vector<Track> read;
    // Stops at the declared number of tracks or at the end of the file, so a file with fewer
    // tracks than it declares is still read and trackCount tells how many there were.
    while (static_cast<int>(read.size()) < tracks && !file.atEnd()) {
        uint32_t id = 0, length = 0;
        if (!file.u32(id) || !file.u32(length) || file.left() < length) {
            error = "a track chunk runs past the end of the file";
            return std::nullopt;
        }
        const uint8_t* begin = file.here();
        // Moves past the whole chunk before it is parsed, so the next one is found wherever
        // readTrack stops.
        file.skip(length);
        if (id != 0x4D54726B) continue;  // an unknown chunk: skipped, as the format asks
        Track& track = read.emplace_back();
        if (!readTrack(Cursor(begin, begin + length), static_cast<int>(read.size()) - 1,
                       track.notes, track.tempos, track.endTick, error)) {
            return std::nullopt;
        }
    }

    MidiFileContent content;
    content.format = format;
    content.trackCount = static_cast<int>(read.size());
    // For SMPTE this is the negated 16-bit value, not its signed reading: 0xE728 is stored as
    // -59176.
    content.division = smpte ? -static_cast<int>(division) : division;
    const auto makeMap = [&](const std::vector<TempoChange>& tempos) {
        if (!smpte) return MidiTempoMap(division, tempos);
        const int framesPerSecond = -static_cast<int8_t>(division >> 8);
        // A rate byte of 29 stands for 29.97, so 40 ticks a frame make 1198.8 ticks a second.
        // Tempo changes play no part here.
        return MidiTempoMap((framesPerSecond == 29 ? 29.97 : framesPerSecond) * (division & 0xFF));
    };
    const auto byTick = [](const auto& a, const auto& b) { return a.tick < b.tick; };
    if (format == 2) {
        // Each track is a pattern with its own tempo map, played after the one before.
        double start = 0;
        for (Track& track : read) {
            MidiTempoMap map = makeMap(track.tempos);
            for (const RawNote& n : track.notes) {
                content.notes.push_back({start + map.secondsAt(n.tick), n.tick, n.track, n.channel,
                                         n.note, n.velocity});
            }
            // The next pattern starts at this track's end event, not at its last note.
            start += map.secondsAt(track.endTick);
        }
        content.lengthSeconds = start;
        return content;
    }
    // One tempo map for every track: the changes and the notes of all tracks in tick order (the
    // track order kept at one tick), then one pass.
    std::vector<TempoChange> tempos;
    std::vector<RawNote> notes;
    int64_t lastEnd = 0;
    for (Track& track : read) {
        tempos.insert(tempos.end(), track.tempos.begin(), track.tempos.end());
        notes.insert(notes.end(), track.notes.begin(), track.notes.end());
        lastEnd = std::max(lastEnd, track.endTick);
        // Frees each track's lists once they are merged, so the notes are not all held twice.
        track = Track{};
    }
    // With equal ticks the later track's change stays last, and MidiTempoMap lets the last one
    // hold.
    std::stable_sort(tempos.begin(), tempos.end(), byTick);
    std::stable_sort(notes.begin(), notes.end(), byTick);
    MidiTempoMap map = makeMap(tempos);
    content.notes.reserve(notes.size());
    for (const RawNote& n : notes) {
        content.notes.push_back(
            {map.secondsAt(n.tick), n.tick, n.track, n.channel, n.note, n.velocity});
    }
    // No note lies after the latest track end, so the map has been asked in rising order
    // throughout.
    content.lengthSeconds = map.secondsAt(lastEnd);
    return content;
}

std::vector<ReadNote> drumTrackNotes(const MidiFileContent& content) {
    std::vector<ReadNote> drums;
    std::set<int> tracksWithNotes;
    for (const ReadNote& n : content.notes) {
        // Channels count from 0 here, so 9 is MIDI channel 10.
        if (n.channel == 9) drums.push_back(n);
        tracksWithNotes.insert(n.track);
    }
    if (!drums.empty() || tracksWithNotes.size() != 1) return drums;
    return content.notes;
}

}  // namespace desktop::midi
