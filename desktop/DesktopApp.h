#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "desktop/HostInput.h"
#include "desktop/KeyHints.h"
#include "desktop/Options.h"
#include "desktop/PlayerNotices.h"
#include "desktop/QuitPrompt.h"
#include "desktop/ScriptRunner.h"
#include "engine/base/RefPtr.h"
#include "engine/runtime/EngineServices.h"
#include "engine/scene/Node.h"

namespace engine {
class AudioEngine;
class Clock;
class Director;
class HeadlessLoop;
class HostMethodRegistry;
class OffscreenRenderer;
class SdlWindow;
class VirtualClock;
}  // namespace engine

class AppDelegate;

namespace desktop {

class DesktopHost;
class JackAudioOutput;
class SoundServerReconnect;
namespace midi {
class MidiDrums;
}

// The whole program: the engine's services, the app, the desktop host, and the frame loop in a
// window or headless, optionally driven by a script. A script runs in virtual time, in a window
// too (the headless loop's frames, each then shown), so it gives the same result every run; a
// window without a script runs on the wall clock (the window loop). Main thread only.
class DesktopApp : public ScriptTarget {
  public:
    explicit DesktopApp(Options options);
    ~DesktopApp() override;

    // Runs the program to its end; the process exit code.
    int run();

    // Sets up the services and launches the app (run() calls it). False with a message on
    // stderr when the program cannot start (no display, no resources).
    bool start();
    // In a window on the wall clock: runs the frame loop until the window closes, the app quits
    // or `stop` answers true (asked at least every quarter of a second).
    void runWindowLoop(const std::function<bool()>& stop);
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
    void pointer(engine::Vec2 designPoint) override;
    bool screenshot(const std::string& path, std::string& error) override;
    bool dump(const std::string& path, std::string& error) override;
    bool isQuitting() const override;

    // The keys and script fingers the program takes before the scene.
    HostInput& input() { return m_input; }

    engine::Director& director();
    engine::AudioEngine& audio();
    engine::EngineServices& services() { return *m_services; }
    // The window; nullptr headless.
    engine::SdlWindow* window() { return m_window.get(); }
    const KeyHints& keyHints() const { return m_input.keyHints(); }
    const QuitPrompt& quitPrompt() const { return m_quitPrompt; }
    // The MIDI drum input, when --midi-in opened one.
    midi::MidiDrums* midiDrums() { return m_midi.get(); }

  private:
    bool locateResources();
    // Sets up everything start() needs, step by step; false (reported) at the first step that
    // fails.
    bool launch();
    // The clock (virtual for scripts and headless runs), the services, their scope and the app.
    void installServices(bool virtualTime);
    bool openWindow();
    // The sound output: the frame loop headless, else JACK or the sound device.
    bool openSound();
    // The desktop host's methods (or the test's), the About box and the song scan.
    void installHost(bool virtualTime);
    // The view at the window's size, and the headless frame loop in virtual time.
    void setUpStage(bool virtualTime);
    // The --midi-in port, its notices, and its wake-up of the window.
    bool openMidi();
    void tearDown();
    void frame();
    void finish();
    void installEventLog();
    void logStartedSounds();
    // With --log-events: a line when a panel of the play surface or the quit box comes or goes,
    // and one with the text of each prompt shown.
    void logPanels();
    // The sound server and the MIDI port, watched in every frame.
    void pollInputsAndOutputs();

    Options m_options;
    std::string m_resourceRoot;
    // The back key's question; outlives every scene.
    QuitPrompt m_quitPrompt{[] { DesktopApp::requestQuit(); }};
    std::unique_ptr<engine::Clock> m_clock;
    engine::VirtualClock* m_virtualClock = nullptr;
    // Destroyed bottom up: the app and the window first, then the host, then the scope (the
    // stage comes down while the services are installed), then the services themselves.
    std::unique_ptr<engine::EngineServices> m_services;
    std::optional<engine::ServicesScope> m_scope;
    std::unique_ptr<DesktopHost> m_host;
    std::unique_ptr<engine::HeadlessLoop> m_headlessLoop;
    std::unique_ptr<engine::OffscreenRenderer> m_offscreen;
    std::unique_ptr<engine::SdlWindow> m_window;
    std::unique_ptr<AppDelegate> m_app;
    HostInput m_input;
    std::unique_ptr<midi::MidiDrums> m_midi;
    JackAudioOutput* m_jackOutput = nullptr;  // owned by the audio engine, when --jack
    std::unique_ptr<SoundServerReconnect> m_serverReconnect;
    PlayerNotices m_notices;
    std::function<void(engine::HostMethodRegistry&)> m_hostInstaller;
    bool m_started = false;
    bool m_finished = false;
    int m_loggedPanels = 0;   // bits: the three panels, the quit box
    int m_restingPanels = 0;  // the same bits: those at rest when last logged
    // The prompt logged last, held so that a new prompt never takes its address.
    engine::RefPtr<engine::Node> m_loggedPrompt;
};

}  // namespace desktop
