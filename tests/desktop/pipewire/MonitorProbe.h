#pragma once

// A PipeWire node of the test's own with one audio input, wired (by pw-link) to a sink's monitor,
// that notes the moment each sound begins there: the first sample at or above a threshold after
// a stretch of quiet, at the start of its graph cycle (the driver's clock, the monotonic one)
// plus its place in the cycle.

#include <pipewire/filter.h>
#include <pipewire/pipewire.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

class MonitorProbe {
  public:
    static constexpr float kThreshold = 0.01f;
    static constexpr uint32_t kQuietFrames = 48000 / 20;

    MonitorProbe() : m_onsetNanos(256, 0) {
        pw_init(nullptr, nullptr);
        m_loop = pw_thread_loop_new("probe", nullptr);
        m_context =
            pw_context_new(pw_thread_loop_get_loop(m_loop),
                           pw_properties_new(PW_KEY_CONFIG_NAME, "client-rt.conf", nullptr), 0);
        if (!m_context || pw_thread_loop_start(m_loop) != 0) return;
        pw_thread_loop_lock(m_loop);
        m_core = pw_context_connect(m_context, nullptr, 0);
        if (m_core) {
            static const pw_filter_events events = [] {
                pw_filter_events e{};
                e.version = PW_VERSION_FILTER_EVENTS;
                e.process = &MonitorProbe::process;
                return e;
            }();
            m_filter =
                pw_filter_new(m_core, "probe",
                              pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY,
                                                "Capture", PW_KEY_NODE_NAME, "probe", nullptr));
            pw_filter_add_listener(m_filter, &m_hook, &events, this);
            m_port =
                pw_filter_add_port(m_filter, PW_DIRECTION_INPUT, PW_FILTER_PORT_FLAG_MAP_BUFFERS, 0,
                                   pw_properties_new(PW_KEY_FORMAT_DSP, "32 bit float mono audio",
                                                     PW_KEY_PORT_NAME, "input", nullptr),
                                   nullptr, 0);
            m_ok = pw_filter_connect(m_filter, PW_FILTER_FLAG_RT_PROCESS, nullptr, 0) == 0;
        }
        pw_thread_loop_unlock(m_loop);
    }

    ~MonitorProbe() {
        if (m_loop) pw_thread_loop_stop(m_loop);
        if (m_filter) pw_filter_destroy(m_filter);
        if (m_core) pw_core_disconnect(m_core);
        if (m_context) pw_context_destroy(m_context);
        if (m_loop) pw_thread_loop_destroy(m_loop);
    }

    // Wires the monitor port `source` ("node:port") to the probe; false if that did not work
    // within a few seconds (the probe's port comes up a moment after it connects).
    bool listenTo(const std::string& source) {
        if (!m_ok) return false;
        const std::string command = "pw-link '" + source + "' probe:input >/dev/null 2>&1";
        for (int tries = 0; tries < 100; ++tries) {
            if (std::system(command.c_str()) == 0) return true;
            struct timespec pause = {0, 50'000'000};
            nanosleep(&pause, nullptr);
        }
        return false;
    }

    // The onsets so far, in nanoseconds of the monotonic clock.
    std::vector<int64_t> onsets() const {
        const size_t n = m_count.load(std::memory_order_acquire);
        return {m_onsetNanos.begin(), m_onsetNanos.begin() + static_cast<long>(n)};
    }

  private:
    static void process(void* self, spa_io_position* position) {
        auto* p = static_cast<MonitorProbe*>(self);
        if (!position) return;
        const auto frames = static_cast<uint32_t>(position->clock.duration);
        const auto* in = static_cast<const float*>(pw_filter_get_dsp_buffer(p->m_port, frames));
        if (!in) return;
        const double nanosPerFrame =
            1e9 * position->clock.rate.num / static_cast<double>(position->clock.rate.denom);
        for (uint32_t i = 0; i < frames; ++i) {
            if (std::fabs(in[i]) < kThreshold) {
                ++p->m_quiet;
                continue;
            }
            const size_t n = p->m_count.load(std::memory_order_relaxed);
            if (p->m_quiet >= kQuietFrames && n < p->m_onsetNanos.size()) {
                p->m_onsetNanos[n] =
                    static_cast<int64_t>(position->clock.nsec) + std::llround(i * nanosPerFrame);
                p->m_count.store(n + 1, std::memory_order_release);
            }
            p->m_quiet = 0;
        }
    }

    pw_thread_loop* m_loop = nullptr;
    pw_context* m_context = nullptr;
    pw_core* m_core = nullptr;
    pw_filter* m_filter = nullptr;
    void* m_port = nullptr;
    spa_hook m_hook{};
    bool m_ok = false;
    std::vector<int64_t> m_onsetNanos;
    std::atomic<size_t> m_count{0};
    uint32_t m_quiet = kQuietFrames;
};
