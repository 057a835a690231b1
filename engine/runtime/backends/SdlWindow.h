#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/runtime/backends/SdlInput.h"

struct SDL_Window;
struct SDL_Renderer;

// The desktop window: a resizable SDL window with an SDL renderer (vsync when the driver offers
// it), the input it receives, and drawing of the director's stage into it. The window and the
// renderer are made on the main thread; from then on only the window's render thread calls the
// renderer: the main thread records the stage into a draw list and hands it over, and a frame
// whose drawing is the same as the one shown is not drawn again. A resize keeps the
// design size and letterboxes: the view switches to the ShowAll policy with the new frame size.
// The frame size is always what the renderer really draws into, checked before every frame as
// well as on resize events (a full-screen request without a window manager may leave the
// window at its old size, or change it without an event).
// Main thread only (apart from wake); one window per process.

namespace engine {

class Director;
class RenderThread;
class SdlRenderer;
struct DrawList;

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

    // True when events were handled since the last call (input, a window change, a wake).
    bool takeActivity() {
        const bool had = m_activity;
        m_activity = false;
        return had;
    }

    // Records the director's stage and hands it to the render thread to draw and show, unless
    // it draws exactly what was shown last (and nothing asked for a redraw since: a resize, an
    // expose). Returns whether a new frame was handed over. Never waits for drawing.
    bool present(Director& director);
    // Hands the render thread a frame of nothing (cleared and shown), the least a frame costs.
    void presentBlank();
    // The names of the video driver and the renderer in use.
    std::string driverName() const;
    // The next present draws even if the drawing is the same.
    void requestRedraw() { m_redraw = true; }
    // Waits until the render thread has shown every frame handed over.
    void waitUntilShown();
    // Frames the render thread has shown.
    int64_t framesShown() const;
    // When the first frame was shown, in seconds of the steady clock; negative until then.
    double firstFrameShownSeconds() const;
    // Draws the director's stage and writes it as a PNG (not shown); false (logged) on failure.
    bool screenshot(Director& director, const std::string& path);

  private:
    explicit SdlWindow(Director& director);
    void handleWindowEvent(const union SDL_Event& event);
    void updateSizes();
    // Hands the renderer's output size to the view when it differs from the view's frame.
    void followOutputSize();
    // Records the stage into m_current, for the output size of now.
    void record(Director& director);

    Director& m_director;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_sdlRenderer = nullptr;
    std::unique_ptr<SdlRenderer> m_renderer;
    std::unique_ptr<RenderThread> m_renderThread;
    std::unique_ptr<DrawList> m_current;  // recorded this frame
    std::unique_ptr<DrawList> m_shown;    // the last handed over
    SdlInput m_input;
    bool m_vsync = false;
    bool m_activity = false;
    bool m_redraw = true;  // the next frame is drawn even if it looks the same
    bool m_quitRequested = false;
    bool m_minimized = false;
    bool m_videoStarted = false;
    std::function<void(bool)> m_visibilityCallback;
    std::function<void()> m_wakeCallback;
};

}  // namespace engine
