#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/runtime/backends/SdlInput.h"

struct SDL_Window;
struct SDL_Renderer;

// The window in a browser tab: the page's canvas, drawn through SDL's renderer (WebGL) on the
// page's thread, which owns the WebGL context, so the draw list is played there as the headless
// path plays it. The canvas follows the size the page's style gives it, and its backing store is
// that size times the device pixel ratio, so a dense screen draws sharp. Mouse, touches (each
// finger its own) and keys reach the director through SdlInput, as on the desktop. A frame
// whose drawing equals the one shown is not drawn again. Main thread only; one per page.

namespace engine {

class Director;
class SdlRenderer;
struct DrawList;

class WebWindow {
  public:
    // Opens the canvas's window; nullptr (logged) when SDL cannot make it or its renderer.
    // Its input goes to `director`, which must outlive the window.
    static std::unique_ptr<WebWindow> open(Director& director);
    ~WebWindow();
    WebWindow(const WebWindow&) = delete;
    WebWindow& operator=(const WebWindow&) = delete;

    // The canvas's backing size in pixels: the frame size to hand to the view.
    Size frameSizePixels() const;
    SdlInput& input() { return m_input; }

    // Handles the events waiting now: a resize updates the view. Input does not wait for it:
    // touches, mouse, keys and text reach the director the moment the page hands them to SDL,
    // between two frames, so a hit sounds without waiting for the next animation frame.
    void pumpEvents();
    // True when events were handled since the last call.
    bool takeActivity() {
        const bool had = m_activity;
        m_activity = false;
        return had;
    }
    // Called with false when the page is hidden and true when it shows again.
    void setVisibilityCallback(std::function<void(bool visible)> callback) {
        m_visibilityCallback = std::move(callback);
    }

    // Records the director's stage and, unless it draws exactly what is shown, draws and shows
    // it. Returns whether it drew.
    bool present(Director& director);
    // The next present draws even if the drawing is the same.
    void requestRedraw() { m_redraw = true; }
    // The names of the video driver and the renderer in use.
    std::string driverName() const;

  private:
    explicit WebWindow(Director& director);
    // SDL's event filter: input handled at once (and not queued), the rest queued.
    static int handleAtOnce(void* window, union SDL_Event* event);
    void handleWindowEvent(const union SDL_Event& event);
    // Hands the canvas's size to the input and, when it changed, to the view.
    void followOutputSize();

    Director& m_director;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_sdlRenderer = nullptr;
    std::unique_ptr<SdlRenderer> m_renderer;
    std::unique_ptr<DrawList> m_current;  // recorded this frame
    std::unique_ptr<DrawList> m_shown;    // the last drawn
    SdlInput m_input;
    bool m_activity = false;
    bool m_handling = false;  // inside handleAtOnce: what the app pushes meanwhile is queued
    bool m_redraw = true;
    bool m_hidden = false;
    bool m_videoStarted = false;
    std::function<void(bool)> m_visibilityCallback;
};

}  // namespace engine
