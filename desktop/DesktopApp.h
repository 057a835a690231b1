#pragma once

#include <functional>
#include <memory>
#include <string>

#include "desktop/Options.h"
#include "desktop/PadKeyboard.h"
#include "desktop/ScriptRunner.h"

namespace engine {
class ArmatureDataManager;
class AudioEngine;
class Clock;
class Director;
class FileUtils;
class HeadlessLoop;
class HostMethodRegistry;
class OffscreenRenderer;
class SdlWindow;
class SpriteFrameCache;
class TextRenderer;
class TextureCache;
class UserDefault;
class VirtualClock;
}  // namespace engine

class AppDelegate;

namespace desktop {

class DesktopHost;

// The whole program: the engine's services, the app, the desktop host, and the frame loop in a
// window or headless, optionally driven by a script. Main thread only.
class DesktopApp : public ScriptTarget {
  public:
    explicit DesktopApp(Options options);
    ~DesktopApp() override;

    // Runs the program to its end; the process exit code.
    int run();

    // Sets up the services and launches the app (run() calls it). False with a message on
    // stderr when the program cannot start (no display, no resources).
    bool start();
    // Installs the host methods instead of the desktop host (tests register only what they need).
    void setHostInstaller(std::function<void(engine::HostMethodRegistry&)> installer) {
        m_hostInstaller = std::move(installer);
    }
    // Asks the frame loop to end after the current frame (any thread: signal handlers too).
    static void requestQuit();

    // ScriptTarget.
    void advance(double seconds) override;
    void advanceFrame() override;
    void touch(engine::TouchPhase phase, int id, engine::Vec2 designPoint) override;
    void key(const std::string& name) override;
    void text(const std::string& text) override;
    void wheel(engine::Vec2 designPoint, float clicks) override;
    bool screenshot(const std::string& path, std::string& error) override;
    bool dump(const std::string& path, std::string& error) override;
    bool isQuitting() const override;

    // A key from the keyboard: pad keys become fingers, back keys go to the scene; while a text
    // field is edited every key goes to it.
    void handleKey(char character, int engineKeyCode, bool pressed, bool repeat);

    engine::Director& director() { return *m_director; }
    engine::AudioEngine& audio() { return *m_audio; }

  private:
    bool isTextFieldFocused() const;
    bool locateResources();
    void frame();
    void runWindowed();
    void finish();
    void installEventLog();
    void logStartedSounds();

    Options m_options;
    std::string m_resourceRoot;
    std::unique_ptr<engine::Clock> m_clock;
    engine::VirtualClock* m_virtualClock = nullptr;
    std::unique_ptr<engine::Director> m_director;
    std::unique_ptr<engine::FileUtils> m_files;
    std::unique_ptr<engine::UserDefault> m_settings;
    std::unique_ptr<engine::AudioEngine> m_audio;
    std::unique_ptr<engine::TextureCache> m_textures;
    std::unique_ptr<engine::SpriteFrameCache> m_frames;
    std::unique_ptr<engine::TextRenderer> m_text;
    std::unique_ptr<engine::ArmatureDataManager> m_armatures;
    std::unique_ptr<engine::HostMethodRegistry> m_hostMethods;
    std::unique_ptr<DesktopHost> m_host;
    std::unique_ptr<engine::HeadlessLoop> m_headlessLoop;
    std::unique_ptr<engine::OffscreenRenderer> m_offscreen;
    std::unique_ptr<engine::SdlWindow> m_window;
    std::unique_ptr<AppDelegate> m_app;
    PadKeyboard m_padKeyboard;
    std::function<void(engine::HostMethodRegistry&)> m_hostInstaller;
    double m_lastFrameSeconds = 0;
    size_t m_loggedSounds = 0;
    bool m_started = false;
    bool m_finished = false;
};

}  // namespace desktop
