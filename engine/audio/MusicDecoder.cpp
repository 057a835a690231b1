/*
 * Turns one music file into stereo frames at the device rate and writes them into a feed's ring.
 * open() builds a decoder placed at a start frame; fill() then alternates between writing pending
 * frames and asking produce() for more. produce() draws chunks from the file through readChunk()
 * and passes them through the resampler when the rates differ. The offsets live in members, so a
 * fill() stopped by a full ring carries on at the next unwritten frame.
 */
#include "engine/audio/MusicDecoder.h"

#include <algorithm>

namespace engine {

std::unique_ptr<MusicDecoder> MusicDecoder::open(const std::string& path, int64_t startFrame,
                                                 int deviceRate, int ringFrames,
                                                 std::string& error) {
    std::unique_ptr<MusicDecoder> decoder(new MusicDecoder());
    if (!decoder->m_file.open(path)) {
        error = decoder->m_file.error();
        return nullptr;
    }
    decoder->m_feed = std::make_shared<MusicFeed>(ringFrames);
    decoder->m_read.resize(static_cast<std::size_t>(kChunkFrames));
    decoder->m_stereo.resize(static_cast<std::size_t>(kChunkFrames * 2));
    decoder->m_pending.resize(static_cast<std::size_t>(kChunkFrames * 2));
    if (decoder->m_file.sampleRate() != deviceRate) {
        decoder->m_resampler.emplace(decoder->m_file.sampleRate(), deviceRate, 2);
    }
    if (startFrame > 0 && !decoder->m_file.seek(startFrame)) {
        // A file that cannot seek is read up to the start and the frames are dropped.
        decoder->m_file.open(path);
        // m_stereo is only scratch space here. With full reads, a startFrame of 10000 is skipped
        // as 4096, 4096 and 1808 frames.
        int64_t skipped = 0;
        while (skipped < startFrame) {
            const int64_t got = decoder->m_file.read(decoder->m_stereo.data(),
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
        if (m_pendingOffset < m_pendingFrames) {
            const int64_t frames = m_pendingFrames - m_pendingOffset;
            const int64_t written = ring.write(m_pending.data() + m_pendingOffset * 2, frames);
            m_pendingOffset += written;
            if (written < frames) return false;  // the ring is full
        }
        if (!produce()) {
            // Stored with release after the last ring write, so a thread that reads true with
            // acquire also finds those frames in the ring.
            m_feed->inputEnded.store(true, std::memory_order_release);
            return true;
        }
    }
}

bool MusicDecoder::produce() {
    m_pendingFrames = 0;
    m_pendingOffset = 0;
    while (m_pendingFrames == 0) {
        if (m_stereoTaken == m_stereoFrames) {
            if (m_fileEnded) {
                if (!m_resampler || m_drained) return false;
                m_pendingFrames = m_resampler->drain(m_pending.data(), kChunkFrames);
                // The tail may need several chunks, so only a drain that gives nothing marks the
                // end.
                m_drained = m_pendingFrames == 0;
                continue;
            }
            readChunk();
            continue;
        }
        if (!m_resampler) {
            // Both buffers have the same size, so swapping them hands the chunk over without a
            // copy.
            std::swap(m_pending, m_stereo);
            m_pendingFrames = m_stereoFrames;
            m_stereoTaken = m_stereoFrames;
            continue;
        }
        const Resampler::Step step =
            m_resampler->process(m_stereo.data() + m_stereoTaken * 2,
                                 m_stereoFrames - m_stereoTaken, m_pending.data(), kChunkFrames);
        m_pendingFrames = step.framesMade;
        // A resampler that takes nothing and makes nothing would stall the loop: drop the chunk.
        m_stereoTaken = step.framesTaken == 0 && step.framesMade == 0
                            ? m_stereoFrames
                            : m_stereoTaken + step.framesTaken;
    }
    return true;
}

void MusicDecoder::readChunk() {
    const bool mono = m_file.channelCount() == 1;
    m_stereoTaken = 0;
    m_stereoFrames = m_file.read(mono ? m_read.data() : m_stereo.data(), kChunkFrames);
    if (m_stereoFrames <= 0) {
        // A failed read counts as the end too. Zero frames keep taken and available equal, which
        // leads produce() to its end branch.
        m_stereoFrames = 0;
        m_fileEnded = true;
        return;
    }
    if (mono) {
        for (int64_t i = 0; i < m_stereoFrames; ++i)
            m_stereo[i * 2] = m_stereo[i * 2 + 1] = m_read[i];
    }
}

}  // namespace engine
