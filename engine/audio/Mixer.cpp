/*
 * Mixes effect voices and streamed music into interleaved stereo, starting each sound on its exact
 * sample. Commands arrive through post(); render() drains them, keeps future starts in a schedule
 * sorted by time, and mixes the buffer in segments that end where a start is due. Sounds and music
 * are shared references: the rendering side passes finished ones back through m_retired, and
 * collectRetired() lets them go on the caller's side. m_inFlight counts the references handed over
 * and not yet collected, and m_clock, the number of frames rendered, is the time that starts are
 * measured against.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/SoftClip.h"

namespace engine {

namespace {
constexpr float kMusicGainStep = 1.0f / 1024.0f;  // per frame: a full volume swing in ~21 ms

// A command with neither, such as a volume change, takes up no room in the retire queue.
int referenceCount(const MixerCommand& command) {
    return (command.sound ? 1 : 0) + (command.music ? 1 : 0);
}
}  // namespace

Mixer::Mixer(int sampleRate) : m_sampleRate(sampleRate) {}

Mixer::~Mixer() {
    reset();
}

// Adds first and takes the claim back if the total is too high, so two threads asking at the same
// time cannot both get the last place.
bool Mixer::reserveReferences(int count) {
    // Every reference the audio side holds must fit into the retire queue, so handing one back
    // can never fail there.
    if (m_inFlight.fetch_add(count, std::memory_order_acq_rel) + count <= kRetireCapacity) {
        return true;
    }
    m_inFlight.fetch_sub(count, std::memory_order_acq_rel);
    return false;
}

bool Mixer::post(MixerCommand& command) {
    // Collecting first frees places that this command may need.
    collectRetired();
    const int references = referenceCount(command);
    // The claim comes before the push, because the rendering side may take the command and retire
    // its references as soon as it is queued.
    if (!reserveReferences(references)) {
        m_dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    if (!m_commands.tryPush(command)) {
        // The command never reached the rendering side, so its claim is undone.
        m_inFlight.fetch_sub(references, std::memory_order_acq_rel);
        m_dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    return true;
}

// Starts an effect without the command queue, working directly on the schedule and the voices that
// render() uses, so it must not run at the same time as render(). The copy of the command adds one
// reference, which is why a place is claimed for it.
bool Mixer::playFromAudioThread(const MixerCommand& command) {
    if (command.type != MixerCommand::Type::PlayEffect || !command.sound) return false;
    // Checking for a full schedule here means schedule() below cannot drop the sound.
    if (m_scheduleCount == kScheduleCapacity || !reserveReferences(1)) {
        m_dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    MixerCommand play = command;  // copies the reference: a count, no allocation
    const int64_t now = m_clock.load(std::memory_order_relaxed);
    // A start at exactly `now` is scheduled too: render() then begins with an empty segment and
    // starts it on the first frame of its buffer.
    if (play.startSampleTime >= now) {
        schedule(play);
    } else {
        // A missed start still plays from the sound's beginning, only at `now`, and is counted as
        // late.
        if (play.startSampleTime != MixerCommand::kAsSoonAsPossible) {
            m_late.fetch_add(1, std::memory_order_relaxed);
        }
        startScheduled(play, now);
    }
    retire(play.sound);
    return true;
}

void Mixer::collectRetired() {
    std::shared_ptr<const void> reference;
    int64_t collected = 0;
    while (m_retired.tryPop(reference)) {
        reference.reset();
        ++collected;
    }
    // Subtracted only after the references have left the queue, so the count may be briefly too
    // high but not too low for the room that is left.
    if (collected) m_inFlight.fetch_sub(collected, std::memory_order_acq_rel);
}

bool Mixer::popStart(VoiceStart& start) {
    return m_starts.tryPop(start);
}

// Needs every other user of the mixer to be at rest: it drops references directly instead of
// retiring them and sets m_inFlight to zero without counting. The totals of dropped, late and
// started sounds are kept.
void Mixer::reset() {
    MixerCommand command;
    while (m_commands.tryPop(command)) command = MixerCommand();
    for (Voice& voice : m_voices) voice = Voice();
    for (int i = 0; i < m_scheduleCount; ++i) m_schedule[i] = MixerCommand();
    m_scheduleCount = 0;
    m_music.reset();
    m_outgoing.reset();
    m_outgoingFadeRemaining = 0;
    m_musicFadeRemaining = 0;
    m_musicStopping = false;
    m_musicGain = m_musicTarget = 1.0f;
    std::shared_ptr<const void> reference;
    while (m_retired.tryPop(reference)) reference.reset();
    VoiceStart start;
    while (m_starts.tryPop(start)) {
    }
    m_inFlight.store(0);
    m_clock.store(0);
    m_activeCount.store(0);
}

template <typename T>
void Mixer::retire(std::shared_ptr<T>& reference) {
    // An empty reference is ignored, so callers can retire whatever a command still holds after
    // its contents may have been moved out.
    if (!reference) return;
    std::shared_ptr<const void> handed = std::move(reference);
    // Cannot fail: post() keeps the references on this side within the queue's capacity.
    m_retired.tryPush(handed);
}

// Commands are taken once, before any mixing, so one posted while a buffer is being mixed waits
// for the next. The buffer is cleared first because voices and music add to it, and the soft clip
// runs last, over the finished sum.
void Mixer::render(float* out, int frameCount) {
    if (frameCount <= 0) return;
    std::fill(out, out + static_cast<std::size_t>(frameCount) * 2, 0.0f);
    const int64_t now = m_clock.load(std::memory_order_relaxed);
    processCommands(now);

    // Mix up to each scheduled start, start what is due there, go on.
    int done = 0;
    while (true) {
        int segmentEnd = frameCount;
        // With now at 1000, 256 frames and the first start at 1100, the first segment is 100
        // frames long; the sound starts there and the remaining 156 frames include it. A start at
        // 1256 belongs to the next buffer.
        if (m_scheduleCount > 0 && m_schedule[0].startSampleTime < now + frameCount) {
            segmentEnd =
                static_cast<int>(std::max<int64_t>(done, m_schedule[0].startSampleTime - now));
        }
        mixVoices(out + done * 2, segmentEnd - done);
        mixMusic(out + done * 2, segmentEnd - done);
        done = segmentEnd;
        if (done >= frameCount) break;
        // Only a start can end a segment early, so at least one entry is due here. Each pass
        // therefore shortens the schedule and the loop comes to an end.
        int due = 0;
        while (due < m_scheduleCount && m_schedule[due].startSampleTime <= now + done) {
            startScheduled(m_schedule[due], now + done);
            ++due;
        }
        // The started entries have given up their references, so the waiting ones can simply move
        // over them.
        std::move(m_schedule.begin() + due, m_schedule.begin() + m_scheduleCount,
                  m_schedule.begin());
        m_scheduleCount -= due;
    }
    for (int i = 0; i < frameCount * 2; ++i) out[i] = softClip(out[i]);

    int sounding = 0;
    // Voices that are fading out are left out of the published count.
    for (const Voice& voice : m_voices) sounding += voice.active && voice.fadeRemaining == 0;
    m_activeCount.store(sounding, std::memory_order_relaxed);
    // Stored after the mixing, so the clock moves by whole buffers and everything within one
    // buffer is measured from the same `now`.
    m_clock.store(now + frameCount, std::memory_order_release);
}

void Mixer::processCommands(int64_t now) {
    MixerCommand command;
    while (m_commands.tryPop(command)) {
        switch (command.type) {
            case MixerCommand::Type::StartMusic:
                // A newer start replaces one that is still waiting.
                dropScheduled([](const MixerCommand& waiting) {
                    return waiting.type == MixerCommand::Type::StartMusic;
                });
                [[fallthrough]];
            case MixerCommand::Type::PlayEffect:
                if (command.startSampleTime > now) {
                    schedule(command);
                } else {
                    if (command.startSampleTime != MixerCommand::kAsSoonAsPossible) {
                        m_late.fetch_add(1, std::memory_order_relaxed);
                    }
                    startScheduled(command, now);
                }
                break;
            case MixerCommand::Type::StopAllEffects:
                stopAllEffects();
                break;
            case MixerCommand::Type::StopMusic:
                dropScheduled([](const MixerCommand& waiting) {
                    return waiting.type == MixerCommand::Type::StartMusic;
                });
                // A second stop during the fade changes nothing; restarting the fade would make
                // the music louder again.
                if (m_music && !m_musicStopping) {
                    m_musicStopping = true;
                    m_musicFadeRemaining = kMusicFadeFrames;
                }
                break;
            case MixerCommand::Type::CancelGroup:
                cancelGroup(command.group, command.fromSample);
                break;
            case MixerCommand::Type::SetMusicVolume:
                m_musicTarget = command.volume;
                // With no music playing there is nothing to ramp, so the gain takes the new volume
                // at once.
                if (!m_music) m_musicGain = m_musicTarget;
                break;
            case MixerCommand::Type::None:
                break;
        }
        // Whatever the command still holds goes back rather than being released here.
        retire(command.sound);
        retire(command.music);
    }
}

// Inserts from the back, keeping the schedule sorted by start time. Only strictly later entries
// move, so equal times keep their order of arrival: a new 200 among 100, 200 and 300 lands between
// 200 and 300. On success the command's references move into the schedule.
void Mixer::schedule(MixerCommand& command) {
    if (m_scheduleCount == kScheduleCapacity) {
        m_dropped.fetch_add(1, std::memory_order_relaxed);
        return;  // the caller retires the sound
    }
    int at = m_scheduleCount;
    while (at > 0 && m_schedule[at - 1].startSampleTime > command.startSampleTime) {
        m_schedule[at] = std::move(m_schedule[at - 1]);
        --at;
    }
    m_schedule[at] = std::move(command);
    ++m_scheduleCount;
}

template <typename Match>
void Mixer::dropScheduled(Match match) {
    // Closes the gaps in place and keeps the order, so the schedule stays sorted. References are
    // retired before an entry is cleared, since clearing it first could free a sound during
    // rendering.
    int kept = 0;
    for (int i = 0; i < m_scheduleCount; ++i) {
        if (match(m_schedule[i])) {
            retire(m_schedule[i].sound);
            retire(m_schedule[i].music);
            m_schedule[i] = MixerCommand();
        } else {
            if (kept != i) m_schedule[kept] = std::move(m_schedule[i]);
            ++kept;
        }
    }
    m_scheduleCount = kept;
}

void Mixer::startScheduled(MixerCommand& command, int64_t sampleTime) {
    if (command.type == MixerCommand::Type::StartMusic) {
        startMusic(command, sampleTime);
    } else {
        startVoice(command, sampleTime);
    }
}

void Mixer::startMusic(MixerCommand& command, int64_t sampleTime) {
    // What plays now fades out under the new start instead of being cut; a third start within
    // that fade cuts the oldest.
    retire(m_outgoing);
    if (m_music) {
        m_outgoing = std::move(m_music);
        // Music that was already stopping continues its fade from where it is, so its level does
        // not jump back up. This has to be read before m_musicStopping is cleared below.
        m_outgoingFadeRemaining = m_musicStopping ? m_musicFadeRemaining : kMusicFadeFrames;
    }
    m_music = std::move(command.music);
    m_music->startSample.store(sampleTime, std::memory_order_release);
    m_musicFadeRemaining = 0;
    m_musicStopping = false;
    m_musicGain = m_musicTarget;
}

// Finds a slot for a new voice in one pass over the pool. An active voice with fadeRemaining at 0
// counts as sounding; the others are on their way out and do not count towards kVoiceCount. The
// slot returned is inactive and holds no sound.
Mixer::Voice& Mixer::claimSlot() {
    Voice* free = nullptr;
    Voice* oldest = nullptr;
    Voice* mostFaded = nullptr;
    int sounding = 0;
    for (Voice& voice : m_voices) {
        if (!voice.active) {
            if (!free) free = &voice;
        } else if (voice.fadeRemaining == 0) {
            ++sounding;
            if (!oldest || voice.order < oldest->order) oldest = &voice;
        } else if (!mostFaded || voice.fadeRemaining < mostFaded->fadeRemaining) {
            mostFaded = &voice;
        }
    }
    // A full pool steals the oldest voice: it fades out in a spare slot while the new one starts.
    if (sounding >= kVoiceCount && oldest) fadeOut(*oldest, kFadeFrames);
    if (free) return *free;
    // Every spare slot is fading too: cut the one that is nearest to silence.
    if (!mostFaded) mostFaded = oldest;
    finishVoice(*mostFaded);
    return *mostFaded;
}

void Mixer::startVoice(MixerCommand& command, int64_t sampleTime) {
    // Choking comes before the slot is claimed: the choked voices no longer count as sounding,
    // which may spare another voice from being stolen, and the new voice cannot choke itself.
    if (command.chokes) choke(command.chokeGroup);
    Voice& voice = claimSlot();
    const float pan = std::clamp(command.pan, -1.0f, 1.0f);
    voice.sound = std::move(command.sound);
    voice.active = true;
    voice.loop = command.loop;
    voice.fadeRemaining = 0;
    voice.position = 0.0;
    voice.pitch = command.pitch;
    // The centre keeps both sides at full gain, and panning only lowers the far side: a pan of 0.5
    // gives left 0.5 and right 1, a pan of -1 gives left 1 and right 0.
    voice.gainLeft = command.gain * std::min(1.0f, 1.0f - pan);
    voice.gainRight = command.gain * std::min(1.0f, 1.0f + pan);
    voice.startTime = sampleTime;
    // A rising number rather than the start time, so voices started on the same sample still have
    // a definite oldest.
    voice.order = m_startOrder++;
    voice.group = command.group;
    voice.chokeGroup = command.chokeGroup;
    voice.fadeFrames = kFadeFrames;
    m_started.fetch_add(1, std::memory_order_relaxed);
    VoiceStart start{command.voiceId, command.tag, command.gain, sampleTime};
    m_starts.tryPush(start);  // a full report queue loses the report, never the sound
}

// The level is fadeRemaining / fadeFrames, so both start out equal. `frames` must be above 0,
// because a fadeRemaining of 0 marks a voice that is not fading.
void Mixer::fadeOut(Voice& voice, int frames) {
    voice.fadeRemaining = frames;
    voice.fadeFrames = frames;
}

void Mixer::choke(uint32_t chokeGroup) {
    // Group 0 means no group, so such voices never choke one another.
    if (chokeGroup == 0) return;
    for (Voice& voice : m_voices) {
        // Voices already fading are passed over, as a new fade would lift them back towards full
        // level.
        if (voice.active && voice.fadeRemaining == 0 && voice.chokeGroup == chokeGroup)
            fadeOut(voice, kChokeFadeFrames);
    }
}

void Mixer::finishVoice(Voice& voice) {
    retire(voice.sound);
    voice.active = false;
    voice.fadeRemaining = 0;
}

void Mixer::stopAllEffects() {
    for (Voice& voice : m_voices) {
        if (voice.active && voice.fadeRemaining == 0) fadeOut(voice, kFadeFrames);
    }
    // Effects still waiting are dropped as well, or they would sound after the stop. A waiting
    // music start stays.
    dropScheduled(
        [](const MixerCommand& waiting) { return waiting.type == MixerCommand::Type::PlayEffect; });
}

void Mixer::cancelGroup(uint32_t group, int64_t fromSample) {
    if (group == 0) return;
    // Waiting starts of the group go whatever their time; the limit applies to started voices
    // only. With fromSample at 5000, a voice begun at 4800 plays on and one begun at 5000 fades
    // out.
    dropScheduled([group](const MixerCommand& waiting) {
        return waiting.type == MixerCommand::Type::PlayEffect && waiting.group == group;
    });
    for (Voice& voice : m_voices) {
        if (voice.active && voice.fadeRemaining == 0 && voice.group == group &&
            voice.startTime >= fromSample) {
            fadeOut(voice, kFadeFrames);
        }
    }
}

void Mixer::mixVoices(float* out, int frameCount) {
    if (frameCount <= 0) return;
    for (Voice& voice : m_voices) {
        if (voice.active && !mixVoice(voice, out, frameCount)) finishVoice(voice);
    }
}

// Returns false once the voice has nothing more to play.
bool Mixer::mixVoice(Voice& voice, float* out, int frameCount) {
    const Sound& sound = *voice.sound;
    const int64_t length = sound.frameCount();
    // Also keeps the loop's fmod below from dividing by zero.
    if (length == 0) return false;
    const float* samples = sound.samples();
    const bool stereo = sound.channelCount() == 2;
    int i = 0;
    // Each pass takes one of three routes: a straight run for unpitched sound on whole frames, an
    // interpolated run for pitched sound, or a single frame when fading or at the last frame. All
    // three advance voice.position, so playback carries over between routes, segments and buffers.
    while (i < frameCount) {
        if (voice.position >= static_cast<double>(length)) {
            if (!voice.loop) return false;
            // Keeps the overshoot so that a pitched loop does not drift: position 1000.5 in a
            // sound of 1000 frames continues at 0.5.
            voice.position = std::fmod(voice.position, static_cast<double>(length));
        }
        const auto index = static_cast<int64_t>(voice.position);
        if (voice.pitch == 1.0f && voice.fadeRemaining == 0 &&
            voice.position == static_cast<double>(index)) {
            // Plain playback: whole frames, no interpolation, in one tight run.
            const int run = static_cast<int>(std::min<int64_t>(frameCount - i, length - index));
            const float* source = samples + index * sound.channelCount();
            float* target = out + i * 2;
            if (stereo) {
                for (int f = 0; f < run; ++f) {
                    target[f * 2] += source[f * 2] * voice.gainLeft;
                    target[f * 2 + 1] += source[f * 2 + 1] * voice.gainRight;
                }
            } else {
                for (int f = 0; f < run; ++f) {
                    target[f * 2] += source[f] * voice.gainLeft;
                    target[f * 2 + 1] += source[f] * voice.gainRight;
                }
            }
            voice.position += run;
            i += run;
            continue;
        }
        if (voice.fadeRemaining == 0 && index + 1 < length) {
            // Pitched playback away from the sound's end: interpolate without edge checks.
            const int channels = sound.channelCount();
            // A mono sound reads its one sample for both sides.
            const int right = stereo ? 1 : 0;
            double position = voice.position;
            const double last = static_cast<double>(length - 1);
            float* target = out + i * 2;
            int f = 0;
            // Staying below the last frame guarantees a following frame to blend with: in a sound
            // of 10 frames, position 8.9 reads frames 8 and 9.
            for (; f < frameCount - i && position < last; ++f) {
                const auto at = static_cast<int64_t>(position);
                const auto fraction = static_cast<float>(position - static_cast<double>(at));
                const float* frame = samples + at * channels;
                const float left = frame[0] + (frame[channels] - frame[0]) * fraction;
                const float rightValue =
                    frame[right] + (frame[channels + right] - frame[right]) * fraction;
                target[f * 2] += left * voice.gainLeft;
                target[f * 2 + 1] += rightValue * voice.gainRight;
                position += voice.pitch;
            }
            voice.position = position;
            i += f;
            if (f > 0) continue;
        }
        // Fading, or the last frame of a pitched sound: one frame at a time.
        const auto fraction = static_cast<float>(voice.position - static_cast<double>(index));
        // The last frame blends into the first when looping and into silence otherwise: a last
        // sample of 0.8 at fraction 0.25 gives 0.6.
        const int64_t next = index + 1 < length ? index + 1 : (voice.loop ? 0 : -1);
        float left, right;
        if (stereo) {
            const float nextLeft = next >= 0 ? samples[next * 2] : 0.0f;
            const float nextRight = next >= 0 ? samples[next * 2 + 1] : 0.0f;
            left = samples[index * 2] + (nextLeft - samples[index * 2]) * fraction;
            right = samples[index * 2 + 1] + (nextRight - samples[index * 2 + 1]) * fraction;
        } else {
            const float nextValue = next >= 0 ? samples[next] : 0.0f;
            left = right = samples[index] + (nextValue - samples[index]) * fraction;
        }
        float fade = 1.0f;
        if (voice.fadeRemaining > 0) {
            // Counted down before use, so a fade of 4 frames has the levels 0.75, 0.5, 0.25 and 0.
            --voice.fadeRemaining;
            fade = static_cast<float>(voice.fadeRemaining) / static_cast<float>(voice.fadeFrames);
        }
        out[i * 2] += left * voice.gainLeft * fade;
        out[i * 2 + 1] += right * voice.gainRight * fade;
        voice.position += voice.pitch;
        ++i;
        // The voice must end on the silent frame, because fadeRemaining is now 0 and would
        // otherwise read as not fading, bringing it back at full level.
        if (fade == 0.0f) return false;
    }
    return true;
}

void Mixer::mixMusic(float* out, int frameCount) {
    if (frameCount <= 0) return;
    if (m_outgoing) {
        // A copy, so the volume ramp in m_musicGain is advanced by the current music alone and not
        // twice per frame.
        float gain = m_musicGain;  // follows the same volume ramp as the music it gave way to
        if (!mixFeed(*m_outgoing, true, m_outgoingFadeRemaining, gain, out, frameCount)) {
            retire(m_outgoing);
        }
    }
    if (m_music &&
        !mixFeed(*m_music, m_musicStopping, m_musicFadeRemaining, m_musicGain, out, frameCount)) {
        m_musicStopping = false;
        retire(m_music);
    }
}

// Mixes one playback into `out`. While `fading`, each frame takes one step of `fadeRemaining`
// towards silence. Returns false once the playback is over: played to its end, faded out, or,
// fading, out of decoded frames.
bool Mixer::mixFeed(MusicFeed& feed, bool fading, int& fadeRemaining, float& gain, float* out,
                    int frameCount) {
    int done = 0;
    while (done < frameCount) {
        // One block is the most that is read into m_scratch at a time.
        int want = std::min(frameCount - done, kBlockFrames);
        // Reading no more than the fade has left keeps fadeRemaining from going below 0.
        if (fading) want = std::min(want, fadeRemaining);
        // Read the end flag before the ring: every frame written before it was set is then seen.
        const bool inputEnded = feed.inputEnded.load(std::memory_order_acquire);
        const int got = static_cast<int>(feed.ring.read(m_scratch.data(), want));
        for (int f = 0; f < got; ++f) {
            if (gain != m_musicTarget) {
                // The clamp lands exactly on the target, so the comparison above ends the ramp:
                // going from 1.0 to 0.5 takes 512 frames.
                gain += std::clamp(m_musicTarget - gain, -kMusicGainStep, kMusicGainStep);
            }
            float level = gain;
            if (fading) {
                --fadeRemaining;
                level *= static_cast<float>(fadeRemaining) / kMusicFadeFrames;
            }
            out[(done + f) * 2] += m_scratch[f * 2] * level;
            out[(done + f) * 2 + 1] += m_scratch[f * 2 + 1] * level;
        }
        // Counts frames really taken from the ring, so silence during an underrun does not move
        // the playback position.
        feed.framesPlayed.fetch_add(got, std::memory_order_release);
        done += got;
        // Needs both the end flag and an empty ring, since decoded frames may still be waiting
        // after the input has ended. If the flag is set after it was read above, a later pass
        // notices.
        if (inputEnded && feed.ring.readableFrames() == 0) {
            feed.ended.store(true, std::memory_order_release);
            return false;
        }
        // A fade does not wait for the decoder: running short of frames ends it early, without
        // counting an underrun.
        if (fading && (fadeRemaining == 0 || got < want)) return false;
        if (got < want) {
            // If 256 frames are wanted and 200 arrive, 56 are counted and skipped; the output
            // there keeps what other sounds have added.
            feed.underrunFrames.fetch_add(want - got, std::memory_order_relaxed);
            done += want - got;  // silence until the decoder catches up
        }
    }
    return true;
}

}  // namespace engine
