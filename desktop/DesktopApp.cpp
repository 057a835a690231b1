#include "desktop/DesktopApp.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>

#include "AppDelegate.h"
#include "LoadScene.h"
#include "SettingsKeys.h"
#include "desktop/AboutBox.h"
#include "desktop/DesktopHost.h"
#include "desktop/DesktopSoundOutput.h"
#include "desktop/JackAudioOutput.h"
#include "desktop/PipeWireAudioOutput.h"
#include "desktop/ResourceLocation.h"
#include "desktop/SoundServerReconnect.h"
#include "desktop/midi/MidiDrums.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SaveFailures.h"
#include "engine/io/UserDefault.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/HeadlessLoop.h"
#include "engine/runtime/HostMethodRegistry.h"
#include "engine/runtime/backends/FreeTypeTextRenderer.h"
#include "engine/runtime/backends/OffscreenRenderer.h"
#include "engine/runtime/backends/SdlAudioOutput.h"
#include "engine/runtime/backends/SdlWindow.h"
#include "engine/runtime/backends/WindowLoop.h"
#include "engine/scene/NodeDump.h"
#include "engine/scene/Scene.h"

namespace desktop {

namespace {

std::atomic<bool> g_quitRequested{false};

}  // namespace

DesktopApp::DesktopApp(Options options) : m_options(std::move(options)) {
    // A quit asked of an earlier app in this process is not this one's; one asked from now on
    // (a signal while it starts) is.
    g_quitRequested = false;
}

DesktopApp::~DesktopApp() {
    finish();
}

void DesktopApp::requestQuit() {
    g_quitRequested = true;
}

bool DesktopApp::isQuitting() const {
    return g_quitRequested || (m_services && m_services->director().isQuitRequested());
}

bool DesktopApp::locateResources() {
    const std::string exe = currentExecutablePath();
    m_resourceRoot = findResourceRoot(exe);
    if (!m_resourceRoot.empty()) return true;
    std::string tried;
    for (const std::string& folder : resourceCandidates(exe)) tried += " " + folder;
    std::fprintf(stderr, "drumkit: the app's pictures and sounds were not found (looked in%s)\n",
                 tried.c_str());
    return false;
}

engine::Director& DesktopApp::director() {
    return m_services->director();
}

engine::AudioEngine& DesktopApp::audio() {
    return m_services->audio();
}

bool DesktopApp::openWindow() {
    engine::WindowOptions window;
    window.width = m_options.width;
    window.height = m_options.height;
    window.fullscreen = m_options.fullscreen;
    window.title = "drumkit";
    window.iconPath = m_resourceRoot + "/icons/drumkit-128.png";
    engine::WindowError error = engine::WindowError::none;
    m_window = engine::SdlWindow::open(window, m_services->director(), &error);
    if (!m_window) {
        if (error == engine::WindowError::noDisplay) {
            std::fprintf(stderr,
                         "drumkit: no display to open a window on; run it with --headless\n");
        } else {
            std::fprintf(stderr, "drumkit: the window could not be opened\n");
        }
        return false;
    }
    // Back keys reach the scene from the window's input; the host takes the pad keys and the
    // key hints' F1 and H.
    m_window->input().setKeyCallback([this](const engine::KeyEvent& k) {
        m_input.windowKey(k.character, k.code, k.pressed, k.repeat, k.shift);
    });
    // SDL starts with text input on; it opens only while a text field is edited.
    m_window->input().stopTextInput();
    m_services->director().getEventDispatcher().setTextInputHost(&m_window->input());
    // A minimised window is the app in the background: the frame loop stops until it is back.
    m_window->setVisibilityCallback(
        [this](bool visible) { followWindowVisibility(m_app.get(), visible); });
    return true;
}

bool DesktopApp::start() {
    if (m_started) return true;
    if (!launch()) {
        // Whatever was set up goes again; the services are no longer installed.
        tearDown();
        return false;
    }
    m_started = true;
    return true;
}

bool DesktopApp::launch() {
    if (!locateResources()) return false;
    // A script runs in virtual time, in a window too, so it gives the same result every run.
    const bool virtualTime = m_options.headless || !m_options.scriptPath.empty();
    installServices(virtualTime);
    // On the wall clock the loads start now and run while the window and the sound device
    // open (in virtual time the scene's own loads keep every run's timeline the same).
    if (!virtualTime) m_app->startLoadingEarly();
    if (!m_options.headless && !openWindow()) return false;
    if (!openSound()) return false;
    installHost(virtualTime);
    setUpStage(virtualTime);
    if (m_options.logEvents) installEventLog();
    if (!m_options.midiIn.empty() && !openMidi()) return false;
    // The first run is the one that finds no first-run defaults written yet.
    m_input.keyHints().setFirstRun(!SettingsKeys::isHaveSaveFileXml());
    m_app->initGLContextAttrs();
    // The early loads that finished while the window opened are taken in now, the splash among
    // them, so the first frame shows it without decoding it again.
    if (!virtualTime) m_services->mainThreadQueue().drain();
    return m_app->applicationDidFinishLaunching();
}

void DesktopApp::installServices(bool virtualTime) {
    if (virtualTime) {
        auto clock = std::make_unique<engine::VirtualClock>();
        m_virtualClock = clock.get();
        m_clock = std::move(clock);
    } else {
        m_clock = std::make_unique<engine::SystemClock>();
    }
    engine::EngineServices::Setup setup;
    setup.resourceRoot = m_resourceRoot;
    setup.writablePath = m_options.dataDir;
    m_services = std::make_unique<engine::EngineServices>(*m_clock, setup);
    m_services->setTextRenderer(
        std::make_unique<engine::FreeTypeTextRenderer>(&m_services->files()));
    m_scope.emplace(*m_services);
    m_app = std::make_unique<AppDelegate>();
}

bool DesktopApp::openSound() {
    engine::AudioOptions audio;
    audio.capturePath = m_options.audioCapturePath;
    // Headless, the frame loop has the mixer render on the virtual clock; otherwise the sound
    // device calls it.
    if (m_options.headless) {
        audio.headless = true;
        audio.clock = m_virtualClock;
        audio.bufferFrames = m_options.audioBufferFrames;
        m_services->audio().open(audio);
        return true;
    }
    std::unique_ptr<engine::AudioOutput> output;
    SoundServerOutput* server = nullptr;  // the output, when it plays through a server
    if (m_options.jackAudio) {
        std::string error;
        auto jack = JackAudioOutput::open(engine::AudioEngine::kSampleRate, error);
        m_jackOutput = jack.get();
        server = m_jackOutput;
        output = std::move(jack);
        if (!output) {
            std::fprintf(stderr, "drumkit: --jack: %s\n", error.c_str());
            return false;
        }
    } else {
        std::string error;
        output = openDesktopSoundOutput(m_options.audioOutput, engine::AudioEngine::kSampleRate,
                                        m_options.audioBufferFrames, error);
        if (!output) {
            std::fprintf(stderr, "drumkit: --audio pipewire: %s\n", error.c_str());
            return false;
        }
        server = dynamic_cast<PipeWireAudioOutput*>(output.get());
    }
    if (server) {
        m_serverReconnect = std::make_unique<SoundServerReconnect>(
            *server, m_services->audio(),
            [this](const std::string& line, const std::string& prompt) {
                m_notices.tell(line, prompt);
            });
    }
    m_services->audio().open(std::move(output), audio);
    return true;
}

void DesktopApp::installHost(bool virtualTime) {
    engine::HostMethodRegistry& hostMethods = m_services->hostMethods();
    if (m_hostInstaller) {
        m_hostInstaller(hostMethods);
        return;
    }
    m_host =
        std::make_unique<DesktopHost>(hostMethods, &m_services->audio(), m_resourceRoot + "/music",
                                      m_options.musicDirs, [this] { m_quitPrompt.onBackKey(); });
    m_host->setGiftAction([this] {
        AboutBox::show({DRUMKIT_VERSION, m_services->files().getWritablePath(),
                        m_services->settings().filePath()});
    });
    // The song folders are scanned on a worker thread; in virtual time the panel waits for
    // the list (nothing can freeze), in a window at most a tenth of a second.
    m_host->scanInBackground(m_services->mainThreadQueue(),
                             virtualTime ? DesktopHost::kWaitForever : 0.1);
}

void DesktopApp::setUpStage(bool virtualTime) {
    engine::Director& director = m_services->director();
    const engine::Size frame = m_window ? m_window->frameSizePixels()
                                        : engine::Size(static_cast<float>(m_options.width),
                                                       static_cast<float>(m_options.height));
    director.setOpenGLView(std::make_unique<engine::View>("drumkit", frame));
    if (virtualTime) {
        m_headlessLoop = std::make_unique<engine::HeadlessLoop>(director, *m_virtualClock);
        if (m_options.headless) m_headlessLoop->setAudio(&m_services->audio());
    }
}

bool DesktopApp::openMidi() {
    m_midi = std::make_unique<midi::MidiDrums>(m_services->audio());
    m_midi->setNotice([this](const std::string& line, const std::string& prompt) {
        m_notices.tell(line, prompt);
    });
    // Notes from the JACK server the sound goes to are played in its process call, at their
    // own frames.
    if (m_jackOutput) m_midi->playInJackHost(*m_jackOutput);
    std::string error;
    if (!m_midi->open(m_options.midiIn, m_options.midiChannel, error)) {
        std::fprintf(stderr, "drumkit: %s\n", error.c_str());
        return false;
    }
    if (m_jackOutput && m_midi->input().port().api == "JACK") {
        // Notes and sound on one JACK server: a note's frame says exactly where it goes.
        m_midi->setFrameMapping([out = m_jackOutput](uint32_t jackFrame, int64_t& sample) {
            return out->sampleForFrame(jackFrame, sample);
        });
    }
    if (m_window) {
        // A note wakes the window's wait for input, so it sounds after the live delay and
        // not at the next frame.
        m_window->setWakeCallback([this] { m_midi->poll(); });
        m_midi->input().setArrivalNotifier(&engine::SdlWindow::wake);
        if (midi::JackMidiVoices* voices = m_midi->callbackVoices()) {
            voices->setArrivalNotifier(&engine::SdlWindow::wake);
        }
    }
    return true;
}

void DesktopApp::pollInputsAndOutputs() {
    if (m_serverReconnect) m_serverReconnect->poll();
    if (m_midi) m_midi->poll();
    m_notices.update();
}

void DesktopApp::frame() {
    if (g_quitRequested) director().end();
    pollInputsAndOutputs();
    if (m_options.logEvents) logStartedSounds();
    m_headlessLoop->stepFrame();
    if (m_options.logEvents) logPanels();
    m_input.keyHints().update(m_clock->nowSeconds());
    if (m_window) m_window->present(director());
}

void DesktopApp::advance(double seconds) {
    const double end = m_clock->nowSeconds() + seconds - 1e-9;
    while (m_clock->nowSeconds() < end && !isQuitting()) advanceFrame();
}

void DesktopApp::advanceFrame() {
    if (m_window) {
        m_window->pumpEvents(0.0);
        if (m_window->isQuitRequested()) requestQuit();
    }
    frame();
}

void DesktopApp::touch(engine::TouchPhase phase, int id, engine::Vec2 designPoint) {
    m_input.scriptTouch(phase, id, designPoint);
}

void DesktopApp::key(const std::string& name) {
    const std::optional<ScriptKey> key = keyForName(name);
    if (!key) return;
    m_input.key(key->character, key->code, true, false);
    m_input.key(key->character, key->code, false, false);
}

void DesktopApp::wheel(engine::Vec2 designPoint, float clicks) {
    director().getEventDispatcher().dispatchMouseScroll(designPoint, clicks);
    engine::AutoreleasePool::drain();
}

void DesktopApp::pointer(engine::Vec2 designPoint) {
    director().getEventDispatcher().setPointerLocation(designPoint);
}

void DesktopApp::text(const std::string& text) {
    director().getEventDispatcher().dispatchText(text);
    engine::AutoreleasePool::drain();
}

bool DesktopApp::screenshot(const std::string& path, std::string& error) {
    if (m_window) {
        if (m_window->screenshot(director(), path)) return true;
        error = "could not write the screenshot " + path;
        return false;
    }
    const engine::Size frame = director().getOpenGLView()->getFrameSize();
    if (!m_offscreen) {
        m_offscreen = std::make_unique<engine::OffscreenRenderer>(static_cast<int>(frame.width),
                                                                  static_cast<int>(frame.height));
    }
    if (!m_offscreen->isValid() || !m_offscreen->screenshot(director(), path)) {
        error = "could not write the screenshot " + path;
        return false;
    }
    return true;
}

bool DesktopApp::dump(const std::string& path, std::string& error) {
    engine::Scene* scene = director().getRunningScene();
    const nlohmann::json tree = scene ? engine::dumpNodeTree(*scene) : nlohmann::json::object();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << tree.dump(1) << "\n";
    if (!out) {
        error = "could not write the node dump " + path;
        return false;
    }
    return true;
}

int DesktopApp::run() {
    // A script is checked whole before anything starts, so a bad line opens no window.
    std::vector<ScriptCommand> script;
    if (!m_options.scriptPath.empty()) {
        auto parsed = loadScript(m_options.scriptPath);
        if (auto* bad = std::get_if<ScriptError>(&parsed)) {
            std::fprintf(stderr, "drumkit: %s:%d: %s\n", m_options.scriptPath.c_str(), bad->line,
                         bad->message.c_str());
            return 2;
        }
        script = std::move(std::get<std::vector<ScriptCommand>>(parsed));
    }
    if (!start()) return 1;
    int code = 0;
    if (!m_options.scriptPath.empty()) {
        const ScriptOutcome outcome = runScript(script, *this, m_options.scriptPath);
        if (outcome.exitCode != 0) std::fprintf(stderr, "drumkit: %s\n", outcome.message.c_str());
        code = outcome.exitCode;
    } else if (m_options.headless) {
        advance(m_options.runSeconds);
    } else {
        runWindowLoop([] { return g_quitRequested.load(); });
    }
    finish();
    // What could not be saved was said on stderr when it happened; a run without a window has
    // no one to see a prompt, so its exit code tells it too.
    if (code == 0 && m_options.headless && engine::anySaveFailed()) code = 3;
    return code;
}

void DesktopApp::runWindowLoop(const std::function<bool()>& stop) {
    engine::WindowLoop loop(*m_window, director(), *m_clock);
    loop.setBeforeFrame([this, firstShownLogged = false]() mutable {
        pollInputsAndOutputs();
        if (m_options.logEvents) {
            logStartedSounds();
            logPanels();
            // When the window first showed a frame, on the monotonic clock (start-up timing).
            if (!firstShownLogged && m_window->firstFrameShownSeconds() >= 0) {
                firstShownLogged = true;
                std::fprintf(stderr, "drumkit: first frame shown t=%.6f\n",
                             m_window->firstFrameShownSeconds());
            }
        }
        m_input.keyHints().update(m_clock->nowSeconds());
    });
    if (m_options.logEvents) {
        // The moment each scene comes on stage, and the frame the preloading scene's last load
        // reported in, on the monotonic clock (start-up timing).
        loop.setAfterAdvance([this, shown = static_cast<const engine::Scene*>(nullptr),
                              loadsLogged = false]() mutable {
            const double now =
                std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                    .count();
            const engine::Scene* scene = director().getRunningScene();
            if (!scene) return;
            const engine::Node* top =
                scene->getChildren().empty() ? scene : scene->getChildren().front().get();
            if (scene != shown) {
                shown = scene;
                std::fprintf(stderr, "drumkit: scene %s (%s) on stage t=%.6f\n", scene->typeName(),
                             top->typeName(), now);
            }
            const auto* loading = dynamic_cast<const LoadScene*>(top);
            if (!loadsLogged && loading && loading->allLoadsReported()) {
                loadsLogged = true;
                std::fprintf(stderr, "drumkit: loads done t=%.6f\n", now);
            }
        });
    }
    // A song's progress moves without anything else changing.
    loop.setKeepAwake([this] { return audio().music().isPlaying(); });
    if (m_options.drawInline) loop.setDrawing(engine::WindowLoop::Drawing::inlineEveryFrame);
    loop.run(stop);
}

void DesktopApp::finish() {
    if (m_finished) return;
    m_finished = true;
    if (m_started) {
        m_app->applicationWillTerminate();
        m_services->settings().flush();
    }
    tearDown();
}

void DesktopApp::tearDown() {
    // MIDI stops first, so no hit arrives while the app comes down.
    m_midi.reset();
    m_loggedPrompt.reset();
    m_serverReconnect.reset();
    // The app, the window and the host go first; the stage comes down while the services are
    // still installed, then they are destroyed in their own order.
    m_app.reset();
    m_offscreen.reset();
    m_headlessLoop.reset();
    if (m_services) m_services->director().getEventDispatcher().setTextInputHost(nullptr);
    m_window.reset();
    m_host.reset();
    m_scope.reset();
    m_services.reset();
}

}  // namespace desktop
