#pragma once

// A JACK server of the bench's own: jackd with its dummy backend at a chosen period and rate,
// real-time (SCHED_FIFO, as root may here) or not. Clients the bench opens afterwards, and the
// programs it starts, reach it by its name through JACK_DEFAULT_SERVER.

#include <string>

#include "bench/latency/ChildProcess.h"

class JackdServer {
  public:
    JackdServer(int periodFrames, bool realtime, int rate = 48000);
    // Whether a client could reach it within a few seconds.
    bool ready();
    const std::string& name() const { return m_name; }
    int period() const { return m_period; }
    bool realtime() const { return m_realtime; }

  private:
    std::string m_name;
    int m_period;
    bool m_realtime;
    ChildProcess m_process;
};
