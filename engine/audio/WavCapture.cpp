/*
 * Writes float samples behind a fixed-size header that is rewritten in place as the data grows.
 * open() writes a header for zero frames; each append() adds samples at the end, raises m_frames
 * and calls writeHeader() to store the new sizes. A null m_file means no capture is running, and
 * append() then does nothing.
 */
#include "engine/audio/WavCapture.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"

namespace engine {

namespace {
constexpr uint16_t kFormatFloat = 3;
// 12 for RIFF and WAVE, 8 + 18 for fmt, 8 + 4 for fact and 8 for the data chunk header make 58;
// writeHeader() must emit exactly this many.
constexpr uint32_t kHeaderBytes = 58;  // RIFF, fmt (18 bytes), fact, data chunk headers

void put16(std::vector<uint8_t>& bytes, uint16_t value) {
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}
void put32(std::vector<uint8_t>& bytes, uint32_t value) {
    // Lowest byte first, as WAV requires, whatever the machine's byte order: 58 becomes 3A 00 00
    // 00.
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}
void putTag(std::vector<uint8_t>& bytes, const char* tag) {
    bytes.insert(bytes.end(), tag, tag + 4);
}
}  // namespace

bool WavCapture::open(const std::string& path, int sampleRate, int channelCount) {
    close();
    m_file = std::fopen(path.c_str(), "wb");
    if (!m_file) {
        log("audio: cannot write the capture \"%s\": %s", path.c_str(), std::strerror(errno));
        return false;
    }
    m_path = path;
    m_sampleRate = sampleRate;
    m_channelCount = channelCount;
    m_frames = 0;
    if (!writeHeader()) {
        log("audio: cannot write the capture \"%s\"", path.c_str());
        close();
        return false;
    }
    return true;
}

void WavCapture::append(const float* frames, int frameCount) {
    if (!m_file || frameCount <= 0) return;
    const std::size_t samples = static_cast<std::size_t>(frameCount) * m_channelCount;
    // Sizes in the header are 32-bit, so this check, done in 64 bits, keeps writeHeader()'s casts
    // from wrapping. In stereo a frame takes 8 bytes, which allows 536870904 frames.
    if ((m_frames + frameCount) * m_channelCount * 4 > UINT32_MAX - kHeaderBytes) {
        log("audio: the capture \"%s\" reached the WAV size limit; capture stopped",
            m_path.c_str());
        close();
        return;
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(samples * 4);
    for (std::size_t i = 0; i < samples; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &frames[i], 4);
        put32(bytes, bits);
    }
    // writeHeader() leaves the file position just behind the header, so without this seek the new
    // samples would overwrite the first ones.
    bool ok = std::fseek(m_file, 0, SEEK_END) == 0 &&
              std::fwrite(bytes.data(), 1, bytes.size(), m_file) == bytes.size();
    if (ok) {
        m_frames += frameCount;
        ok = writeHeader();
    }
    if (!ok) {
        log("audio: writing the capture \"%s\" failed; capture stopped", m_path.c_str());
        std::fclose(m_file);
        m_file = nullptr;
    }
}

void WavCapture::close() {
    if (!m_file) return;
    std::fclose(m_file);
    m_file = nullptr;
}

bool WavCapture::writeHeader() {
    const uint32_t dataBytes = static_cast<uint32_t>(m_frames * m_channelCount * 4);
    const uint16_t blockAlign = static_cast<uint16_t>(m_channelCount * 4);
    std::vector<uint8_t> header;
    putTag(header, "RIFF");
    // The RIFF size leaves out its own tag and size field: 10 stereo frames are 80 data bytes,
    // giving 58 - 8 + 80 = 130.
    put32(header, kHeaderBytes - 8 + dataBytes);
    putTag(header, "WAVE");
    putTag(header, "fmt ");
    put32(header, 18);
    put16(header, kFormatFloat);
    put16(header, static_cast<uint16_t>(m_channelCount));
    put32(header, static_cast<uint32_t>(m_sampleRate));
    put32(header, static_cast<uint32_t>(m_sampleRate) * blockAlign);
    put16(header, blockAlign);
    put16(header, 32);
    // Size of the fmt extension, none here; these two bytes make the chunk 18 long instead of 16.
    put16(header, 0);
    putTag(header, "fact");
    put32(header, 4);
    put32(header, static_cast<uint32_t>(m_frames));
    putTag(header, "data");
    put32(header, dataBytes);
    return std::fseek(m_file, 0, SEEK_SET) == 0 &&
           std::fwrite(header.data(), 1, header.size(), m_file) == header.size() &&
           std::fflush(m_file) == 0;
}

}  // namespace engine
