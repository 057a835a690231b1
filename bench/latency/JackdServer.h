#pragma once

// A JACK server of the bench's own: jackd with its dummy backend at a chosen period and rate,
// real-time (SCHED_FIFO, as root may here) or not, under a name from the machine's pool
// (tests/support/JackServerSlot.h). Clients the bench opens afterwards, and the programs it
// starts, reach it by its name through JACK_DEFAULT_SERVER.

#include <string>

#include "bench/latency/ChildProcess.h"
#include "tests/support/JackServerSlot.h"

class JackdServer {
  public:
    JackdServer(int periodFrames, bool realtime, int rate = 48000);
    // Whether a client could reach it within a few seconds (never without a free name).
    bool ready();
    const std::string& name() const { return m_name; }
    int period() const { return m_period; }
    bool realtime() const { return m_realtime; }

  private:
    JackServerSlot m_slot;  // released after the server has ended
    std::string m_name;
    int m_period;
    bool m_realtime;
    ChildProcess m_process;
};
