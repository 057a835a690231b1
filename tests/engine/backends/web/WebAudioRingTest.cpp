#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "engine/runtime/backends/web/WebAudioRing.h"

namespace {

using engine::WebAudioRing;

// Frame n carries n on the left and -n on the right, so order and channels both show.
uint32_t writeSequence(WebAudioRing& ring, uint32_t frameCount, float& next,
                       std::vector<uint32_t>* runs = nullptr) {
    return ring.write(frameCount, [&](float* frames, uint32_t count) {
        if (runs) runs->push_back(count);
        for (uint32_t i = 0; i < count; ++i) {
            frames[2 * i] = next;
            frames[2 * i + 1] = -next;
            next += 1.0f;
        }
    });
}

TEST(WebAudioRing, CapacityIsAPowerOfTwo) {
    EXPECT_EQ(WebAudioRing(1).capacityFrames(), 1u);
    EXPECT_EQ(WebAudioRing(640).capacityFrames(), 1024u);
    EXPECT_EQ(WebAudioRing(1024).capacityFrames(), 1024u);
    EXPECT_EQ(WebAudioRing(1u << 20).capacityFrames(), WebAudioRing::kMaxCapacityFrames);
}

// Chunks that do not divide the capacity cross the end of the storage, and counts that start
// near 2^32 cross the wrap of the counters: the frames come out in order either way.
TEST(WebAudioRing, FramesComeOutInOrderAcrossBothWraps) {
    const uint32_t starts[] = {0u, 5u, 0xFFFFFFF0u};
    for (const uint32_t start : starts) {
        SCOPED_TRACE(start);
        WebAudioRing ring(8);
        ring.header()->writtenFrames = start;
        ring.header()->readFrames = start;
        float next = 1.0f;
        float expected = 1.0f;
        bool splitSeen = false;
        for (int round = 0; round < 20; ++round) {
            std::vector<uint32_t> runs;
            ASSERT_EQ(writeSequence(ring, 5, next, &runs), 5u);
            splitSeen = splitSeen || runs.size() == 2;
            ASSERT_EQ(ring.queuedFrames(), 5u);
            float out[10];
            ASSERT_EQ(ring.read(out, 5), 5u);
            for (int i = 0; i < 5; ++i) {
                ASSERT_EQ(out[2 * i], expected);
                ASSERT_EQ(out[2 * i + 1], -expected);
                expected += 1.0f;
            }
        }
        EXPECT_TRUE(splitSeen) << "no write crossed the end of the storage";
        EXPECT_EQ(ring.readFrames(), start + 100u);
        EXPECT_EQ(ring.shortReads(), 0u);
    }
}

TEST(WebAudioRing, AFullRingTakesOnlyWhatFits) {
    WebAudioRing ring(8);
    float next = 1.0f;
    EXPECT_EQ(writeSequence(ring, 6, next), 6u);
    EXPECT_EQ(writeSequence(ring, 6, next), 2u);
    EXPECT_EQ(writeSequence(ring, 1, next), 0u);
    EXPECT_EQ(ring.queuedFrames(), 8u);
    float out[16];
    ASSERT_EQ(ring.read(out, 8), 8u);
    EXPECT_EQ(out[14], 8.0f) << "the frames that did not fit were not written";
}

// A read that finds too few frames plays what there is, then silence, and counts the read and
// the silent frames; the frames written later are not lost.
TEST(WebAudioRing, ShortReadsAreCountedAndFilledWithSilence) {
    WebAudioRing ring(16);
    float next = 1.0f;
    writeSequence(ring, 3, next);
    float out[8 * 2];
    std::fill(std::begin(out), std::end(out), 99.0f);
    EXPECT_EQ(ring.read(out, 8), 3u);
    EXPECT_EQ(out[4], 3.0f);
    for (int i = 6; i < 16; ++i) EXPECT_EQ(out[i], 0.0f) << i;
    EXPECT_EQ(ring.shortReads(), 1u);
    EXPECT_EQ(ring.missingFrames(), 5u);

    EXPECT_EQ(ring.read(out, 4), 0u);
    EXPECT_EQ(ring.shortReads(), 2u);
    EXPECT_EQ(ring.missingFrames(), 9u);

    writeSequence(ring, 4, next);
    EXPECT_EQ(ring.read(out, 4), 4u);
    EXPECT_EQ(out[0], 4.0f);
    EXPECT_EQ(ring.shortReads(), 2u) << "a full read is not short";
}

// The writer keeps the ring topped up while the reader takes quanta: every frame arrives once
// and in order, and the silence in between is exactly what the short reads counted.
TEST(WebAudioRing, AWriterAndAReaderOnTheirOwnThreads) {
    constexpr uint32_t kFrames = 200000;
    constexpr uint32_t kQuantum = 128;
    WebAudioRing ring(512);
    std::thread writer([&] {
        float next = 1.0f;
        uint32_t written = 0;
        uint32_t chunk = 1;
        while (written < kFrames) {
            written += writeSequence(ring, std::min(chunk, kFrames - written), next);
            chunk = chunk % 300 + 37;
            if (ring.queuedFrames() > 256) std::this_thread::yield();
        }
    });
    std::vector<float> out(kQuantum * 2);
    float expected = 1.0f;
    uint32_t silent = 0;
    while (expected <= static_cast<float>(kFrames)) {
        const uint32_t got = ring.read(out.data(), kQuantum);
        for (uint32_t i = 0; i < kQuantum; ++i) {
            if (i >= got) {
                ASSERT_EQ(out[2 * i], 0.0f);
                ++silent;
                continue;
            }
            ASSERT_EQ(out[2 * i], expected);
            ASSERT_EQ(out[2 * i + 1], -expected);
            expected += 1.0f;
        }
    }
    writer.join();
    EXPECT_EQ(ring.missingFrames(), silent);
    EXPECT_EQ(ring.readFrames(), kFrames);
}

}  // namespace
