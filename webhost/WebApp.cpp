/*
 * Builds the program, drives its frames and takes it down again, either in a browser tab on the
 * wall clock or headless on a virtual clock. start() comes first and sets up the services, window,
 * sound, host and stage in that order, since each step uses what the earlier ones made. After it,
 * runInBrowser() hands the frames to the browser loop, while runHeadless() steps them itself, with
 * a script calling back into the input, screenshot and dump methods. Both ways share beforeFrame()
 * and logStage(), and both end in finish(), which lets the parts go in an order that keeps
 * borrowed pointers valid.
 */
#include "webhost/WebApp.h"

#include <cstdio>
#include <fstream>

#include "AppDelegate.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/ResidentFiles.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/TouchInput.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SaveFailures.h"
#include "engine/io/UserDefault.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/HeadlessLoop.h"
#include "engine/runtime/View.h"
#include "engine/runtime/backends/FreeTypeTextRenderer.h"
#include "engine/runtime/backends/OffscreenRenderer.h"
#include "engine/runtime/backends/web/BrowserFrameLoop.h"
#include "engine/runtime/backends/web/BundledFonts.h"
#include "engine/runtime/backends/web/WebSoundOutput.h"
#include "engine/runtime/backends/web/WebWindow.h"
#include "engine/scene/NodeDump.h"
#include "engine/scene/Scene.h"
#include "webhost/WebHost.h"

