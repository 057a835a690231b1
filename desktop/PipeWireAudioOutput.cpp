/*
 * Plays the mixer's sound through a PipeWire stream and tells where the mixer stands in time. open
 * builds the thread loop, the context and the core connection, and start adds the stream. From
 * then on onProcess renders each buffer on PipeWire's data thread and publishes the cycle's timing
 * through atomics, which the query methods read without a lock. Calls on the core and the stream
 * from outside the loop are made under the thread loop's lock while its thread runs. When an error
 * marks the server as gone, reconnect replaces the core and the stream but keeps the loop and the
 * context.
 */
#include "desktop/PipeWireAudioOutput.h"

#include <pipewire/data-loop.h>
#include <pipewire/pipewire.h>
#include <pthread.h>
#include <sched.h>
#include <spa/param/audio/raw-utils.h>
#include <spa/pod/builder.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <mutex>
#include <string_view>

#include "engine/base/Log.h"

namespace desktop {

namespace {

constexpr uint32_t kChannels = 2;
// Two floats of 4 bytes make 8 bytes a frame, left and right interleaved.
constexpr uint32_t kFrameBytes = kChannels * sizeof(float);

// What the sink check collects while the registry lists the server's objects.
struct SinkSearch {
    pw_thread_loop* loop = nullptr;
    // Stays -1 until the sync is sent.
    int pendingSeq = -1;
    bool done = false;
    bool found = false;
};

}  // namespace

// The listeners the loop calls back through; they live as long as the output.
struct PipeWireAudioOutput::Listeners {
    spa_hook core{};
    spa_hook stream{};
};

std::unique_ptr<PipeWireAudioOutput> PipeWireAudioOutput::open(int sampleRate, int bufferFrames,
                                                               std::string& error) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { pw_init(nullptr, nullptr); });
    std::unique_ptr<PipeWireAudioOutput> output(new PipeWireAudioOutput());
    output->m_sampleRate = sampleRate;
    output->m_requestedFrames = engine::clampBufferFrames(bufferFrames);
    output->m_listeners = std::make_unique<Listeners>();
    // On failure the destructor frees whatever was made so far, which is why it tests each
    // pointer.
    if (!output->connect(error)) return nullptr;
    return output;
}

bool PipeWireAudioOutput::connect(std::string& error) {
    m_loop = pw_thread_loop_new("drumkit-pipewire", nullptr);
    if (!m_loop) {
        error = "the PipeWire thread could not be made";
        return false;
    }
    // The real-time client's setup: its data thread asks for real-time scheduling.
    m_context = pw_context_new(pw_thread_loop_get_loop(m_loop),
                               pw_properties_new(PW_KEY_CONFIG_NAME, "client-rt.conf", nullptr), 0);
    // The loop's thread has to run before connectCore, because hasAudioSink waits for answers that
    // this thread receives.
    if (!m_context || pw_thread_loop_start(m_loop) != 0) {
        error = "the PipeWire context could not be made";
        return false;
    }
    return connectCore(error);
}

// Holds the loop's lock from the connection to the end of the sink check. When there is no sink,
// m_core stays set: open then drops the whole object, and reconnect calls disconnectCore.
bool PipeWireAudioOutput::connectCore(std::string& error) {
    pw_thread_loop_lock(m_loop);
    m_core = pw_context_connect(m_context, nullptr, 0);
    bool ok = m_core != nullptr;
    if (!ok) {
        error = "no PipeWire server is running";
    } else {
        // Static because PipeWire keeps the pointer to the table and does not copy it; the other
        // event tables here are static for the same reason.
        static const pw_core_events coreEvents = [] {
            pw_core_events events{};
            events.version = PW_VERSION_CORE_EVENTS;
            events.error = &PipeWireAudioOutput::onCoreError;
            return events;
        }();
        pw_core_add_listener(m_core, &m_listeners->core, &coreEvents, this);
        ok = hasAudioSink();
        if (!ok) error = "the PipeWire server has no audio sink to play into";
    }
    pw_thread_loop_unlock(m_loop);
    return ok;
}

// Expects the stream to be destroyed already, since the stream lives on this core. The hook is
// taken out first, so that connectCore can add it again to a new core.
void PipeWireAudioOutput::disconnectCore() {
    if (!m_core) return;
    pw_thread_loop_lock(m_loop);
    spa_hook_remove(&m_listeners->core);
    pw_core_disconnect(m_core);
    m_core = nullptr;
    pw_thread_loop_unlock(m_loop);
}

