// A value published by the main thread while the audio thread reads: every read sees one whole
// value, none is freed while a callback may hold it, and all are freed in the end.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "engine/audio/PublishedSnapshot.h"

namespace engine {
namespace {

std::atomic<int> g_alive{0};

// Holds a number twice; a value read half-made, or after it was freed, breaks the pair.
struct Pair {
    explicit Pair(int n) : first(n), second(-n) { ++g_alive; }
    ~Pair() {
        first = 1;
        second = 1;
        --g_alive;
    }
    int first;
    int second;
};

TEST(PublishedSnapshot, CallbacksReadWholeValuesWhileTheMainThreadSwapsAndFreesThem) {
    constexpr int kValues = 20000;
    {
        PublishedSnapshot<Pair> snapshot;
        std::atomic<bool> stop{false};
        std::atomic<long> broken{0}, reads{0};
        std::atomic<int> newest{0};
        std::thread audio([&] {
            int last = 0;
            while (!stop.load()) {
                PublishedSnapshot<Pair>::Reading reading(snapshot);
                const Pair* value = reading.get();
                if (!value) continue;
                // Read twice over the callback's length: it must not change or go.
                for (int again = 0; again < 2; ++again) {
                    if (value->first != -value->second || value->first < last) ++broken;
                }
                last = value->first;
                newest = last;
                ++reads;
            }
        });
        for (int n = 1; n <= kValues; ++n) {
            snapshot.publish(std::make_unique<const Pair>(n));
            // The values waiting to be freed stay few: callbacks end and let them go.
            if (n % 1000 == 0) {
                while (newest.load() < n - 1000) std::this_thread::yield();
                snapshot.collect();
                EXPECT_LE(snapshot.retiredCount(), 1000u);
            }
        }
        stop = true;
        audio.join();
        snapshot.collect();
        EXPECT_EQ(snapshot.retiredCount(), 0u);
        EXPECT_EQ(g_alive.load(), 1);  // only the current one
        EXPECT_EQ(snapshot.current()->first, kValues);
        EXPECT_EQ(broken.load(), 0);
        EXPECT_GT(reads.load(), 0);
        // A null one withdraws the value; the last is freed with the snapshot.
        snapshot.publish(nullptr);
        EXPECT_EQ(snapshot.current(), nullptr);
        EXPECT_EQ(g_alive.load(), 0);
        snapshot.publish(std::make_unique<const Pair>(7));
    }
    EXPECT_EQ(g_alive.load(), 0);
}

}  // namespace
}  // namespace engine
