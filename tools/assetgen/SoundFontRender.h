#pragma once

#include <memory>
#include <string>
#include <vector>

// Plays single notes of a SoundFont 2 file through libfluidsynth and returns what it plays:
// stereo, 48 kHz, float, the instrument's own pan with a little of a small room, no chorus.
// The kit is bank 0, program 0, played on an ordinary channel. One instance per thread.

namespace assetgen {

class SoundFontRender {
  public:
    SoundFontRender();
    ~SoundFontRender();
    SoundFontRender(const SoundFontRender&) = delete;
    SoundFontRender& operator=(const SoundFontRender&) = delete;

    // Loads the file; false (with the reason in error()) when it is missing or unreadable.
    bool load(const std::string& path);
    const std::string& error() const { return m_error; }

    // Interleaved stereo frames of one note-on at `velocity`, `seconds` long, the note held
    // throughout (drum samples play to their end).
    std::vector<float> note(int key, int velocity, double seconds);

  private:
    struct Synth;
    std::unique_ptr<Synth> m_synth;
    std::string m_error;
};

}  // namespace assetgen
