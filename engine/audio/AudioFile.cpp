#include "engine/audio/AudioFile.h"

#include <sndfile.h>

#include <algorithm>

namespace engine {

AudioFile::~AudioFile() {
    if (m_file) sf_close(m_file);
}

bool AudioFile::open(const std::string& path) {
    if (m_file) {
        sf_close(m_file);
        m_file = nullptr;
    }
    SF_INFO info{};
    m_file = sf_open(path.c_str(), SFM_READ, &info);
    if (!m_file) {
        m_error = sf_strerror(nullptr);
        return false;
    }
    if (info.channels < 1 || info.samplerate < 1) {
        m_error = "no audio channels";
        sf_close(m_file);
        m_file = nullptr;
        return false;
    }
    m_error.clear();
    m_sampleRate = info.samplerate;
    m_fileChannels = info.channels;
    m_frameCount = info.frames > 0 ? info.frames : 0;
    return true;
}

bool AudioFile::seek(int64_t frame) {
    if (!m_file) return false;
    return sf_seek(m_file, frame, SEEK_SET) == frame;
}

int64_t AudioFile::read(float* out, int64_t frameCount) {
    if (!m_file || frameCount <= 0) return 0;
    if (m_fileChannels <= 2) return sf_readf_float(m_file, out, frameCount);
    const int64_t chunk = std::min<int64_t>(frameCount, 4096);
    m_wide.resize(static_cast<std::size_t>(chunk * m_fileChannels));
    int64_t done = 0;
    while (done < frameCount) {
        const int64_t want = std::min(chunk, frameCount - done);
        const int64_t got = sf_readf_float(m_file, m_wide.data(), want);
        for (int64_t i = 0; i < got; ++i) {
            out[(done + i) * 2] = m_wide[i * m_fileChannels];
            out[(done + i) * 2 + 1] = m_wide[i * m_fileChannels + 1];
        }
        done += got;
        if (got < want) break;
    }
    return done;
}

}  // namespace engine
