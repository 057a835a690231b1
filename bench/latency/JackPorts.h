#pragma once

// Waiting for a program the bench started to show its JACK ports, and connecting them.

#include <jack/jack.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "bench/latency/ChildProcess.h"

// The ports of `type` and `flags` whose names match `pattern` (a regular expression), once
// there are any; none when `owner` ends or 20 s pass first.
inline std::vector<std::string> waitForPorts(jack_client_t* client, const char* pattern,
                                             ChildProcess& owner,
                                             const char* type = JACK_DEFAULT_AUDIO_TYPE,
                                             unsigned long flags = JackPortIsOutput) {
    std::vector<std::string> names;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (names.empty() && std::chrono::steady_clock::now() < end && owner.running()) {
        if (const char** ports = jack_get_ports(client, pattern, type, flags)) {
            for (int i = 0; ports[i]; ++i) names.emplace_back(ports[i]);
            jack_free(ports);
        }
        if (names.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return names;
}

// Connects output `from` to input `to`, waiting up to 20 s for their clients to become active
// (ports appear a moment before their client may be connected); false if they did not.
inline bool connectPorts(jack_client_t* client, const std::string& from, const std::string& to) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (jack_connect(client, from.c_str(), to.c_str()) != 0) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}