// Rebuilds in dependency order: the stream goes before its core, and the new core comes before the
// new stream. With the server still there it does nothing and reports success.
bool PipeWireAudioOutput::reconnect(std::string& error) {
    if (!serverGone()) return true;
    destroyStream();
    disconnectCore();
    // No cycle of the new server is known yet.
    m_sequence.fetch_add(1, std::memory_order_acq_rel);
    m_cycleSample.store(-1, std::memory_order_relaxed);
    m_sequence.fetch_add(1, std::memory_order_acq_rel);
    // Cleared before connecting, because hasAudioSink stops waiting as soon as the flag is set and
    // would report no sink.
    m_serverGone.store(false, std::memory_order_release);
    // The stream is made again only if start had succeeded before; otherwise the connection alone
    // is enough.
    if (!connectCore(error) || (m_started && !createStream())) {
        if (error.empty()) error = "the PipeWire stream could not be made";
        disconnectCore();
        m_serverGone.store(true, std::memory_order_release);  // tried again as a whole
        return false;
    }
    return true;
}

// Asks for the registry, which lists the server's objects one by one, then sends a sync whose
// answer marks the end of that list. The wait gives up the loop's lock, so the loop's thread can
// deliver the events meanwhile.
bool PipeWireAudioOutput::hasAudioSink() {
    SinkSearch search;
    search.loop = m_loop;
    static const pw_registry_events registryEvents = [] {
        pw_registry_events events{};
        events.version = PW_VERSION_REGISTRY_EVENTS;
        events.global = [](void* data, uint32_t, uint32_t, const char* type, uint32_t,
                           const spa_dict* props) {
            auto* s = static_cast<SinkSearch*>(data);
            if (!props || std::string_view(type) != PW_TYPE_INTERFACE_Node) return;
            const char* mediaClass = spa_dict_lookup(props, PW_KEY_MEDIA_CLASS);
            // A duplex node counts too, as it can play as well as record.
            if (mediaClass && (std::string_view(mediaClass) == "Audio/Sink" ||
                               std::string_view(mediaClass) == "Audio/Duplex")) {
                s->found = true;
            }
        };
        return events;
    }();
    static const pw_core_events doneEvents = [] {
        pw_core_events events{};
        events.version = PW_VERSION_CORE_EVENTS;
        events.done = [](void* data, uint32_t id, int seq) {
            auto* s = static_cast<SinkSearch*>(data);
            // Answers to other syncs are passed over. pendingSeq is already stored when this runs,
            // since the caller holds the loop's lock until it waits.
            if (id != PW_ID_CORE || seq != s->pendingSeq) return;
            s->done = true;
            pw_thread_loop_signal(s->loop, false);
        };
        return events;
    }();
    pw_registry* registry = pw_core_get_registry(m_core, PW_VERSION_REGISTRY, 0);
    if (!registry) return false;
    // These hooks and the search live on the stack, so both hooks must be removed before the
    // method returns.
    spa_hook registryHook{}, doneHook{};
    pw_registry_add_listener(registry, &registryHook, &registryEvents, &search);
    pw_core_add_listener(m_core, &doneHook, &doneEvents, &search);
    // Every object the server has is listed before it answers this sync.
    search.pendingSeq = pw_core_sync(m_core, PW_ID_CORE, 0);
    timespec deadline{};
    // One deadline two seconds ahead covers the whole wait, so waking early does not extend it.
    pw_thread_loop_get_time(m_loop, &deadline, 2 * SPA_NSEC_PER_SEC);
    while (!search.done && !serverGone()) {
        if (pw_thread_loop_timed_wait_full(m_loop, &deadline) == -ETIMEDOUT) break;
    }
    spa_hook_remove(&doneHook);
    spa_hook_remove(&registryHook);
    pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
    // A sink seen before a timeout or a lost server does not count: the list must have been
    // completed.
    return search.done && search.found;
}

// The stream goes first, while the loop still runs. Once the loop's thread has stopped, the core
// and the context can be freed without the lock, and the loop goes last because the context was
// built on it.
PipeWireAudioOutput::~PipeWireAudioOutput() {
    stop();
    if (m_loop) pw_thread_loop_stop(m_loop);
    if (m_core) pw_core_disconnect(m_core);
    if (m_context) pw_context_destroy(m_context);
    if (m_loop) pw_thread_loop_destroy(m_loop);
}

// Refuses when a stream already exists or the server is gone. The callback and its argument are
// set before createStream, because a cycle may run as soon as the stream is connected.
bool PipeWireAudioOutput::start(engine::RenderFunction render, void* user) {
    if (!m_core || m_stream || serverGone()) return false;
    m_render = render;
    m_user = user;
    // Reset here and not in createStream, so that a stream made again by reconnect carries the
    // count on.
    m_rendered = 0;
    m_started = createStream();
    if (!m_started) return false;
    engine::log("audio: through PipeWire, asking for a quantum of %d frames", m_requestedFrames);
    reportThread();
    return true;
}

