#pragma once

// Waiting for a program the bench started to show its JACK ports.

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
