// A recording written by another tool replays as it was written: Python's plistlib writes
// numbers as <integer> and <real>, and reals below 1e-4 with an exponent ("1e-05").

#include <gtest/gtest.h>

#include <vector>

#include "tests/app/recording/RecordJourney.h"
#include "tests/support/Plistlib.h"

namespace {

namespace plistlib = testsupport::plistlib;

class RecordingFromPlistlib : public RecordJourney {};

TEST_F(RecordingFromPlistlib, ReplaysEveryGapAsWritten) {
    if (!plistlib::available()) GTEST_SKIP() << "python3 with plistlib is not installed";
    plistlib::dump(dataPath("peer.plist"), R"({
        "1": {"drumTag": 3, "time": 0.5, "volume": 1.0},
        "2": {"drumTag": 4, "time": 1e-05, "volume": 1.0},
        "3": {"drumTag": 5, "time": 0.25, "volume": 1.0},
        "4": {"drumTag": 6, "time": 2.5e-05, "volume": 1.0},
        "5": {"time": 0.5},
    })");
    tapNode(barItem(200));
    app->advance(0.5);
    ASSERT_NE(panel(), nullptr);
    takePlayed();
    tapNode(rowButton(0, 0));
    app->advance(2.0);
    EXPECT_FALSE(layer->getIsPlayingRecord());

    const std::vector<Played> played = takePlayed();
    ASSERT_EQ(played.size(), 4u);
    // Sums of the gaps, 0.5, 0.50001, 0.75001 and 0.750035 s, on the 48 kHz clock.
    const int64_t expected[] = {0, 0, 12000, 12002};
    for (size_t i = 0; i < played.size(); ++i) {
        EXPECT_EQ(played[i].pad, static_cast<int>(3 + i)) << i;
        EXPECT_EQ(played[i].sample - played[0].sample, expected[i]) << i;
    }
}

}  // namespace
