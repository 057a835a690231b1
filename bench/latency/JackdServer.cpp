/*
 * Launches jackd under the slot's name, which goes into the environment first so that later
 * clients find this server, then polls until a client can connect.
 */
#include "bench/latency/JackdServer.h"

#include <jack/jack.h>

#include <chrono>
#include <cstdlib>
#include <thread>

JackdServer::JackdServer(int periodFrames, bool realtime, int rate)
    : m_name(m_slot.name().empty() ? "drumkit-jack-none" : m_slot.name()),
      m_period(periodFrames),
      m_realtime(realtime) {
    ::setenv("JACK_DEFAULT_SERVER", m_name.c_str(), 1);
    ::setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    // Without a slot nothing is started, so running() is false and ready() fails at once.
    if (m_slot.name().empty()) return;
    m_process.start({DRUMKIT_JACKD, "-n", m_name, realtime ? "-R" : "--no-realtime", "-d", "dummy",
                     "-r", std::to_string(rate), "-p", std::to_string(periodFrames)},
                    {}, "");
}

bool JackdServer::ready() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end && m_process.running()) {
        // A live process may not accept clients yet, so opening one is the real test.
        if (jack_client_t* c = jack_client_open("bench-probe", JackNoStartServer, nullptr)) {
            jack_client_close(c);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}
