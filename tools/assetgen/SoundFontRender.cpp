#include "SoundFontRender.h"

#include <fluidsynth.h>

#include <filesystem>
#include <mutex>

namespace assetgen {

namespace {
constexpr int kRate = 48000;
constexpr int kChannel = 0;
constexpr int kBlockFrames = 1024;
constexpr size_t kSynthBlock = 64;
constexpr int kReverbSend = 91;  // the controller of a channel's reverb send
constexpr int kRoomShare = 24;

// fluidsynth prints its own warnings; the generator reports what it needs itself.
void quiet(int, const char*, void*) {}
}  // namespace

struct SoundFontRender::Synth {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    int font = -1;
    ~Synth() {
        if (synth) delete_fluid_synth(synth);
        if (settings) delete_fluid_settings(settings);
    }
};

SoundFontRender::SoundFontRender() {
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) {
        fluid_set_log_function(level, quiet, nullptr);
    }
}

SoundFontRender::~SoundFontRender() = default;

bool SoundFontRender::load(const std::string& path) {
    if (!std::filesystem::exists(path)) {
        m_error = path + " does not exist";
        return false;
    }
    // fluidsynth fills its shared tables when the first synth is made, without a lock of its
    // own; two threads starting at once could render from half-filled tables.
    static std::mutex creating;
    std::lock_guard<std::mutex> lock(creating);
    auto synth = std::make_unique<Synth>();
    synth->settings = new_fluid_settings();
    fluid_settings_setnum(synth->settings, "synth.sample-rate", kRate);
    // The samples are close-miked mono, placed by the kit's pan; a small room around them gives
    // the centred drums (kick, snare) a stereo image too, as overhead microphones would.
    fluid_settings_setint(synth->settings, "synth.reverb.active", 1);
    fluid_settings_setnum(synth->settings, "synth.reverb.room-size", 0.25);
    fluid_settings_setnum(synth->settings, "synth.reverb.damp", 0.5);
    fluid_settings_setnum(synth->settings, "synth.reverb.width", 1.0);
    fluid_settings_setnum(synth->settings, "synth.reverb.level", 0.5);
    fluid_settings_setint(synth->settings, "synth.chorus.active", 0);
    fluid_settings_setint(synth->settings, "synth.polyphony", 16);
    // Unity gain: the generator sets every level itself, and nothing must clip on the way.
    fluid_settings_setnum(synth->settings, "synth.gain", 1.0);
    synth->synth = new_fluid_synth(synth->settings);
    if (!synth->synth) {
        m_error = "fluidsynth did not start";
        return false;
    }
    // The samples are 44.1 kHz; the best interpolation fluidsynth has takes them to 48 kHz.
    fluid_synth_set_interp_method(synth->synth, -1, FLUID_INTERP_HIGHEST);
    synth->font = fluid_synth_sfload(synth->synth, path.c_str(), 1);
    if (synth->font == FLUID_FAILED) {
        m_error = path + " is not a SoundFont fluidsynth can read";
        return false;
    }
    if (fluid_synth_program_select(synth->synth, kChannel, synth->font, 0, 0) != FLUID_OK) {
        m_error = path + " has no kit at bank 0, program 0";
        return false;
    }
    m_synth = std::move(synth);
    return true;
}

std::vector<float> SoundFontRender::note(int key, int velocity, double seconds) {
    std::vector<float> out;
    if (!m_synth) return out;
    fluid_synth_t* synth = m_synth->synth;
    fluid_synth_system_reset(synth);
    fluid_synth_program_select(synth, kChannel, m_synth->font, 0, 0);
    fluid_synth_cc(synth, kChannel, kReverbSend, kRoomShare);
    const size_t frames = static_cast<size_t>(seconds * kRate);
    // fluidsynth renders in blocks of 64 frames and hands out what is left of a block on the
    // next call; whole blocks keep every note starting on the first frame of its render.
    const size_t rendered = (frames + kSynthBlock - 1) / kSynthBlock * kSynthBlock;
    out.assign(rendered * 2, 0.0f);
    fluid_synth_noteon(synth, kChannel, key, velocity);
    for (size_t done = 0; done < rendered;) {
        const int count = static_cast<int>(std::min<size_t>(kBlockFrames, rendered - done));
        float* at = out.data() + done * 2;
        fluid_synth_write_float(synth, count, at, 0, 2, at, 1, 2);
        done += static_cast<size_t>(count);
    }
    fluid_synth_all_sounds_off(synth, kChannel);
    out.resize(frames * 2);
    return out;
}

}  // namespace assetgen