namespace webhost {

WebApp::WebApp(desktop::Options options, WebPaths paths)
    : m_options(std::move(options)), m_paths(std::move(paths)) {}

WebApp::~WebApp() {
    // Does nothing after runHeadless(), which has finished already; otherwise this is where the
    // app is ended.
    finish();
}

bool WebApp::isQuitting() const {
    // Without services, before start() or after finish(), the answer is false.
    return m_services && m_services->director().isQuitRequested();
}

bool WebApp::start() {
    if (m_started) return true;
    engine::setBundledFontFolder(m_paths.fonts);
    // Has to come before startLoadingEarly(), whose worker threads read the held files.
    if (!virtualTime()) holdResources();
    installServices();
    // On the wall clock the loads start now and run while the canvas and the sound open.
    if (!virtualTime()) m_app->startLoadingEarly();
    if (!virtualTime() && !openWindow()) return false;
    openSound();
    m_host = std::make_unique<WebHost>(*m_services, m_paths.resources);
    setUpStage();
    if (m_options.logEvents) installEventLog();
    m_app->initGLContextAttrs();
    // The early loads that finished while the canvas and the sound opened are taken in now, the
    // splash among them, so the first frame shows it without decoding it again.
    if (!virtualTime()) m_services->mainThreadQueue().drain();
    if (!m_app->applicationDidFinishLaunching()) return false;
    // Set only once the app has launched: after a failed start, finish() releases the parts but
    // neither tells the app to terminate nor flushes the settings.
    m_started = true;
    return true;
}

void WebApp::holdResources() {
    // In a tab every file call of a worker thread waits for the page's thread, which is busy
    // opening the canvas and the sound just when the early loads run: they read the resources
    // from memory instead. Without them held the loads still work, only later.
    std::string error;
    auto held = engine::ResidentFiles::read(m_paths.resources, error);
    if (!held) {
        engine::log("WebApp: the resources stay in the file system: %s", error.c_str());
        return;
    }
    engine::holdResidentFiles(std::move(held));
}

void WebApp::installServices() {
    if (virtualTime()) {
        auto clock = std::make_unique<engine::VirtualClock>();
        // m_clock owns the clock but knows it only as a Clock; this pointer keeps the virtual type
        // that the audio options and the headless loop are given.
        m_virtualClock = clock.get();
        m_clock = std::move(clock);
    } else {
        m_clock = std::make_unique<engine::SystemClock>();
    }
    engine::EngineServices::Setup setup;
    setup.resourceRoot = m_paths.resources;
    setup.writablePath = m_options.dataDir.empty() ? m_paths.data : m_options.dataDir;
    m_services = std::make_unique<engine::EngineServices>(*m_clock, setup);
    m_services->setTextRenderer(
        std::make_unique<engine::FreeTypeTextRenderer>(&m_services->files()));
    // The scope is entered before the app is constructed, and finish() leaves it only after the
    // app is gone, so the app lives wholly inside it.
    m_scope.emplace(*m_services);
    m_app = std::make_unique<AppDelegate>();
}

bool WebApp::openWindow() {
    m_window = engine::WebWindow::open(m_services->director());
    if (!m_window) {
        std::fprintf(stderr, "drumkit: the page's canvas could not be drawn on\n");
        return false;
    }
    // Back keys reach the scene from the window's input; the host takes the pad keys and the
    // key hints' F1 and H.
    m_window->input().setKeyCallback([this](const engine::KeyEvent& k) {
        m_input.windowKey(k.character, k.code, k.pressed, k.repeat, k.shift);
    });
    m_window->input().stopTextInput();
    // The dispatcher is given a plain pointer into the window, which finish() sets back to null
    // before it destroys the window.
    m_services->director().getEventDispatcher().setTextInputHost(&m_window->input());
    // A hidden page is the app in the background.
    m_window->setVisibilityCallback(
        [this](bool visible) { desktop::followWindowVisibility(m_app.get(), visible); });
    return true;
}

void WebApp::openSound() {
    engine::AudioOptions audio;
    audio.capturePath = m_options.audioCapturePath;
    if (virtualTime()) {
        // The frame loop has the mixer render on the virtual clock.
        audio.headless = true;
        audio.clock = m_virtualClock;
        audio.bufferFrames = m_options.audioBufferFrames;
        m_services->audio().open(audio);
        return;
    }
    auto output =
        engine::openWebSoundOutput(engine::AudioEngine::kSampleRate, m_options.audioBufferFrames);
    // When the browser gives no sound output, the audio is left unopened and start() carries on,
    // unlike a canvas that fails to open.
    if (output) m_services->audio().open(std::move(output), audio);
}

void WebApp::setUpStage() {
    engine::Director& director = m_services->director();
    // Headless there is no window, so the frame takes its size from the options' width and height.
    const engine::Size frame = m_window ? m_window->frameSizePixels()
                                        : engine::Size(static_cast<float>(m_options.width),
                                                       static_cast<float>(m_options.height));
    director.setOpenGLView(std::make_unique<engine::View>("drumkit", frame));
    if (virtualTime()) {
        m_headlessLoop = std::make_unique<engine::HeadlessLoop>(director, *m_virtualClock);
        m_headlessLoop->setAudio(&m_services->audio());
    } else {
        // The loop is handed the window, the director and the clock by reference, so it must be
        // gone before any of them; finish() resets it first.
        m_frameLoop = std::make_unique<engine::BrowserFrameLoop>(*m_window, director, *m_clock);
        m_frameLoop->setBeforeFrame([this] { beforeFrame(); });
        if (m_options.logEvents) m_frameLoop->setAfterAdvance([this] { logStage(); });
        // A song's progress moves without anything else changing.
        m_frameLoop->setKeepAwake([this] { return m_services->audio().music().isPlaying(); });
    }
}

void WebApp::beforeFrame() {
    if (m_options.logEvents) logSounds();
    m_input.keyHints().update(m_clock->nowSeconds());
}

void WebApp::runInBrowser() {
    // Headless no browser loop is made, so the call has no effect.
    if (m_frameLoop) m_frameLoop->start();
}

int WebApp::runHeadless(const std::vector<desktop::ScriptCommand>& script) {
    int code = 0;
    if (!m_options.scriptPath.empty()) {
        const desktop::ScriptOutcome outcome =
            desktop::runScript(script, *this, m_options.scriptPath);
        if (outcome.exitCode != 0) std::fprintf(stderr, "drumkit: %s\n", outcome.message.c_str());
        code = outcome.exitCode;
    } else {
        advance(m_options.runSeconds);
    }
    // Finishing comes before the check for failed saves, so that a failure in the last settings
    // flush counts too. Code 3 is given only when the script left 0; a script's own failure code
    // is kept.
    finish();
    if (code == 0 && engine::anySaveFailed()) code = 3;
    return code;
}

void WebApp::advance(double seconds) {
    // The small allowance keeps rounding from adding a frame. With steps of 0.1 s, ten of them sum
    // to 0.9999999999999999, still below 1.0, and an eleventh would run; against 0.999999999 the
    // loop stops after ten. Zero seconds runs no frame.
    const double end = m_clock->nowSeconds() + seconds - 1e-9;
    while (m_clock->nowSeconds() < end && !isQuitting()) advanceFrame();
}

void WebApp::advanceFrame() {
    // The same order as the browser loop's callbacks: sounds and key hints before the frame, the
    // stage log after it. It needs the headless loop, which setUpStage() makes only on virtual
    // time.
    beforeFrame();
    m_headlessLoop->stepFrame();
    if (m_options.logEvents) logStage();
}

void WebApp::touch(engine::TouchPhase phase, int id, engine::Vec2 designPoint) {
    m_input.scriptTouch(phase, id, designPoint);
}

void WebApp::key(const std::string& name) {
    const std::optional<desktop::ScriptKey> key = desktop::keyForName(name);
    // An unknown name is passed over without a message.
    if (!key) return;
    // Press and release go out in one call, with no frame between them.
    m_input.key(key->character, key->code, true, false);
    m_input.key(key->character, key->code, false, false);
}

void WebApp::wheel(engine::Vec2 designPoint, float clicks) {
    m_services->director().getEventDispatcher().dispatchMouseScroll(designPoint, clicks);
    // Scripted input arrives between frames, so objects autoreleased while it was handled are let
    // go here rather than at some later drain.
    engine::AutoreleasePool::drain();
}

void WebApp::pointer(engine::Vec2 designPoint) {
    m_services->director().getEventDispatcher().setPointerLocation(designPoint);
}

void WebApp::text(const std::string& text) {
    m_services->director().getEventDispatcher().dispatchText(text);
    engine::AutoreleasePool::drain();
}

bool WebApp::screenshot(const std::string& path, std::string& error) {
    const engine::Size frame = m_services->director().getOpenGLView()->getFrameSize();
    // Made at the first screenshot and kept for later ones, at the frame size of that moment; a
    // run without screenshots never creates it.
    if (!m_offscreen) {
        m_offscreen = std::make_unique<engine::OffscreenRenderer>(static_cast<int>(frame.width),
                                                                  static_cast<int>(frame.height));
    }
    if (!m_offscreen->isValid() || !m_offscreen->screenshot(m_services->director(), path)) {
        error = "could not write the screenshot " + path;
        return false;
    }
    return true;
}

bool WebApp::dump(const std::string& path, std::string& error) {
    engine::Scene* scene = m_services->director().getRunningScene();
    // With no scene running, the file still gets written, holding an empty object.
    const nlohmann::json tree = scene ? engine::dumpNodeTree(*scene) : nlohmann::json::object();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << tree.dump(1) << "\n";
    // A file that could not be opened is caught here as well, since writing to a failed stream
    // leaves it failed.
    if (!out) {
        error = "could not write the node dump " + path;
        return false;
    }
    return true;
}

// Safe to call again, and after a start() that stopped part way: the flag ends a second call, and
// resetting a part that was never made does nothing.
void WebApp::finish() {
    if (m_finished) return;
    m_finished = true;
    if (m_started) {
        // The app is told first and the settings are flushed after, so a setting it changes while
        // terminating is still written.
        m_app->applicationWillTerminate();
        m_services->settings().flush();
    }
    m_frameLoop.reset();
    // The held prompt is a scene node, so it is released while the app and the services still
    // exist.
    m_loggedPrompt.reset();
    m_app.reset();
    m_offscreen.reset();
    m_headlessLoop.reset();
    // The services are missing when start() never ran, hence the test.
    if (m_services) m_services->director().getEventDispatcher().setTextInputHost(nullptr);
    m_window.reset();
    m_host.reset();
    m_scope.reset();
    // The services were built on a reference to m_clock, so they go here while the clock stays
    // until the members are destroyed.
    m_services.reset();
}

}  // namespace webhost