bool PipeWireAudioOutput::createStream() {
    // Written as a fraction of a second: 128 frames at 48000 Hz give "128/48000", about 2.7 ms.
    const std::string latency =
        std::to_string(m_requestedFrames) + "/" + std::to_string(m_sampleRate);
    const std::string rate = "1/" + std::to_string(m_sampleRate);
    pw_properties* props = pw_properties_new(
        PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback", PW_KEY_NODE_NAME, "drumkit",
        PW_KEY_NODE_DESCRIPTION, "Drum kit", PW_KEY_APP_NAME, "drumkit", PW_KEY_NODE_LATENCY,
        latency.c_str(), PW_KEY_NODE_RATE, rate.c_str(), nullptr);
    static const pw_stream_events streamEvents = [] {
        pw_stream_events events{};
        events.version = PW_VERSION_STREAM_EVENTS;
        events.state_changed = [](void* self, pw_stream_state, pw_stream_state state, const char*) {
            // A failed stream is handled like a lost server, so reconnect makes both the
            // connection and the stream anew.
            if (state == PW_STREAM_STATE_ERROR) {
                static_cast<PipeWireAudioOutput*>(self)->m_serverGone.store(
                    true, std::memory_order_release);
            }
        };
        events.process = &PipeWireAudioOutput::onProcess;
        return events;
    }();

    spa_audio_info_raw format{};
    format.format = SPA_AUDIO_FORMAT_F32;
    format.rate = static_cast<uint32_t>(m_sampleRate);
    format.channels = kChannels;
    format.position[0] = SPA_AUDIO_CHANNEL_FL;
    format.position[1] = SPA_AUDIO_CHANNEL_FR;
    // The format is built inside this array and params points into it, so it must last until
    // pw_stream_connect has returned.
    uint8_t podBuffer[1024];
    spa_pod_builder builder{};
    spa_pod_builder_init(&builder, podBuffer, sizeof podBuffer);
    const spa_pod* params[1] = {
        spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &format)};

    pw_thread_loop_lock(m_loop);
    m_stream = pw_stream_new(m_core, "drumkit", props);
    bool ok = m_stream != nullptr;
    if (ok) {
        pw_stream_add_listener(m_stream, &m_listeners->stream, &streamEvents, this);
        // AUTOCONNECT has the stream linked to a sink, MAP_BUFFERS gives onProcess memory it can
        // write to, and RT_PROCESS runs onProcess on the data thread instead of the loop's thread.
        const auto flags = static_cast<pw_stream_flags>(
            PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
        ok = pw_stream_connect(m_stream, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, params, 1) == 0;
    }
    pw_thread_loop_unlock(m_loop);
    if (!ok) destroyStream();
    return ok;
}

void PipeWireAudioOutput::reportThread() {
    // The stream's process calls run on the context's data thread, which exists (with the
    // scheduling it was granted) once the context does.
    spa_thread* thread = pw_data_loop_get_thread(pw_context_get_data_loop(m_context));
    int policy = 0;
    sched_param param{};
    if (!thread ||
        pthread_getschedparam(reinterpret_cast<pthread_t>(thread), &policy, &param) != 0) {
        engine::log("audio: the PipeWire data thread's priority is unknown");
        return;
    }
    // The kernel may report this flag inside the policy, and with it set neither comparison below
    // would match.
    policy &= ~SCHED_RESET_ON_FORK;
    if (policy == SCHED_FIFO || policy == SCHED_RR) {
        engine::log("audio: audio thread has real-time priority (%s %d)",
                    policy == SCHED_FIFO ? "SCHED_FIFO" : "SCHED_RR", param.sched_priority);
    } else {
        engine::log("audio: audio thread was not granted real-time priority (normal scheduling)");
    }
}

void PipeWireAudioOutput::destroyStream() {
    if (!m_stream) return;
    pw_thread_loop_lock(m_loop);
    // Returns once the data thread has let go of the stream: no process call runs after it.
    pw_stream_disconnect(m_stream);
    pw_stream_destroy(m_stream);
    m_stream = nullptr;
    pw_thread_loop_unlock(m_loop);
}

// The position is cleared only after the stream is gone, when the data thread no longer writes it;
// from then on mixPositionAt returns false. Adding to the count twice leaves it even, which
// readers take as settled.
void PipeWireAudioOutput::stop() {
    m_started = false;
    destroyStream();
    m_sequence.fetch_add(1, std::memory_order_acq_rel);
    m_cycleSample.store(-1, std::memory_order_relaxed);
    m_sequence.fetch_add(1, std::memory_order_acq_rel);
}

// m_quantum is 0 until the first cycle. It is not cleared by stop, so the last quantum is still
// reported afterwards.
int PipeWireAudioOutput::bufferFrames() const {
    const int quantum = m_quantum.load(std::memory_order_relaxed);
    return quantum > 0 ? quantum : m_requestedFrames;
}

