/*
 * Turns frames of many channels into stereo with one pair of gains per channel. The constructor
 * works the gains out once from the speaker positions, and mix() then only multiplies and adds.
 * When a file reports no positions, formatChannelOrder() can supply the order its format implies;
 * an empty result from there leads the constructor to the even mix.
 */
#include "engine/audio/ChannelDownmix.h"

#include <sndfile.h>

#include <cmath>
#include <optional>

namespace engine {

namespace {

constexpr float kMinus3dB = 0.70710678f;

struct Gains {
    float left;
    float right;
};

// A speaker position's share of each side; nullopt for a channel that is no speaker.
std::optional<Gains> gainsOf(int position) {
    constexpr Gains kLeft{1.0f, 0.0f}, kRight{0.0f, 1.0f}, kCentre{kMinus3dB, kMinus3dB};
    constexpr Gains kBackLeft{kMinus3dB, 0.0f}, kBackRight{0.0f, kMinus3dB};
    // The product of two -3 dB factors is 0.5, which is -6 dB.
    constexpr Gains kBackCentre{kMinus3dB * kMinus3dB, kMinus3dB * kMinus3dB};
    switch (position) {
        case SF_CHANNEL_MAP_LEFT:
        case SF_CHANNEL_MAP_FRONT_LEFT:
        case SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER:
            return kLeft;
        case SF_CHANNEL_MAP_RIGHT:
        case SF_CHANNEL_MAP_FRONT_RIGHT:
        case SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER:
            return kRight;
        case SF_CHANNEL_MAP_MONO:
        case SF_CHANNEL_MAP_CENTER:
        case SF_CHANNEL_MAP_FRONT_CENTER:
            return kCentre;
        case SF_CHANNEL_MAP_REAR_LEFT:
        case SF_CHANNEL_MAP_SIDE_LEFT:
        case SF_CHANNEL_MAP_TOP_FRONT_LEFT:
        case SF_CHANNEL_MAP_TOP_REAR_LEFT:
            return kBackLeft;
        case SF_CHANNEL_MAP_REAR_RIGHT:
        case SF_CHANNEL_MAP_SIDE_RIGHT:
        case SF_CHANNEL_MAP_TOP_FRONT_RIGHT:
        case SF_CHANNEL_MAP_TOP_REAR_RIGHT:
            return kBackRight;
        case SF_CHANNEL_MAP_REAR_CENTER:
        case SF_CHANNEL_MAP_TOP_CENTER:
        case SF_CHANNEL_MAP_TOP_FRONT_CENTER:
        case SF_CHANNEL_MAP_TOP_REAR_CENTER:
        case SF_CHANNEL_MAP_LFE:
            return kBackCentre;
        default:
            return std::nullopt;  // ambisonic components, an invalid entry
    }
}

}  // namespace

// Looks up each channel's gains and stops at the first position that is no speaker. A single
// unknown position discards the gains already stored, so a file is mixed wholly by position or
// wholly evenly. A list whose length differs from channelCount, an empty one included, counts as
// unknown too.
ChannelDownmix::ChannelDownmix(const std::vector<int>& positions, int channelCount)
    : m_left(static_cast<size_t>(channelCount)), m_right(static_cast<size_t>(channelCount)) {
    bool known = static_cast<int>(positions.size()) == channelCount;
    for (int c = 0; known && c < channelCount; ++c) {
        const std::optional<Gains> gains = gainsOf(positions[static_cast<size_t>(c)]);
        known = gains.has_value();
        if (known) {
            m_left[static_cast<size_t>(c)] = gains->left;
            m_right[static_cast<size_t>(c)] = gains->right;
        }
    }
    if (known) return;
    // Four channels get 0.5 each and nine get a third, so the squares of the gains into a side add
    // up to 1.
    const float even = 1.0f / std::sqrt(static_cast<float>(channelCount));
    m_left.assign(static_cast<size_t>(channelCount), even);
    m_right.assign(static_cast<size_t>(channelCount), even);
}

std::vector<int> ChannelDownmix::formatChannelOrder(int format, int channelCount) {
    constexpr int L = SF_CHANNEL_MAP_FRONT_LEFT, R = SF_CHANNEL_MAP_FRONT_RIGHT,
                  C = SF_CHANNEL_MAP_FRONT_CENTER, LFE = SF_CHANNEL_MAP_LFE,
                  BL = SF_CHANNEL_MAP_REAR_LEFT, BR = SF_CHANNEL_MAP_REAR_RIGHT,
                  BC = SF_CHANNEL_MAP_REAR_CENTER, SL = SF_CHANNEL_MAP_SIDE_LEFT,
                  SR = SF_CHANNEL_MAP_SIDE_RIGHT;
    // FLAC keeps the order of WAV's channel mask; Ogg Vorbis (and Opus, which follows it) puts
    // the centre between the fronts and the LFE last.
    static const std::vector<int> kFlac[] = {{L, R, C},
                                             {L, R, BL, BR},
                                             {L, R, C, BL, BR},
                                             {L, R, C, LFE, BL, BR},
                                             {L, R, C, LFE, BC, SL, SR},
                                             {L, R, C, LFE, BL, BR, SL, SR}};
    static const std::vector<int> kOgg[] = {{L, C, R},
                                            {L, R, BL, BR},
                                            {L, C, R, BL, BR},
                                            {L, C, R, BL, BR, LFE},
                                            {L, C, R, SL, SR, BC, LFE},
                                            {L, C, R, SL, SR, BL, BR, LFE}};
    if (channelCount < 3 || channelCount > 8) return {};
    // The tables begin at three channels, so six channels use index 3. The range check above keeps
    // the index within their six rows.
    const auto index = static_cast<size_t>(channelCount - 3);
    // The format word also carries the sample encoding and byte order; the mask leaves the
    // container type to compare.
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC) return kFlac[index];
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG) return kOgg[index];
    return {};
}

// The sums are not limited here. With L, R, C, LFE, BL, BR all at 1.0, the left side gets 1 +
// 0.707 + 0.5 + 0.707, about 2.91. The caller provides room for two floats per frame in `stereo`.
void ChannelDownmix::mix(const float* frames, int64_t frameCount, float* stereo) const {
    const size_t channels = m_left.size();
    for (int64_t f = 0; f < frameCount; ++f) {
        const float* in = frames + static_cast<size_t>(f) * channels;
        float left = 0.0f, right = 0.0f;
        for (size_t c = 0; c < channels; ++c) {
            left += in[c] * m_left[c];
            right += in[c] * m_right[c];
        }
        stereo[f * 2] = left;
        stereo[f * 2 + 1] = right;
    }
}

}  // namespace engine
