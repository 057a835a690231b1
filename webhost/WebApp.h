#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/HostInput.h"
#include "desktop/Options.h"
#include "desktop/Script.h"
#include "desktop/ScriptRunner.h"
#include "engine/base/RefPtr.h"
#include "engine/runtime/EngineServices.h"
#include "engine/scene/Node.h"

namespace engine {
class BrowserFrameLoop;
class Clock;
class Director;
class HeadlessLoop;
class Node;
class OffscreenRenderer;
class Scene;
class VirtualClock;
class WebWindow;
}  // namespace engine

class AppDelegate;

namespace webhost {

class WebHost;

// Where the web program finds what it reads.
struct WebPaths {
    std::string resources;  // the generated pictures, sounds and songs
    std::string fonts;      // the bundled fonts
    std::string data;       // the writable folder, when the command line names none
};

// The program in the browser: the engine's services, the app and the web host's methods, and
// either
//   - in a tab: the page's canvas on the wall clock, one frame per browser frame, the sound
//     through the browser's audio; or
//   - headless (--headless, under node): virtual time, offscreen screenshots and the script
//     mode, the same run as the desktop program's headless one.
// Main thread only.
class WebApp : public desktop::ScriptTarget {
  public:
    WebApp(desktop::Options options, WebPaths paths);
    ~WebApp() override;
    WebApp(const WebApp&) = delete;
    WebApp& operator=(const WebApp&) = delete;

    // Sets up the services, the canvas (in a tab), the sound, the host and the stage, and
    // launches the app. False with a message on stderr when it cannot start.
    bool start();
    // In a tab: hands the frames to the browser and returns at once; the program then lives
    // between the browser's frames for as long as the page does.
    void runInBrowser();
    // Headless: runs the script (or the seconds of --run-seconds) to its end; the exit code.
    int runHeadless(const std::vector<desktop::ScriptCommand>& script);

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

  private:
    bool virtualTime() const { return m_options.headless; }
    // In a tab: the resources read into memory for every thread (ResidentFiles.h).
    void holdResources();
    void installServices();
    bool openWindow();
    void openSound();
    void setUpStage();
    // With --log-events (WebAppEventLog.cpp): touches as the engine takes them, every sound
    // started (logged before a frame), and after a frame the scene that came on stage, panels
    // as they come and go and each prompt's text.
    void installEventLog();
    void logSounds();
    void logStage();
    // What runs before every frame: the sounds' log and the key hints.
    void beforeFrame();
    void finish();

    desktop::Options m_options;
    WebPaths m_paths;
    std::unique_ptr<engine::Clock> m_clock;
    engine::VirtualClock* m_virtualClock = nullptr;
    // Destroyed bottom up: the app and the window first, then the host, then the scope, then
    // the services themselves.
    std::unique_ptr<engine::EngineServices> m_services;
    std::optional<engine::ServicesScope> m_scope;
    std::unique_ptr<WebHost> m_host;
    std::unique_ptr<engine::HeadlessLoop> m_headlessLoop;
    std::unique_ptr<engine::OffscreenRenderer> m_offscreen;
    std::unique_ptr<engine::WebWindow> m_window;
    std::unique_ptr<engine::BrowserFrameLoop> m_frameLoop;
    std::unique_ptr<AppDelegate> m_app;
    desktop::HostInput m_input;
    bool m_started = false;
    bool m_finished = false;
    const engine::Scene* m_loggedScene = nullptr;
    int m_loggedPanels = 0;  // bits: the three panels
    // The prompt logged last, held so that a new prompt never takes its address.
    engine::RefPtr<engine::Node> m_loggedPrompt;
};

}  // namespace webhost
