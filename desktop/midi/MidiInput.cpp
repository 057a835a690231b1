#include "desktop/midi/MidiInput.h"

#include <RtMidi.h>
#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <chrono>
#include <iostream>

namespace desktop::midi {

namespace {

double steadyNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct ApiChoice {
    RtMidi::Api api;
    const char* name;
};
constexpr ApiChoice kApis[] = {{RtMidi::LINUX_ALSA, "ALSA"}, {RtMidi::UNIX_JACK, "JACK"}};

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
void ignoreJackMessage(const char*) {}

// RtMidi throws when a system is missing (no sequencer device, no JACK server); that is an
// answer here, not an error, so the libraries' own complaints are kept off the terminal.
std::unique_ptr<RtMidiIn> openClient(RtMidi::Api api, const char* clientName) {
    snd_lib_error_set_handler(&ignoreAlsaError);
    jack_set_error_function(&ignoreJackMessage);
    jack_set_info_function(&ignoreJackMessage);
    std::streambuf* saved = std::cerr.rdbuf(nullptr);
    std::unique_ptr<RtMidiIn> in;
    try {
        in = std::make_unique<RtMidiIn>(api, clientName);
        in->setErrorCallback([](RtMidiError::Type, const std::string&, void*) {}, nullptr);
        if (api == RtMidi::UNIX_JACK) in->getPortCount();  // connects; throws without a server
    } catch (const RtMidiError&) {
        in.reset();
    }
    std::cerr.rdbuf(saved);
    return in;
}

std::vector<std::string> portNames(RtMidiIn& in) {
    std::vector<std::string> names;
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
    for (const ApiChoice& choice : kApis) {
        std::unique_ptr<RtMidiIn> in = openClient(choice.api, "drumkit-list");
        if (!in) continue;
        for (std::string& name : portNames(*in)) ports.push_back({choice.name, std::move(name)});
    }
    return ports;
}

MidiInput::MidiInput() = default;

MidiInput::~MidiInput() {
    close();
}

bool MidiInput::open(const std::string& nameFragment, int channel, std::string& error) {
    close();
    for (const ApiChoice& choice : kApis) {
        std::unique_ptr<RtMidiIn> in = openClient(choice.api, "drumkit");
        if (!in) continue;
        const std::vector<std::string> names = portNames(*in);
        for (unsigned i = 0; i < names.size(); ++i) {
            if (names[i].find(nameFragment) == std::string::npos) continue;
            m_filter = DrumMidiFilter(channel);
            m_mapper.reset();
            m_midiSeconds = 0;
            try {
                in->ignoreTypes(false, false, false);  // our parser skips what it does not use
                in->setCallback(&MidiInput::onMessage, this);
                in->openPort(i, "drums in");
            } catch (const RtMidiError& e) {
                error = "the MIDI port \"" + names[i] + "\" could not be opened: " + e.getMessage();
                return false;
            }
            if (!in->isPortOpen()) {
                error = "the MIDI port \"" + names[i] + "\" could not be opened";
                return false;
            }
            m_port = {choice.name, names[i]};
            m_watch = openClient(choice.api, "drumkit-watch");
            m_in = std::move(in);
            return true;
        }
    }
    error = "no MIDI input port has \"" + nameFragment + "\" in its name (try --midi-list)";
    return false;
}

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
}

void MidiInput::onMessage(double deltaSeconds, std::vector<unsigned char>* message, void* self) {
    auto* input = static_cast<MidiInput*>(self);
    const double arrival = steadyNow();
    // RtMidi stamps each message with the time since the one before; their sum is the
    // sender's own clock.
    input->m_midiSeconds += deltaSeconds;
    const double played = input->m_mapper.map(input->m_midiSeconds, arrival);
    const std::vector<PadHit> hits =
        message ? input->m_filter.hits(message->data(), message->size()) : std::vector<PadHit>{};
    std::lock_guard<std::mutex> lock(input->m_mutex);
    ++input->m_received;
    for (const PadHit& hit : hits) input->m_pending.push_back({hit, played});
}

std::vector<TimedPadHit> MidiInput::takeHits() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<TimedPadHit> hits;
    hits.swap(m_pending);
    return hits;
}

long MidiInput::receivedMessages() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

bool MidiInput::portStillThere() {
    if (!m_in) return false;
    if (!m_watch) return true;
    for (const std::string& name : portNames(*m_watch)) {
        if (name == m_port.name) return true;
    }
    return false;
}

}  // namespace desktop::midi
