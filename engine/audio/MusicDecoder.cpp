#include "engine/audio/MusicDecoder.h"

#include <algorithm>

namespace engine {

namespace {
constexpr int64_t kChunkFrames = 4096;
}

std::unique_ptr<MusicDecoder> MusicDecoder::open(const std::string& path, int64_t startFrame,
                                                 int deviceRate, int ringFrames,
                                                 std::string& error) {
    std::unique_ptr<MusicDecoder> decoder(new MusicDecoder());
    if (!decoder->m_file.open(path)) {
        error = decoder->m_file.error();
        return nullptr;
    }
    decoder->m_feed = std::make_shared<MusicFeed>(ringFrames);
    decoder->m_read.resize(static_cast<std::size_t>(kChunkFrames * 2));
    decoder->m_stereo.resize(static_cast<std::size_t>(kChunkFrames * 2));
    if (decoder->m_file.sampleRate() != deviceRate) {
        decoder->m_resampler.emplace(decoder->m_file.sampleRate(), deviceRate, 2);
    }
    if (startFrame > 0 && !decoder->m_file.seek(startFrame)) {
        // A file that cannot seek is read up to the start and the frames are dropped.
        decoder->m_file.open(path);
        int64_t skipped = 0;
        while (skipped < startFrame) {
            const int64_t got = decoder->m_file.read(decoder->m_read.data(),
                                                     std::min(kChunkFrames, startFrame - skipped));
            if (got <= 0) break;
            skipped += got;
        }
    }
    return decoder;
}

bool MusicDecoder::fill() {
    SampleRing& ring = m_feed->ring;
    while (true) {
        if (m_pendingOffset < m_pending.size()) {
            const int64_t frames = static_cast<int64_t>(m_pending.size() - m_pendingOffset) / 2;
            const int64_t written = ring.write(m_pending.data() + m_pendingOffset, frames);
            m_pendingOffset += static_cast<std::size_t>(written * 2);
            if (written < frames) return false;  // the ring is full
        }
        m_pending.clear();
        m_pendingOffset = 0;
        if (m_fileEnded) {
            m_feed->inputEnded.store(true, std::memory_order_release);
            return true;
        }
        decodeChunk();
    }
}

void MusicDecoder::decodeChunk() {
    const int64_t got = m_file.read(m_read.data(), kChunkFrames);
    if (got <= 0) {
        m_fileEnded = true;
        if (m_resampler) m_resampler->finish(m_pending);
        return;
    }
    const float* stereo = m_read.data();
    if (m_file.channelCount() == 1) {
        for (int64_t i = 0; i < got; ++i) m_stereo[i * 2] = m_stereo[i * 2 + 1] = m_read[i];
        stereo = m_stereo.data();
    }
    if (m_resampler) {
        m_resampler->process(stereo, got, m_pending);
    } else {
        m_pending.assign(stereo, stereo + got * 2);
    }
}

}  // namespace engine
