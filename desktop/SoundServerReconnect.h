#pragma once

#include <functional>
#include <string>

namespace engine {
class AudioEngine;
}

// Keeps the program's sound on a server that may go away (SoundServerOutput). Checked every
// second: when the server has gone, the player is told once (the kit is silent), and the output
// tries to reconnect every second until the server is back, which is told too. Main thread,
// polled every frame.

namespace desktop {

class SoundServerOutput;

class SoundServerReconnect {
  public:
    // Told with a line for stderr and a short one for the prompt.
    using Notice = std::function<void(const std::string& line, const std::string& prompt)>;

    SoundServerReconnect(SoundServerOutput& output, engine::AudioEngine& audio, Notice notice)
        : m_output(output), m_audio(audio), m_notice(std::move(notice)) {}

    void poll();
    // Whether the sound goes out through the server now.
    bool connected() const { return !m_gone; }

  private:
    SoundServerOutput& m_output;
    engine::AudioEngine& m_audio;
    Notice m_notice;
    double m_nextCheck = 0;  // steady seconds
    bool m_gone = false;
};

}  // namespace desktop
