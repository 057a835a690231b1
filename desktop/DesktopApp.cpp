#include "desktop/DesktopApp.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <fstream>

#include "AppDelegate.h"
#include "desktop/DesktopHost.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Context.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/HeadlessLoop.h"
#include "engine/runtime/HostMethodRegistry.h"
#include "engine/runtime/backends/OffscreenRenderer.h"
#include "engine/runtime/backends/SdlTextRenderer.h"
#include "engine/runtime/backends/SdlWindow.h"
#include "engine/scene/Armature.h"
#include "engine/scene/NodeDump.h"
#include "engine/scene/Scene.h"

namespace desktop {

namespace {

std::atomic<bool> g_quitRequested{false};

bool isDirectory(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

DesktopApp::DesktopApp(Options options) : m_options(std::move(options)) {}

DesktopApp::~DesktopApp() {
    finish();
}

void DesktopApp::requestQuit() {
    g_quitRequested = true;
}

bool DesktopApp::isQuitting() const {
    return g_quitRequested || (m_director && m_director->isQuitRequested());
}

bool DesktopApp::locateResources() {
    const char* candidates[] = {DRUMKIT_BUILD_RESOURCES, DRUMKIT_INSTALL_RESOURCES};
    for (const char* candidate : candidates) {
        if (isDirectory(std::string(candidate) + "/picture")) {
            m_resourceRoot = candidate;
            return true;
        }
    }
    std::fprintf(stderr,
                 "drumkit: the app's pictures and sounds were not found (looked in %s and %s)\n",
                 DRUMKIT_BUILD_RESOURCES, DRUMKIT_INSTALL_RESOURCES);
    return false;
}

bool DesktopApp::start() {
    if (m_started) return true;
    g_quitRequested = false;
    if (!locateResources()) return false;

    if (!m_options.headless) {
        engine::WindowOptions window;
        window.width = m_options.width;
        window.height = m_options.height;
        window.fullscreen = m_options.fullscreen;
        window.title = "drumkit";
        engine::WindowError error = engine::WindowError::none;
        m_window = engine::SdlWindow::open(window, &error);
        if (!m_window) {
            if (error == engine::WindowError::noDisplay) {
                std::fprintf(stderr,
                             "drumkit: no display to open a window on; run it with --headless\n");
            } else {
                std::fprintf(stderr, "drumkit: the window could not be opened\n");
            }
            return false;
        }
        m_window->input().setKeyCallback([this](const engine::KeyEvent& k) {
            // Back keys reach the scene from the window's input; here only the pad keys.
            if (k.keycode > 0 && k.keycode < 128) {
                m_padKeyboard.handleKey(static_cast<char>(k.keycode), k.pressed, k.repeat);
                engine::AutoreleasePool::drain();
            }
        });
    }

    // A script runs in virtual time, in a window too, so it gives the same result every run.
    if (m_options.headless || !m_options.scriptPath.empty()) {
        auto clock = std::make_unique<engine::VirtualClock>();
        m_virtualClock = clock.get();
        m_clock = std::move(clock);
    } else {
        m_clock = std::make_unique<engine::SystemClock>();
    }
    m_director = std::make_unique<engine::Director>(*m_clock);
    engine::Context& ctx = engine::context();
    ctx.director = m_director.get();

    m_files = std::make_unique<engine::FileUtils>();
    m_files->setResourceRoot(m_resourceRoot);
    m_files->setWritablePath(m_options.dataDir.empty() ? engine::FileUtils::defaultWritablePath()
                                                       : m_options.dataDir);
    ctx.fileUtils = m_files.get();
    m_settings = std::make_unique<engine::UserDefault>(*m_files);
    ctx.userDefault = m_settings.get();

    m_audio = std::make_unique<engine::AudioEngine>();
    engine::AudioOptions audio;
    audio.bufferFrames = m_options.audioBufferFrames;
    audio.headless = m_options.headless;
    audio.capturePath = m_options.audioCapturePath;
    m_audio->open(audio);
    m_audio->setPathResolver([files = m_files.get()](const std::string& name) {
        const std::string path = files->fullPathForFilename(name);
        return path.empty() ? name : path;
    });
    ctx.audio = m_audio.get();

    m_textures = std::make_unique<engine::TextureCache>();
    ctx.textureCache = m_textures.get();
    m_frames = std::make_unique<engine::SpriteFrameCache>();
    ctx.spriteFrameCache = m_frames.get();
    m_text = std::make_unique<engine::SdlTextRenderer>();
    ctx.textRenderer = m_text.get();
    m_armatures = std::make_unique<engine::ArmatureDataManager>();
    ctx.armatureData = m_armatures.get();

    m_hostMethods = std::make_unique<engine::HostMethodRegistry>();
    ctx.hostMethods = m_hostMethods.get();
    if (m_hostInstaller) {
        m_hostInstaller(*m_hostMethods);
    } else {
        m_host =
            std::make_unique<DesktopHost>(*m_hostMethods, m_resourceRoot + "/music",
                                          m_options.musicDirs, [] { DesktopApp::requestQuit(); });
    }

    const engine::Size frame = m_window ? m_window->frameSizePixels()
                                        : engine::Size(static_cast<float>(m_options.width),
                                                       static_cast<float>(m_options.height));
    m_director->setOpenGLView(std::make_unique<engine::View>("drumkit", frame));
    if (m_options.headless) {
        m_headlessLoop = std::make_unique<engine::HeadlessLoop>(*m_director, *m_virtualClock);
        m_headlessLoop->setAudioPull([audio = m_audio.get()](double seconds) {
            audio->pull(static_cast<int>(seconds * audio->sampleRate() + 0.5));
        });
    }

    if (m_options.logEvents) installEventLog();
    m_app = std::make_unique<AppDelegate>();
    if (m_window) {
        // A minimised window is the app in the background: the frame loop stops until it is back.
        m_window->setVisibilityCallback([this](bool visible) {
            if (visible) {
                m_app->applicationWillEnterForeground();
            } else {
                m_app->applicationDidEnterBackground();
            }
        });
    }
    m_app->initGLContextAttrs();
    if (!m_app->applicationDidFinishLaunching()) return false;
    m_started = true;
    m_lastFrameSeconds = m_clock->nowSeconds();
    return true;
}

void DesktopApp::installEventLog() {
    m_director->getTouchInput().setObserver(
        [](engine::TouchPhase phase, const engine::FingerReport& finger) {
            static const char* const names[] = {"began", "moved", "ended", "cancelled"};
            std::fprintf(stderr, "drumkit: touch %s id=%d at (%.1f, %.1f)\n",
                         names[static_cast<int>(phase)], finger.id, finger.location.x,
                         finger.location.y);
        });
}

void DesktopApp::logStartedSounds() {
    const auto& started = m_audio->startLog();
    for (; m_loggedSounds < started.size(); ++m_loggedSounds) {
        const engine::StartedVoice& v = started[m_loggedSounds];
        std::fprintf(stderr, "drumkit: sound %s gain %.3f at sample %lld\n", v.sound.c_str(),
                     v.gain, static_cast<long long>(v.sampleTime));
    }
}

void DesktopApp::frame() {
    if (g_quitRequested) m_director->end();
    if (m_options.logEvents) logStartedSounds();
    if (m_headlessLoop) {
        m_headlessLoop->stepFrame();
        return;
    }
    const double interval = m_director->getAnimationInterval();
    double dt = interval;
    if (m_virtualClock) {
        m_director->getMainThreadQueue().waitForTasks();
        m_virtualClock->advance(interval);
    } else {
        const double now = m_clock->nowSeconds();
        dt = now - m_lastFrameSeconds;
        m_lastFrameSeconds = now;
        // After a stall (a debugger, a suspended laptop) animations jump one frame, not minutes.
        if (dt > 0.25) dt = interval;
    }
    m_director->drawFrame(static_cast<float>(dt), nullptr);
    m_window->present(*m_director);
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
    m_director->getTouchInput().handle(phase, {{id, designPoint}});
    engine::AutoreleasePool::drain();
}

void DesktopApp::handleKey(char character, int engineKeyCode, bool pressed, bool repeat) {
    const auto code = static_cast<engine::KeyCode>(engineKeyCode);
    if (character && m_padKeyboard.handleKey(character, pressed, repeat)) {
        engine::AutoreleasePool::drain();
        return;
    }
    if (repeat) return;
    m_director->getEventDispatcher().dispatchKey(code, pressed);
    engine::AutoreleasePool::drain();
}

void DesktopApp::key(const std::string& name) {
    const std::optional<ScriptKey> key = keyForName(name);
    if (!key) return;
    handleKey(key->character, static_cast<int>(key->code), true, false);
    handleKey(key->character, static_cast<int>(key->code), false, false);
}

void DesktopApp::text(const std::string& text) {
    m_director->getEventDispatcher().dispatchText(text);
    engine::AutoreleasePool::drain();
}

bool DesktopApp::screenshot(const std::string& path, std::string& error) {
    if (m_window) {
        if (m_window->screenshot(*m_director, path)) return true;
        error = "could not write the screenshot " + path;
        return false;
    }
    const engine::Size frame = m_director->getOpenGLView()->getFrameSize();
    if (!m_offscreen) {
        m_offscreen = std::make_unique<engine::OffscreenRenderer>(static_cast<int>(frame.width),
                                                                  static_cast<int>(frame.height));
    }
    if (!m_offscreen->isValid() || !m_offscreen->screenshot(*m_director, path)) {
        error = "could not write the screenshot " + path;
        return false;
    }
    return true;
}

bool DesktopApp::dump(const std::string& path, std::string& error) {
    engine::Scene* scene = m_director->getRunningScene();
    const nlohmann::json tree = scene ? engine::dumpNodeTree(*scene) : nlohmann::json::object();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << tree.dump(1) << "\n";
    if (!out) {
        error = "could not write the node dump " + path;
        return false;
    }
    return true;
}

void DesktopApp::runWindowed() {
    while (!isQuitting()) {
        // Input is handled the moment it arrives; the wait ends when the next frame is due.
        const double due = m_lastFrameSeconds + m_director->getAnimationInterval();
        const double wait = due - m_clock->nowSeconds();
        m_window->pumpEvents(wait > 0 ? wait : 0.0);
        if (m_window->isQuitRequested()) requestQuit();
        if (m_clock->nowSeconds() >= due) frame();
    }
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
        runWindowed();
    }
    finish();
    return code;
}

void DesktopApp::finish() {
    if (m_finished || !m_started) return;
    m_finished = true;
    // Loaders still reading (a window closed during the preload) finish before anything they
    // report to goes away; their completions are dropped with the queue.
    m_director->getMainThreadQueue().waitForTasks();
    if (m_app) m_app->applicationWillTerminate();
    m_director->purge();
    if (m_settings) m_settings->flush();
    m_audio->close();
    engine::AutoreleasePool::drain();
    m_host.reset();
    engine::Context& ctx = engine::context();
    ctx = engine::Context{};
}

}  // namespace desktop
