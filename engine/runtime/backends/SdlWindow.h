#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/runtime/backends/SdlInput.h"

struct SDL_Window;
struct SDL_Renderer;

// The desktop window: a resizable SDL window with an SDL renderer (vsync when the driver offers
// it), the input it receives, and drawing of the director's stage into it. A resize keeps the
// design size and letterboxes: the view switches to the ShowAll policy with the new frame size.
// The frame size is always what the renderer really draws into, checked before every frame as
// well as on resize events (a full-screen request without a window manager may leave the
// window at its old size, or change it without an event).
// Main thread only; one window per process.

namespace engine {

class Director;
class SdlRenderer;

struct WindowOptions {
    std::string title = "drumkit";
    int width = 1280;  // pixels of the window's drawable area when not fullscreen
    int height = 720;
    bool fullscreen = false;  // the desktop's full screen
    bool vsync = true;
    int minWidth = 320;  // the window cannot be made smaller than this (nor than width x height)
    int minHeight = 240;
    std::string iconPath;  // a PNG for the window's icon; none when empty or unreadable
};

enum class WindowError {
    none,
    noDisplay,  // no display to open a window on (run headless instead)
    failed,     // a display exists but the window or renderer could not be made
};

class SdlWindow {
  public:
    // Opens the window; nullptr with the reason on failure (logged, except a missing display,
    // which the caller reports).
    // Its input goes to `director`, which must outlive the window.
    static std::unique_ptr<SdlWindow> open(const WindowOptions& options, Director& director,
                                           WindowError* error = nullptr);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // The drawable size in pixels: the frame size to hand to the view.
    Size frameSizePixels() const;
    SdlInput& input() { return m_input; }
    SdlRenderer& renderer() { return *m_renderer; }
    bool hasVsync() const { return m_vsync; }

    // Handles SDL events as they arrive for up to `maxWaitSeconds` (0: only those waiting now):
    // input goes to the director, a resize updates its view, a close sets the quit flag.
    // Returns early once quit is requested.
    void pumpEvents(double maxWaitSeconds);
    bool isQuitRequested() const { return m_quitRequested; }
    void requestQuit() { m_quitRequested = true; }
    bool isMinimized() const { return m_minimized; }
    // Any thread: makes pumpEvents run the wake callback on the main thread as soon as it can,
    // so work that arrives off the main thread (MIDI notes) is handled at once, not at the next
    // frame. Wakes that come while one is pending are merged.
    static void wake();
    void setWakeCallback(std::function<void()> callback) { m_wakeCallback = std::move(callback); }
    // Called with false when the window is minimised and true when it is shown again.
    void setVisibilityCallback(std::function<void(bool visible)> callback) {
        m_visibilityCallback = std::move(callback);
    }

    // Draws the director's stage and shows it.
    void present(Director& director);
    // Draws the director's stage and writes it as a PNG (not shown); false (logged) on failure.
    bool screenshot(Director& director, const std::string& path);

  private:
    explicit SdlWindow(Director& director);
    void handleWindowEvent(const union SDL_Event& event);
    void updateSizes();
    // Hands the renderer's output size to the view when it differs from the view's frame.
    void followOutputSize();
    void draw(Director& director);

    Director& m_director;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_sdlRenderer = nullptr;
    std::unique_ptr<SdlRenderer> m_renderer;
    SdlInput m_input;
    bool m_vsync = false;
    bool m_quitRequested = false;
    bool m_minimized = false;
    bool m_videoStarted = false;
    std::function<void(bool)> m_visibilityCallback;
    std::function<void()> m_wakeCallback;
};

}  // namespace engine
