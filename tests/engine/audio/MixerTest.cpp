/*
 * Posts commands to a mixer, renders stereo frames and checks the samples, the start reports and
 * the counters against values worked out by hand. A posted command takes effect in a later render,
 * so the order of posting and rendering fixes the sample time at which a sound can begin. Constant
 * levels serve as sources in many tests because the expected output is then plain arithmetic on
 * gains and fades. The tests with threads check which thread drops the last reference to a sound
 * and that accepted, dropped and reported plays add up. The soft clipping curve is also tested on
 * its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/audio/SoftClip.h"
#include "tests/engine/audio/ToneFile.h"

namespace engine {
namespace {

std::shared_ptr<const Sound> makeSound(std::vector<float> samples, int channels = 1) {
    return std::make_shared<const Sound>(std::move(samples), channels);
}

// The defaults ask for an immediate, centred play at full gain and original speed. Tests that set
// a later argument pass -1 as `start`, which lies before the clock's first sample, so the sound
// begins in the next render.
MixerCommand play(std::shared_ptr<const Sound> sound,
                  int64_t start = MixerCommand::kAsSoonAsPossible, float gain = 1.0f,
                  float pan = 0.0f, float pitch = 1.0f, bool loop = false) {
    MixerCommand command;
    command.type = MixerCommand::Type::PlayEffect;
    command.sound = std::move(sound);
    command.startSampleTime = start;
    command.gain = gain;
    command.pan = pan;
    command.pitch = pitch;
    command.loop = loop;
    return command;
}

MixerCommand simple(MixerCommand::Type type) {
    MixerCommand command;
    command.type = type;
    return command;
}

// A failed ASSERT leaves just this helper: the test is marked as failed but goes on. The command
// is taken by value so that a caller can move it in and keep no reference to its sound or music.
void post(Mixer& mixer, MixerCommand command) {
    ASSERT_TRUE(mixer.post(command));
}

// Renders `frames` frames in pieces of at most `chunk` and appends them to `out`.
void render(Mixer& mixer, std::vector<float>& out, int frames, int chunk) {
    std::vector<float> buffer(static_cast<std::size_t>(chunk) * 2);
    for (int done = 0; done < frames; done += chunk) {
        // The last piece may be shorter: 300 frames in pieces of 128 are rendered as 128, 128 and
        // 44, and no more than the `count * 2` fresh floats are copied.
        const int count = std::min(chunk, frames - done);
        mixer.render(buffer.data(), count);
        out.insert(out.end(), buffer.begin(), buffer.begin() + count * 2);
    }
}

std::vector<float> render(Mixer& mixer, int frames, int chunk = 128) {
    std::vector<float> out;
    render(mixer, out, frames, chunk);
    return out;
}

// First frame whose left or right sample is not zero, or -1.
int64_t firstSound(const std::vector<float>& frames) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Samples are interleaved, so halving the index gives the frame: index 74 or 75 is frame
        // 37.
        if (frames[i] != 0.0f) return static_cast<int64_t>(i / 2);
    }
    return -1;
}

// Largest change between neighbouring frames of one channel, for frames `from` up to but not
// including `to`. A range of fewer than two frames gives 0. Tests use it to tell a fade from a
// sudden cut.
float largestStep(const std::vector<float>& frames, int channel, std::size_t from, std::size_t to) {
    float step = 0.0f;
    for (std::size_t f = from + 1; f < to; ++f) {
        step = std::max(step, std::fabs(frames[f * 2 + channel] - frames[(f - 1) * 2 + channel]));
    }
    return step;
}

// A busy scenario: immediate, scheduled, pitched, panned and looping voices, a steal, music,
// a music volume ramp and a stop in the middle.
std::vector<float> renderScenario(int chunk) {
    Mixer mixer;
    auto tone = makeSound(tonefile::sine(700, 440.0, 48000, 0.2f, 2), 2);
    auto click = makeSound(tonefile::sine(90, 3000.0, 48000, 0.3f));
    auto hum = makeSound(tonefile::sine(480, 100.0, 48000, 0.005f));
    auto music = std::make_shared<MusicFeed>(8192);
    const std::vector<float> song = tonefile::sine(6000, 220.0, 48000, 0.1f, 2);
    // The whole song is in the ring before the first render and the input is marked as ended, so
    // no decoder is needed and the result can't depend on timing.
    music->ring.write(song.data(), 6000);
    music->inputEnded = true;
    MixerCommand startMusic = simple(MixerCommand::Type::StartMusic);
    startMusic.music = music;
    post(mixer, startMusic);
    post(mixer, play(tone));
    // 37 is not a multiple of 7, 16, 100 or 128, so with those chunks the voice has to start
    // inside a piece.
    post(mixer, play(click, 37, 0.8f, -0.5f, 0.73f));
    post(mixer, play(tone, 1000, 0.5f, 0.9f, 1.5f));
    post(mixer, play(click, 1001, 1.0f, 0.0f, 1.0f, true));
    // With the pool at 64 voices, 70 looping hums force steals while rendering. They start three
    // frames apart, from 1500 to 1707, and are quiet so that their sum stays small.
    for (int i = 0; i < 70; ++i) post(mixer, play(hum, 1500 + i * 3, 1.0f, 0.0f, 1.0f, true));
    MixerCommand volume = simple(MixerCommand::Type::SetMusicVolume);
    volume.volume = 0.3f;
    post(mixer, volume);
    std::vector<float> out;
    render(mixer, out, 3200, chunk);
    // Each half renders exactly 3200 frames whatever the chunk, so these commands meet the same
    // clock value in every run. The play at 3333 then starts 133 frames into the second half.
    post(mixer, simple(MixerCommand::Type::StopAllEffects));
    post(mixer, play(tone, 3333, 1.0f, 0.2f, 0.9f));
    post(mixer, simple(MixerCommand::Type::StopMusic));
    render(mixer, out, 3200, chunk);
    return out;
}

TEST(Mixer, RenderingInPiecesEqualsRenderingInOnePass) {
    const std::vector<float> onePass = renderScenario(3200);
    // Two silent runs would also be equal, so the reference must contain sound.
    ASSERT_NE(firstSound(onePass), -1);
    for (int chunk : {1, 7, 16, 100, 128}) {
        SCOPED_TRACE(chunk);
        // The floats are compared exactly: ramps, fades and pitched reading must carry their state
        // across piece borders without any drift.
        EXPECT_EQ(renderScenario(chunk), onePass);
    }
}

TEST(Mixer, ScheduledPlayStartsOnItsExactSample) {
    const std::vector<float> level = tonefile::constant(50, 0.5f);
    // The starts surround the border between two pieces of 128 frames: 127 is the last frame of
    // the first piece and 128 the first of the second.
    for (int64_t start : {0, 1, 127, 128, 129, 1000}) {
        SCOPED_TRACE(start);
        Mixer mixer;
        post(mixer, play(makeSound(level), start));
        const std::vector<float> out = render(mixer, 1280);
        EXPECT_EQ(firstSound(out), start);
        // Full gain, centre pan and a level below the limiter's knee leave the sample unchanged,
        // so exact equality holds.
        for (int64_t f = start; f < start + 50; ++f) ASSERT_EQ(out[f * 2], 0.5f) << f;
        EXPECT_EQ(out[(start + 50) * 2], 0.0f);
        VoiceStart report;
        ASSERT_TRUE(mixer.popStart(report));
        EXPECT_EQ(report.sampleTime, start);
    }
}

TEST(Mixer, PlaysStartInTheNextBufferAndLatePlaysAtOnce) {
    Mixer mixer;
    render(mixer, 300);  // the clock is at 300
    post(mixer, play(makeSound(tonefile::constant(10, 0.5f))));
    post(mixer, play(makeSound(tonefile::constant(10, 0.25f)), 120));  // already past
    const std::vector<float> out = render(mixer, 128);
    // Both voices sound from the first frame: 0.5 + 0.25 = 0.75, which is just at the knee and
    // still passes unbent.
    EXPECT_EQ(out[0], 0.75f);
    VoiceStart report;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(mixer.popStart(report));
        // The report carries the sample at which the voice really began, so the play asked for at
        // 120 also reports 300.
        EXPECT_EQ(report.sampleTime, 300);
    }
}

TEST(Mixer, SixtyFourVoicesSoundTogether) {
    Mixer mixer;
    auto level = makeSound(tonefile::constant(4800, 0.01f));
    for (int i = 0; i < Mixer::kVoiceCount; ++i)
        post(mixer, play(level, -1, 1.0f, 0.0f, 1.0f, true));
    const std::vector<float> out = render(mixer, 256);
    EXPECT_EQ(mixer.activeVoices(), Mixer::kVoiceCount);
    // 64 voices of 0.01 add up to 0.64, under the knee. The tolerance covers the rounding of 64
    // additions.
    EXPECT_NEAR(out[255 * 2], 0.64f, 1e-5f);
    EXPECT_EQ(mixer.droppedCommands(), 0);
}

TEST(Mixer, FullPoolStealsTheOldestVoiceWithAFade) {
    Mixer mixer;
    // The oldest voice is twice as loud as the others, so its leaving shows in the level.
    post(mixer, play(makeSound(tonefile::constant(4800, 0.02f)), -1, 1.0f, 0.0f, 1.0f, true));
    // Starts the loud voice 16 frames ahead of the others, which makes it the oldest. The clock
    // then stands at 16, and at 272 after the next render.
    render(mixer, 16);
    auto level = makeSound(tonefile::constant(4800, 0.01f));
    for (int i = 1; i < Mixer::kVoiceCount; ++i)
        post(mixer, play(level, -1, 1.0f, 0.0f, 1.0f, true));
    std::vector<float> out = render(mixer, 256);
    // 0.02 from the oldest voice plus 63 times 0.01 gives 0.65.
    ASSERT_NEAR(out.back(), 0.65f, 1e-5f);

    post(mixer, play(makeSound(tonefile::constant(4800, 0.0f)), 300));  // silent newcomer
    out = render(mixer, 512);
    EXPECT_NEAR(out[20 * 2], 0.65f, 1e-5f);  // before the steal at 300, frame 28 here
    EXPECT_NEAR(out.back(), 0.63f, 1e-5f);   // the oldest (0.02) has gone
    EXPECT_EQ(mixer.activeVoices(), Mixer::kVoiceCount);
    // Cut at once, the level would drop by 0.02 in one frame; the fade spreads it out.
    const float allowedStep = 0.02f / Mixer::kFadeFrames * 1.01f;
    EXPECT_LE(largestStep(out, 0, 0, out.size() / 2), allowedStep);
    // The level must also have moved, or the upper bound on the step would prove nothing.
    EXPECT_GT(largestStep(out, 0, 0, out.size() / 2), 0.0f);
}

TEST(Mixer, StopAllFadesEveryVoiceAndCancelsScheduledOnes) {
    Mixer mixer;
    post(mixer, play(makeSound(tonefile::constant(48000, 0.4f)), -1, 1.0f, 0.0f, 1.0f, true));
    post(mixer, play(makeSound(tonefile::constant(100, 0.3f)), 2000));
    render(mixer, 128);
    post(mixer, simple(MixerCommand::Type::StopAllEffects));
    // Runs the clock from 128 to 4224, well past 2000, so a scheduled play that survived the stop
    // would be heard.
    const std::vector<float> out = render(mixer, 4096);
    EXPECT_GT(out[0], 0.0f);
    // Frame `kFadeFrames` is the first one after the fade, and from there on both channels must be
    // silent.
    EXPECT_EQ(out[Mixer::kFadeFrames * 2], 0.0f);
    EXPECT_EQ(firstSound(std::vector<float>(out.begin() + Mixer::kFadeFrames * 2, out.end())), -1);
    EXPECT_LE(largestStep(out, 0, 0, 200), 0.4f / Mixer::kFadeFrames * 1.01f);
    EXPECT_EQ(mixer.activeVoices(), 0);
}

TEST(Mixer, PanSetsTheBalanceOfLeftAndRight) {
    struct Case {
        float pan, left, right;
    };
    // Panning lowers the far side and leaves the near side at full level: at 0.5 the left becomes
    // 0.4 * 0.5 = 0.2 while the right stays 0.4. The value 7 is clamped to 1.
    for (const Case& c :
         {Case{-1.0f, 0.4f, 0.0f}, Case{0.0f, 0.4f, 0.4f}, Case{1.0f, 0.0f, 0.4f},
          Case{0.5f, 0.2f, 0.4f}, Case{-0.25f, 0.4f, 0.3f}, Case{7.0f, 0.0f, 0.4f}}) {
        SCOPED_TRACE(c.pan);
        Mixer mixer;
        post(mixer, play(makeSound(tonefile::constant(64, 0.4f)), -1, 1.0f, c.pan));
        const std::vector<float> out = render(mixer, 128);
        EXPECT_FLOAT_EQ(out[10], c.left);
        EXPECT_FLOAT_EQ(out[11], c.right);
    }
}

TEST(Mixer, PitchChangesHowLongASoundPlays) {
    for (float pitch : {0.5f, 1.0f, 1.5f, 2.0f}) {
        SCOPED_TRACE(pitch);
        Mixer mixer;
        post(mixer, play(makeSound(tonefile::constant(1200, 0.5f)), -1, 1.0f, 0.0f, pitch));
        // The slowest case lasts 1200 / 0.5 = 2400 frames, so 4096 frames hold each sound whole.
        const std::vector<float> out = render(mixer, 4096);
        int sounding = 0;
        for (std::size_t f = 0; f < out.size() / 2; ++f) sounding += out[f * 2] != 0.0f;
        EXPECT_NEAR(sounding, 1200 / pitch, 1.0);
    }
}

TEST(Mixer, LoopingVoiceRepeatsUntilStopped) {
    Mixer mixer;
    std::vector<float> ramp(100);
    // Each value is different and none is zero, so a sample tells which source frame it came from.
    // Frame 100 must be `ramp[0]` again, and frame 555 `ramp[55]`.
    for (int i = 0; i < 100; ++i) ramp[i] = 0.001f * (i + 1);
    post(mixer, play(makeSound(ramp), -1, 1.0f, 0.0f, 1.0f, true));
    const std::vector<float> out = render(mixer, 1000);
    for (int f : {0, 99, 100, 101, 555, 999}) EXPECT_EQ(out[f * 2], ramp[f % 100]) << f;
}

TEST(SoftClip, LeavesQuietSamplesAloneAndBendsLoudOnesBelowFullScale) {
    for (float x : {0.0f, 0.1f, -0.5f, 0.75f, -0.75f}) EXPECT_EQ(softClip(x), x);
    float previous = softClip(0.75f);
    // Steps of five percent up to 50 check that the curve keeps rising, stays below 1 and mirrors
    // for negative input.
    for (float x = 0.76f; x < 50.0f; x *= 1.05f) {
        const float y = softClip(x);
        EXPECT_GT(y, previous) << x;
        EXPECT_LT(y, 1.0f) << x;
        EXPECT_EQ(softClip(-x), -y);
        previous = y;
    }
    // Continuous at the knee: no jump in level or slope.
    EXPECT_NEAR(softClip(0.7501f) - softClip(0.75f), 0.0001f, 1e-6f);
    // Infinity lands on full scale itself, and NaN becomes silence instead of reaching the output.
    EXPECT_EQ(softClip(INFINITY), 1.0f);
    EXPECT_EQ(softClip(-INFINITY), -1.0f);
    EXPECT_EQ(softClip(NAN), 0.0f);
}

TEST(Mixer, ManyLoudVoicesStayBelowFullScaleWithoutWrapping) {
    Mixer mixer;
    auto loud = makeSound(tonefile::sine(4800, 50.0, 48000, 1.0f));
    for (int i = 0; i < 20; ++i) post(mixer, play(loud));
    const std::vector<float> out = render(mixer, 4800);
    const std::vector<float> source = tonefile::sine(4800, 50.0, 48000, 1.0f);
    for (std::size_t f = 0; f < 4800; ++f) {
        ASSERT_LT(std::fabs(out[f * 2]), 1.0f);
        // Twenty sines in phase reach about 20 before clipping. A wrapped sample would show the
        // wrong sign; frames near a zero crossing are skipped because rounding could decide the
        // sign there.
        if (std::fabs(source[f]) > 0.1f) {
            ASSERT_EQ(std::signbit(out[f * 2]), std::signbit(source[f]));
        }
    }
}

TEST(Mixer, ReferencesAreReleasedOnTheControllingThreadNeverWhileRendering) {
    Mixer mixer;
    std::atomic<int> released{0};
    std::thread::id releasedOn;
    const auto deleter = [&](const Sound* sound) {
        releasedOn = std::this_thread::get_id();
        ++released;
        delete sound;
    };
    std::shared_ptr<const Sound> sound(new Sound(tonefile::constant(64, 0.1f), 1), deleter);
    post(mixer, play(std::move(sound)));
    auto feed = std::make_shared<MusicFeed>(1024);
    MixerCommand music = simple(MixerCommand::Type::StartMusic);
    music.music = feed;
    post(mixer, std::move(music));
    std::weak_ptr<MusicFeed> feedAlive = feed;
    // The test now holds no strong reference to the feed, so `feedAlive` expires when the mixer's
    // side lets go of the last one.
    feed.reset();

    std::thread audio([&] { render(mixer, 512); });
    audio.join();
    EXPECT_EQ(released, 0);  // the sound has ended; its last reference waits to come back

    MixerCommand replace = simple(MixerCommand::Type::StartMusic);
    replace.music = std::make_shared<MusicFeed>(1024);
    post(mixer, std::move(replace));  // posting collects what came back
    EXPECT_EQ(released, 1);
    EXPECT_EQ(releasedOn, std::this_thread::get_id());

    std::thread again([&] { render(mixer, 128); });  // hands the replaced feed back
    again.join();
    // The render has given up the feed, yet it lives until this thread collects it.
    EXPECT_FALSE(feedAlive.expired());
    mixer.collectRetired();
    EXPECT_TRUE(feedAlive.expired());
}

TEST(Mixer, FullQueueDropsAndCountsWithoutBlocking) {
    Mixer mixer;  // nothing renders, so the queue fills
    auto click = makeSound(tonefile::constant(16, 0.1f));
    int accepted = 0;
    for (int i = 0; i < 10000; ++i) {
        MixerCommand command = play(click);
        accepted += mixer.post(command);
    }
    EXPECT_EQ(accepted, Mixer::kCommandCapacity);
    EXPECT_EQ(mixer.droppedCommands(), 10000 - Mixer::kCommandCapacity);
    render(mixer, 128);
    // A single render takes everything that was queued, and each accepted play counts as a started
    // voice.
    EXPECT_EQ(mixer.startedVoices(), Mixer::kCommandCapacity);
}

TEST(Mixer, BurstOfTenThousandPlaysFromAnotherThreadIsAllAccountedFor) {
    Mixer mixer;
    auto click = makeSound(tonefile::constant(16, 0.1f));
    std::atomic<bool> producing{true};
    int accepted = 0;
    int reports = 0;
    std::thread producer([&] {
        VoiceStart start;
        for (int i = 0; i < 10000; ++i) {
            MixerCommand command = play(click);
            // Reports are taken while posting, so that they don't pile up during the burst.
            // `accepted` and `reports` are plain ints because the main thread touches them only
            // before this thread starts and after it is joined.
            accepted += mixer.post(command);
            while (mixer.popStart(start)) ++reports;
        }
        producing = false;
    });
    std::thread audio([&] {
        std::vector<float> buffer(256);
        while (producing) mixer.render(buffer.data(), 128);
    });
    // Both joins come before the final render, since until then the audio thread may still be
    // rendering. It can stop with commands left in the queue.
    producer.join();
    audio.join();
    render(mixer, 128);  // whatever was still queued
    VoiceStart start;
    while (mixer.popStart(start)) ++reports;
    EXPECT_GT(accepted, 0);
    // A post is either accepted or counted as dropped, so the two must sum to the number of
    // attempts.
    EXPECT_EQ(accepted + mixer.droppedCommands(), 10000);
    EXPECT_EQ(mixer.startedVoices(), accepted);
    EXPECT_EQ(reports, accepted);
}

TEST(Mixer, APlayTheAudioThreadStartsSoundsOnItsSampleAndItsSoundGoesBackToTheMainThread) {
    Mixer mixer;
    render(mixer, 256);  // the clock is at 256
    auto level = makeSound(tonefile::constant(20, 0.5f));
    // Offsets 0 and 127 are the first and last frames of a 128-frame render. The last case asks
    // for a sample 156 frames in the past: it is heard at once and counted as late.
    const struct {
        int64_t offset;  // from the first sample of the next render
        int64_t heard;   // where its first frame is mixed, from there
        bool late;
    } cases[] = {{0, 0, false}, {77, 77, false}, {127, 127, false}, {-156, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        // The mixer is shared by the cases and its late count keeps growing, so each case compares
        // the difference.
        const int64_t late = mixer.lateStarts();
        const int64_t first = mixer.sampleClock();
        // As the callback does: between two renders, then the render that holds the sample.
        ASSERT_TRUE(mixer.playFromAudioThread(play(level, first + c.offset)));
        EXPECT_EQ(level.use_count(), 2);  // the mixer's copy
        const std::vector<float> out = render(mixer, 128);
        EXPECT_EQ(firstSound(out), c.heard);
        EXPECT_EQ(mixer.lateStarts() - late, c.late ? 1 : 0);
        VoiceStart report;
        ASSERT_TRUE(mixer.popStart(report));
        EXPECT_EQ(report.sampleTime, first + c.heard);
        // Started at 127, the 20-frame sound has 19 frames left for this second render.
        render(mixer, 128);               // the voice ends
        EXPECT_EQ(level.use_count(), 2);  // handed back, not released on the audio thread
        mixer.collectRetired();
        EXPECT_EQ(level.use_count(), 1);
    }
    // Nothing but a play with a sound is taken.
    EXPECT_FALSE(mixer.playFromAudioThread(simple(MixerCommand::Type::StopAllEffects)));
    EXPECT_FALSE(mixer.playFromAudioThread(play(nullptr, 400)));
}

}  // namespace
}  // namespace engine
