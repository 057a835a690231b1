#pragma once

#include <string>

// A sound output that plays through a server which may go away (stopped, or died) and come
// back: a JACK server, the user's PipeWire server.

namespace desktop {

class SoundServerOutput {
  public:
    virtual ~SoundServerOutput() = default;
    // "JACK", "PipeWire": for what the player is told.
    virtual const char* serverName() const = 0;
    // Whether the server has gone away since the output connected (any thread).
    virtual bool serverGone() const = 0;
    // After the server went away: connects to the server now running and plays on as before.
    // False (with the reason in `error`) while there is none. Main thread.
    virtual bool reconnect(std::string& error) = 0;
};

}  // namespace desktop
