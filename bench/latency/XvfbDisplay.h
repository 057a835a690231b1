#pragma once

// A virtual X display of the bench's own, so a program's window takes the presses sent to it
// and no other window is in the way.

#include <string>

#include "bench/latency/ChildProcess.h"

class XvfbDisplay {
  public:
    // Starts Xvfb on the first free display number from a per-process start.
    XvfbDisplay(int width = 1280, int height = 720);
    // ":N", or "" when no server could be started.
    const std::string& name() const { return m_name; }

  private:
    std::string m_name;
    ChildProcess m_process;
};
