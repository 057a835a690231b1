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
    if (info.channels < 1) return refuse("no audio channels");
    if (!isPlayableSampleRate(info.samplerate)) {
        return refuse("a sample rate of " + std::to_string(info.samplerate) +
                      " Hz (1 kHz to 768 kHz are played)");
    }
    m_error.clear();
    m_sampleRate = info.samplerate;
    m_fileChannels = info.channels;
    m_frameCount = info.frames > 0 ? info.frames : 0;
    m_downmix.reset();
    if (m_fileChannels > 2) {
        std::vector<int> positions(static_cast<size_t>(m_fileChannels));
        const bool mapped = sf_command(m_file, SFC_GET_CHANNEL_MAP_INFO, positions.data(),
                                       static_cast<int>(positions.size() * sizeof(int))) == SF_TRUE;
        if (!mapped) positions = ChannelDownmix::formatChannelOrder(info.format, m_fileChannels);
        m_downmix.emplace(positions, m_fileChannels);
    }
    return true;
}

bool AudioFile::refuse(const std::string& reason) {
    m_error = reason;
    sf_close(m_file);
    m_file = nullptr;
    return false;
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
        if (got > 0) m_downmix->mix(m_wide.data(), got, out + done * 2);
        done += got;
        if (got < want) break;
    }
    return done;
}

}  // namespace engine
