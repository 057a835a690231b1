/*
 * Opens a MIDI port and turns its messages into timed pad hits. Messages from an ALSA port or from
 * the input's own JACK client meet in deliver, on the reading thread, which maps their time,
 * filters them and appends the hits to m_pending under the mutex; takeHits empties that list. With
 * a JACK host, the notes bypass deliver and go to the voices. The filter, the mapper and
 * m_midiSeconds have no lock, so they are reset only after close has stopped the previous reader.
 */
#include "desktop/midi/MidiInput.h"

#include <RtMidi.h>
#include <alsa/asoundlib.h>

#include <chrono>
#include <iostream>

namespace desktop::midi {

namespace {

double steadyNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// RtMidi throws when a system is missing (no sequencer device, no JACK server); that is an
// answer here, not an error, so the libraries' own complaints are kept off the terminal.
std::unique_ptr<RtMidiIn> openClient(RtMidi::Api api, const char* clientName) {
    snd_lib_error_set_handler(&ignoreAlsaError);
    // With no buffer, what is written to std::cerr is discarded. The constructor's exception is
    // caught below, so the saved buffer is put back on that path too.
    std::streambuf* saved = std::cerr.rdbuf(nullptr);
    std::unique_ptr<RtMidiIn> in;
    try {
        in = std::make_unique<RtMidiIn>(api, clientName);
        in->setErrorCallback([](RtMidiError::Type, const std::string&, void*) {}, nullptr);
    } catch (const RtMidiError&) {
        in.reset();
    }
    std::cerr.rdbuf(saved);
    return in;
}

std::vector<std::string> portNames(RtMidiIn& in) {
    std::vector<std::string> names;
    // An exception ends the listing but keeps the names read before it; their indexes still match
    // RtMidi's port numbers.
    try {
        const unsigned count = in.getPortCount();
        for (unsigned i = 0; i < count; ++i) names.push_back(in.getPortName(i));
    } catch (const RtMidiError&) {
    }
    return names;
}

}  // namespace

std::vector<MidiPort> listMidiInputs() {
    std::vector<MidiPort> ports;
    if (std::unique_ptr<RtMidiIn> in = openClient(RtMidi::LINUX_ALSA, "drumkit-list")) {
        for (std::string& name : portNames(*in)) ports.push_back({"ALSA", std::move(name)});
    }
    for (std::string& name : JackMidiSource::listPorts())
        ports.push_back({"JACK", std::move(name)});
    return ports;
}

MidiInput::MidiInput() = default;

MidiInput::~MidiInput() {
    close();
}

bool MidiInput::open(const std::string& nameFragment, int channel, std::string& error) {
    close();
    m_channel = channel;
    m_filter = DrumMidiFilter(channel);
    m_mapper.reset();
    m_midiSeconds = 0;
    const NameMatch matches = [&nameFragment](const std::string& name) {
        return name.find(nameFragment) != std::string::npos;
    };
    // A matching ALSA port that fails to open does not end the search: JACK is tried next. The
    // general message below is used only when neither left one of its own.
    if (openAlsa(matches, error) || openJack(matches, error)) return true;
    if (error.empty()) {
        error = "no MIDI input port has \"" + nameFragment + "\" in its name (try --midi-list)";
    }
    return false;
}

bool MidiInput::reopen(std::string& error) {
    // m_port survives close and is written again only after a successful open, so a failed attempt
    // can be repeated with the same name and system.
    const MidiPort port = m_port;
    close();
    // The new port's clock starts anew: what was learnt of the old one's delay does not hold.
    m_mapper.reset();
    m_midiSeconds = 0;
    const NameMatch matches = [&port](const std::string& name) { return name == port.name; };
    return port.api == "ALSA" ? openAlsa(matches, error) : openJack(matches, error);
}

bool MidiInput::openAlsa(const NameMatch& matches, std::string& error) {
    std::unique_ptr<RtMidiIn> in = openClient(RtMidi::LINUX_ALSA, "drumkit");
    if (!in) return false;
    const std::vector<std::string> names = portNames(*in);
    for (unsigned i = 0; i < names.size(); ++i) {
        if (!matches(names[i])) continue;
        try {
            in->ignoreTypes(false, false, false);  // our parser skips what it does not use
            // Set before openPort, so the first message already reaches onMessage. That may happen
            // before m_in is assigned below, which is fine because deliver does not use m_in.
            in->setCallback(&MidiInput::onMessage, this);
            in->openPort(i, "drums in");
        } catch (const RtMidiError& e) {
            error = "the MIDI port \"" + names[i] + "\" could not be opened: " + e.getMessage();
            return false;
        }
        m_port = {"ALSA", names[i]};
        // This client is optional: without it, portStillThere takes an open ALSA port to be
        // present.
        m_watch = openClient(RtMidi::LINUX_ALSA, "drumkit-watch");
        m_in = std::move(in);
        return true;
    }
    return false;
}

bool MidiInput::openJack(const NameMatch& matches, std::string& error) {
    for (const std::string& name : JackMidiSource::listPorts()) {
        if (!matches(name)) continue;
        if (m_host) {
            // The voices must be restarted while no process call reads them, so this comes before
            // the connection is made.
            m_voices->restart(m_channel);
            if (!m_host->connectMidiInput(name, *m_voices, error)) return false;
            m_port = {"JACK", name};
            m_hostConnected = true;
            return true;
        }
        auto jack = std::make_unique<JackMidiSource>();
        const bool opened = jack->open(
            name,
            [this](const uint8_t* bytes, size_t size, double frameSeconds, double steady,
                   uint32_t frame) { deliver(bytes, size, frameSeconds, steady, frame); },
            error);
        if (!opened) return false;
        m_port = {"JACK", name};
        m_jack = std::move(jack);
        return true;
    }
    return false;
}

// Stops whichever reader is open and can be called when none is. Hits already in m_pending stay
// there for the next takeHits.
void MidiInput::close() {
    if (m_in) {
        try {
            m_in->cancelCallback();
            m_in->closePort();
        } catch (const RtMidiError&) {
        }
    }
    m_in.reset();
    m_watch.reset();
    m_jack.reset();
    if (m_hostConnected) m_host->disconnectMidiInput();
    m_hostConnected = false;
}

void MidiInput::onMessage(double deltaSeconds, std::vector<unsigned char>* message, void* self) {
    auto* input = static_cast<MidiInput*>(self);
    // RtMidi stamps each message with the time since the one before; their sum is the
    // sender's own clock.
    input->m_midiSeconds += deltaSeconds;
    // The clock above advances even without a message, so later times stay right: steps of 0, 0.5
    // and 0.25 seconds give 0, 0.5 and 0.75. The -1 marks the hit as having no JACK frame.
    if (message) {
        input->deliver(message->data(), message->size(), input->m_midiSeconds, steadyNow(), -1);
    }
}

void MidiInput::deliver(const uint8_t* bytes, size_t size, double sourceSeconds, double arrival,
                        int64_t jackFrame) {
    // Mapping and filtering run before the lock is taken, which keeps the main thread's wait
    // short. Every message goes through the mapper, even one that yields no hit.
    const double played = m_mapper.map(sourceSeconds, arrival);
    const std::vector<PadHit> hits = m_filter.hits(bytes, size);
    void (*notify)() = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_received;
        for (const PadHit& hit : hits) {
            m_pending.push_back({hit, sourceSeconds, played, jackFrame});
        }
        // Copied under the lock but called after it is released, so a notifier that calls takeHits
        // does not block on this mutex.
        notify = m_notify;
    }
    if (notify && !hits.empty()) notify();
}

std::vector<TimedPadHit> MidiInput::takeHits() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<TimedPadHit> hits;
    // The swap leaves m_pending empty and moves no single hit, so the reading thread is held up
    // only briefly.
    hits.swap(m_pending);
    return hits;
}

long MidiInput::receivedMessages() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Messages read in the JACK host's process call never pass through deliver, so the voices' own
    // count is added.
    return m_received + (m_voices ? m_voices->receivedMessages() : 0);
}

bool MidiInput::portStillThere() {
    if (m_hostConnected) return m_host->midiInputConnected(m_port.name);
    if (m_jack) return m_jack->portStillThere();
    if (!m_in) return false;
    if (!m_watch) return true;
    // The whole name must match here, unlike in open, where a fragment is enough. If the listing
    // fails early, a name it did not reach counts as gone.
    for (const std::string& name : portNames(*m_watch)) {
        if (name == m_port.name) return true;
    }
    return false;
}

}  // namespace desktop::midi
