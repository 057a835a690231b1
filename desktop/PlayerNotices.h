#pragma once

#include <deque>
#include <string>

// What the player should know that happened outside the program (the sound server went away,
// a MIDI port came back): each line goes to stderr at once, and its short form to the play
// surface's prompt, one after another, each when the prompt shown before it has faded (two
// things that happen together are both seen). Main thread.

namespace desktop {

class PlayerNotices {
  public:
    void tell(const std::string& line, const std::string& prompt);
    // Every frame: shows the next prompt waiting when none is on the play surface.
    void update();

  private:
    std::deque<std::string> m_waiting;
};

}  // namespace desktop
