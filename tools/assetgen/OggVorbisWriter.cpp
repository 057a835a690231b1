/*
 * Encodes an interleaved float clip into a complete Ogg Vorbis stream held in memory. Samples go
 * in blocks through the Vorbis analysis, the resulting packets go into the Ogg stream, and
 * finished pages are appended to the result. The three header packets have to come before any
 * audio. An empty result means that the encoder refused the clip's format or quality.
 */
#include "OggVorbisWriter.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace assetgen {

namespace {
void appendPage(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}
}  // namespace

std::vector<uint8_t> encodeOggVorbis(const AudioClip& clip, float quality, int serial) {
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, clip.channels, clip.sampleRate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    if (!clip.title.empty()) vorbis_comment_add_tag(&comment, "TITLE", clip.title.c_str());
    vorbis_comment_add_tag(&comment, "ARTIST", "drumkit");

    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // The audio starts on a fresh page, as the format requires.
    while (ogg_stream_flush(&stream, &page) != 0) appendPage(out, page);

    // One frame holds one sample per channel, so 2048 stereo samples are 1024 frames; channels
    // must not be zero.
    const long frames = static_cast<long>(clip.samples.size() / clip.channels);
    const long chunk = 1024;
    bool ended = false;
    long done = 0;
    // A clip of 2500 frames is fed as 1024, 1024 and 452, then a count of 0 marks the end. An
    // empty clip goes straight to that mark.
    while (!ended) {
        const long count = std::min(chunk, frames - done);
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (long i = 0; i < count; ++i) {
                for (int c = 0; c < clip.channels; ++c) {
                    // Splits the interleaved samples by channel: in stereo, done = 1024, i = 2, c
                    // = 1 reads sample 2053.
                    buffer[c][i] = clip.samples[(done + i) * clip.channels + c];
                }
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            done += count;
        } else {
            vorbis_analysis_wrote(&dsp, 0);  // end of stream
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                // Only pages that are ready come out here; the last one carries the end-of-stream
                // flag, which ends the outer loop.
                while (!ended && ogg_stream_pageout(&stream, &page) != 0) {
                    appendPage(out, page);
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
    }

    // Torn down in reverse order of setup, as the block uses dsp and dsp uses info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

}  // namespace assetgen
