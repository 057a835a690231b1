// The functions the page's host script (web/js/host.js) calls, on the browser's main thread
// between frames. Each works on the current web host and answers harmlessly without one.

#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>

#include "GameScene.h"
#include "desktop/BackKey.h"
#include "engine/base/Ref.h"
#include "webhost/WebHost.h"

namespace {

// The text of the last answer; the page copies it out before its next call.
std::string g_answer;

// "1" or "0", a tab, the file made, a tab, the message.
const char* answer(const webhost::HostOutcome& outcome) {
    g_answer = outcome.ok ? "1" : "0";
    g_answer.append("\t").append(outcome.path).append("\t").append(outcome.message);
    return g_answer.c_str();
}

const char* noHost() {
    return answer({false, "the kit is not running", {}});
}

// The MIDI hits played since the page last asked: "pad velocity sample" lines.
std::string g_midiHits;
webhost::WebHost* g_observed = nullptr;

void observeMidi(webhost::WebHost& host) {
    if (g_observed == &host) return;
    g_observed = &host;
    host.midi().setObserver([](const desktop::midi::PadHit& hit, int64_t sampleTime) {
        g_midiHits += std::to_string(hit.pad) + " " + std::to_string(hit.velocity) + " " +
                      std::to_string(sampleTime) + "\n";
    });
}

}  // namespace

extern "C" {

// The panel on the play surface (OpenPanel), or -1 without a host.
EMSCRIPTEN_KEEPALIVE int drumkit_host_open_panel() {
    webhost::WebHost* host = webhost::WebHost::current();
    return host ? static_cast<int>(host->openPanel()) : -1;
}

// 1 once the play surface is on stage.
EMSCRIPTEN_KEEPALIVE int drumkit_host_kit_shown() {
    return webhost::WebHost::current() && GameScene::findPlaySurface() ? 1 : 0;
}

// What the back key would close: "about", "message", "panel", or "" on the bare kit.
EMSCRIPTEN_KEEPALIVE const char* drumkit_host_on_top() {
    switch (desktop::whatIsOnTop()) {
        case desktop::OnTop::aboutBox:
            return "about";
        case desktop::OnTop::messageBox:
            return "message";
        case desktop::OnTop::panel:
            return "panel";
        case desktop::OnTop::nothing:
            break;
    }
    return "";
}

EMSCRIPTEN_KEEPALIVE const char* drumkit_host_add_song(const char* stagedPath,
                                                       const char* fileName) {
    webhost::WebHost* host = webhost::WebHost::current();
    if (!host) return noHost();
    const char* text = answer(host->addSong(stagedPath, fileName));
    engine::AutoreleasePool::drain();
    return text;
}

EMSCRIPTEN_KEEPALIVE const char* drumkit_host_import_midi(const char* stagedPath) {
    webhost::WebHost* host = webhost::WebHost::current();
    if (!host) return noHost();
    const char* text = answer(host->importMidi(stagedPath));
    engine::AutoreleasePool::drain();
    return text;
}

EMSCRIPTEN_KEEPALIVE const char* drumkit_host_export(const char* name, const char* format) {
    webhost::WebHost* host = webhost::WebHost::current();
    if (!host) return noHost();
    const char* text = answer(host->exportRecording(name, format));
    engine::AutoreleasePool::drain();
    return text;
}

// The recordings' names, one a line, newest first.
EMSCRIPTEN_KEEPALIVE const char* drumkit_host_recordings() {
    g_answer.clear();
    if (webhost::WebHost* host = webhost::WebHost::current()) {
        for (const std::string& name : host->recordingNames()) {
            if (!g_answer.empty()) g_answer += "\n";
            g_answer += name;
        }
    }
    return g_answer.c_str();
}

EMSCRIPTEN_KEEPALIVE void drumkit_host_page_hidden() {
    if (webhost::WebHost* host = webhost::WebHost::current()) host->pageHidden();
}

EMSCRIPTEN_KEEPALIVE void drumkit_host_midi(const uint8_t* bytes, int size,
                                            double timestampSeconds) {
    webhost::WebHost* host = webhost::WebHost::current();
    if (!host || size <= 0) return;
    observeMidi(*host);
    host->midi().receive(bytes, static_cast<size_t>(size), timestampSeconds);
    engine::AutoreleasePool::drain();
}

// The MIDI hits played since the last call, one "pad velocity sample" a line.
EMSCRIPTEN_KEEPALIVE const char* drumkit_host_midi_hits() {
    g_answer.swap(g_midiHits);
    g_midiHits.clear();
    return g_answer.c_str();
}

}  // extern "C"
