#pragma once

#include <cstdint>
#include <vector>

// Folds the channels of a file with more than two into stereo. Each channel goes by its
// speaker position: front left and right at full level to their side, the front centre to both
// sides at -3 dB, surround, side, rear and height positions at -3 dB to their side (or to both
// at -6 dB when centred), the LFE to both at -6 dB. For 5.1 and 7.1 that is the standard
// downmix (L + 0.707 C + 0.707 Ls, and the same on the right) with the LFE kept audible. A file
// whose positions are unknown (none reported, or one that is no speaker) is mixed evenly: every
// channel to both sides at 1 / sqrt(channels). Pure, any thread.

namespace engine {

class ChannelDownmix {
  public:
    // `positions`: libsndfile's channel map (SF_CHANNEL_MAP_*), one per channel; empty when the
    // file reports none.
    ChannelDownmix(const std::vector<int>& positions, int channelCount);

    // The channel order a format defines when its files carry no map (FLAC's and Ogg's for up
    // to eight channels), as libsndfile positions; empty for other formats and channel counts.
    // `format` is libsndfile's format word.
    static std::vector<int> formatChannelOrder(int format, int channelCount);

    // Mixes `frameCount` frames of channelCount() interleaved samples into stereo frames.
    void mix(const float* frames, int64_t frameCount, float* stereo) const;

    int channelCount() const { return static_cast<int>(m_left.size()); }

  private:
    std::vector<float> m_left;  // per channel, its gain into each side
    std::vector<float> m_right;
};

}  // namespace engine