int PipeWireAudioOutput::queuedFrames() const {
    return m_delayFrames.load(std::memory_order_relaxed);
}

std::string PipeWireAudioOutput::describe() const {
    return "PipeWire, " + std::to_string(bufferFrames()) + " frames a quantum";
}

bool PipeWireAudioOutput::mixPositionAt(double seconds, double& sample) const {
    if (serverGone()) return false;
    // An odd count means a write is under way, and a changed one that the pair may be mixed, so
    // both read again. The limit keeps the caller from spinning without end.
    for (int tries = 0; tries < 100; ++tries) {
        const uint32_t before = m_sequence.load(std::memory_order_acquire);
        if (before & 1) continue;
        const int64_t nanos = m_cycleNanos.load(std::memory_order_relaxed);
        const int64_t at = m_cycleSample.load(std::memory_order_relaxed);
        if (m_sequence.load(std::memory_order_acquire) != before) continue;
        if (at < 0) return false;
        sample = static_cast<double>(at) +
                 (seconds - static_cast<double>(nanos) * 1e-9) * static_cast<double>(m_sampleRate);
        return true;
    }
    return false;
}

void PipeWireAudioOutput::onCoreError(void* self, uint32_t id, int, int res, const char*) {
    // The connection itself failed: the server stopped or died.
    if (id == PW_ID_CORE && res == -EPIPE) {
        auto* out = static_cast<PipeWireAudioOutput*>(self);
        out->m_serverGone.store(true, std::memory_order_release);
        // Wakes hasAudioSink if it is waiting, so it need not sit out its two seconds.
        pw_thread_loop_signal(out->m_loop, false);
    }
}

void PipeWireAudioOutput::onProcess(void* self) {
    auto* out = static_cast<PipeWireAudioOutput*>(self);
    pw_buffer* buffer = pw_stream_dequeue_buffer(out->m_stream);
    if (!buffer) return;  // the graph has not given the last one back yet
    spa_data& data = buffer->buffer->datas[0];
    auto* frames = static_cast<float*>(data.data);
    if (!frames) {
        // Handed back even though nothing was written, or the stream would have one buffer fewer
        // to use.
        pw_stream_queue_buffer(out->m_stream, buffer);
        return;
    }
    // The buffer's room is the upper limit: 8192 bytes hold 1024 frames, and a request for 128
    // lowers that to 128. A request of 0 names no size, so the whole buffer is filled.
    uint32_t frameCount = data.maxsize / kFrameBytes;
    if (buffer->requested > 0) {
        frameCount = static_cast<uint32_t>(std::min<uint64_t>(frameCount, buffer->requested));
    }
    // The cycle's start as the graph's driver reports it: the buffer queued now plays from it.
    pw_time time{};
    // Without a valid time the last published cycle stands, and the sound is rendered all the
    // same.
    if (pw_stream_get_time_n(out->m_stream, &time, sizeof time) == 0 && time.now > 0) {
        out->m_sequence.fetch_add(1, std::memory_order_acq_rel);  // odd: being written
        out->m_cycleNanos.store(time.now, std::memory_order_relaxed);
        out->m_cycleSample.store(out->m_rendered, std::memory_order_relaxed);
        out->m_sequence.fetch_add(1, std::memory_order_acq_rel);
        if (time.rate.denom > 0) {
            // The graph counts the delay in its own ticks; the resampler holds stream frames.
            const double delay = static_cast<double>(time.delay) * time.rate.num *
                                 out->m_sampleRate / time.rate.denom;
            // For example, 256 ticks of 1/96000 s are 128 frames at 48000 Hz; with 10 frames
            // buffered, 138 are stored.
            out->m_delayFrames.store(
                static_cast<int>(std::lround(delay)) + static_cast<int>(time.buffered),
                std::memory_order_relaxed);
        }
    }
    out->m_quantum.store(static_cast<int>(frameCount), std::memory_order_relaxed);
    // Raised only after the cycle was published, so m_cycleSample names the first sample of this
    // buffer and not the one after it.
    out->m_rendered += frameCount;
    // A quantum longer than the largest buffer the mixer takes is rendered in parts.
    uint32_t done = 0;
    while (done < frameCount) {
        const uint32_t n = std::min<uint32_t>(frameCount - done, engine::kMaxBufferFrames);
        out->m_render(out->m_user, frames + done * kChannels, static_cast<int>(n));
        done += n;
    }
    // The chunk tells the graph which bytes are valid: 128 frames make 1024 bytes from the start.
    data.chunk->offset = 0;
    data.chunk->stride = static_cast<int32_t>(kFrameBytes);
    data.chunk->size = frameCount * kFrameBytes;
    pw_stream_queue_buffer(out->m_stream, buffer);
}

}  // namespace desktop
