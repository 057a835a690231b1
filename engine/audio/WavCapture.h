#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Writes what the mixer renders to a 32-bit float WAV file. The header is brought up to date
// after every append, so the file is a complete WAV at any moment, and two runs that render
// the same samples write the same bytes. Main thread only (the headless pull).

namespace engine {

class WavCapture {
  public:
    WavCapture() = default;
    WavCapture(const WavCapture&) = delete;
    WavCapture& operator=(const WavCapture&) = delete;
    ~WavCapture() { close(); }

    // Creates (or truncates) the file; false and one log line if it cannot be written.
    bool open(const std::string& path, int sampleRate, int channelCount);
    bool isOpen() const { return m_file != nullptr; }
    // Appends interleaved frames; a write error is logged once and ends the capture.
    void append(const float* frames, int frameCount);
    // Finishes the file.
    void close();
    int64_t frameCount() const { return m_frames; }

  private:
    bool writeHeader();

    std::FILE* m_file = nullptr;
    std::string m_path;
    int m_sampleRate = 0;
    int m_channelCount = 0;
    int64_t m_frames = 0;
};

}  // namespace engine
