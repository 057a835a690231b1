// Any file as a recording: read as the replay reads it, it gives a schedule (or an empty one)
// whose hits are pads, in order, within its length, at finite volumes, and whose waits are never
// negative or not a number; the length the library shows is finite and never negative either.

#include <cmath>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/base/Dictionary.h"
#include "engine/io/PlistReader.h"
#include "record/RecordFile.h"
#include "record/RecordSchedule.h"

namespace {

constexpr int kPads = 10;
constexpr int kSampleRate = 48000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using fuzzsupport::check;
    engine::Dictionary root;
    engine::PlistReader::parse(std::string_view(reinterpret_cast<const char*>(data), size), root);

    const RecordContent content = RecordContent::fromDictionary(root);
    check(content.entries().size() == content.values().size(), "entries and values differ");
    if (const auto& song = content.song()) {
        check(std::isfinite(song->beginTimeSeconds) && std::isfinite(song->volume),
              "a song position or volume that is not a number");
    }

    const ReplaySchedule schedule(content.entries(), kPads, kSampleRate);
    const int64_t length = schedule.lengthSamples();
    check(length >= 0, "a negative length");
    check(length <= std::llround(ReplaySchedule::kMaxSeconds * kSampleRate),
          "a length past the cap");
    check(schedule.hits().size() < content.entries().size() || content.entries().empty(),
          "more hits than entries before the end");
    int64_t previous = 0;
    for (const ScheduledHit& hit : schedule.hits()) {
        check(hit.drumTag >= 0 && hit.drumTag < kPads, "a hit on no pad");
        check(hit.offsetSamples >= previous, "a negative wait between hits");
        check(hit.offsetSamples <= length, "a hit after the end");
        check(std::isfinite(hit.volume), "a volume that is not a number");
        previous = hit.offsetSamples;
    }

    // The cursor hands every hit out once, in order, and the waits it implies are not negative.
    ReplayCursor cursor(schedule, 1000);
    size_t handed = 0;
    int64_t last = cursor.startSample();
    const int64_t step = std::max<int64_t>(1, length / 8 + 1);
    for (int64_t until = cursor.startSample(); handed < schedule.hits().size(); until += step) {
        for (const ScheduledHit* hit : cursor.takeToSchedule(until)) {
            check(cursor.sampleOf(*hit) >= last, "the cursor went back in time");
            last = cursor.sampleOf(*hit);
            ++handed;
        }
        if (until > cursor.endSample() + step) break;
    }
    check(handed == schedule.hits().size(), "the cursor lost hits");
    check(cursor.takeStarted(cursor.endSample()).size() == schedule.hits().size(),
          "not every hit started by the end");
    check(cursor.finishedAt(cursor.endSample()), "not finished at the end");

    const double seconds = recordLengthSeconds(root);
    check(std::isfinite(seconds) && seconds >= 0, "a length that is negative or not a number");
    return 0;
}
