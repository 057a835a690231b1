/*
 * Opens a sound through libsndfile, either from disk or from bytes already resident in memory, and
 * hands out float frames of one or two channels. open() picks the source, checks the header and
 * prepares a downmix when there are more than two channels; seek() and read() do nothing until it
 * has succeeded. For resident bytes the libsndfile callbacks keep their read position in m_held,
 * so that member has to stay valid for as long as m_file is open.
 */
#include "engine/audio/AudioFile.h"

#include <sndfile.h>

#include <algorithm>

#include "engine/base/ResidentFiles.h"

namespace engine {

namespace {

// libsndfile's reads of a file held in memory; `user` is the AudioFile's HeldBytes.
template <class Held>
struct HeldBytesIo {
    static Held& of(void* user) { return *static_cast<Held*>(user); }
    static sf_count_t length(void* user) { return static_cast<sf_count_t>(of(user).bytes->size()); }
    static sf_count_t seek(sf_count_t offset, int whence, void* user) {
        Held& held = of(user);
        const sf_count_t base = whence == SEEK_CUR   ? held.at
                                : whence == SEEK_END ? length(user)
                                                     : 0;
        const sf_count_t to = base + offset;
        // The end itself is a valid position; anything outside returns -1 and leaves the position
        // as it was. With 100 bytes, SEEK_END and -10 give 90, while SEEK_END and 1 give 101,
        // which is refused.
        if (to < 0 || to > length(user)) return -1;
        held.at = to;
        return held.at;
    }
    static sf_count_t read(void* out, sf_count_t count, void* user) {
        Held& held = of(user);
        const sf_count_t got = std::clamp<sf_count_t>(length(user) - held.at, 0, count);
        std::copy_n(held.bytes->data() + held.at, got, static_cast<char*>(out));
        held.at += got;
        return got;
    }
    static sf_count_t write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t tell(void* user) { return of(user).at; }
};

}  // namespace

AudioFile::~AudioFile() {
    if (m_file) sf_close(m_file);
}

bool AudioFile::open(const std::string& path) {
    // The old handle is closed before m_held is cleared, because its callbacks read through
    // m_held.
    if (m_file) {
        sf_close(m_file);
        m_file = nullptr;
    }
    m_held = {};
    SF_INFO info{};
    if (const ResidentFiles* files = residentFiles(); files && files->covers(path)) {
        // A path that the resident files cover but do not hold fails here; the disk is not tried.
        const std::string* bytes = files->find(path);
        if (!bytes) {
            m_error = "no such file";
            return false;
        }
        using Io = HeldBytesIo<HeldBytes>;
        static SF_VIRTUAL_IO io{&Io::length, &Io::seek, &Io::read, &Io::write, &Io::tell};
        // Filled in before the open, which already reads the header through the callbacks.
        m_held = {bytes, 0};
        m_file = sf_open_virtual(&io, SFM_READ, &info, &m_held);
    } else {
        m_file = sf_open(path.c_str(), SFM_READ, &info);
    }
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
    // Bounds the scratch buffer: 10000 frames of six channels pass as 4096, 4096 and 1808 frames
    // through 24576 floats.
    const int64_t chunk = std::min<int64_t>(frameCount, 4096);
    m_wide.resize(static_cast<std::size_t>(chunk * m_fileChannels));
    int64_t done = 0;
    while (done < frameCount) {
        const int64_t want = std::min(chunk, frameCount - done);
        const int64_t got = sf_readf_float(m_file, m_wide.data(), want);
        if (got > 0) m_downmix->mix(m_wide.data(), got, out + done * 2);
        done += got;
        // A short read means the end or an error, so the frames gathered so far are the result.
        if (got < want) break;
    }
    return done;
}

}  // namespace engine
