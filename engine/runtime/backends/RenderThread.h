#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/render/DrawList.h"

struct SDL_Renderer;
struct SDL_Window;

// The thread that owns a window's SDL renderer once the window is open: it draws the latest
// draw list handed to it and presents it (with vsync when the renderer has it), so the main
// thread never waits for drawing. A list handed over while an earlier one still waits replaces
// it: only the newest frame is drawn. Lists come back to the main thread to be destroyed or
// reused (their texture references are main-thread objects).

namespace engine {

class SdlRenderer;

class RenderThread {
  public:
    // Starts the thread. `renderer` plays the lists into `sdlRenderer`; both must outlive this.
    // `device` is held while the thread uses the renderer, so another thread can keep it off
    // for a moment (SDL's own handling of a window change touches the renderer).
    RenderThread(SDL_Window* window, SDL_Renderer* sdlRenderer, SdlRenderer& renderer,
                 std::mutex& device);
    // Stops and joins the thread; lists still held are destroyed on the calling (main) thread.
    ~RenderThread();
    RenderThread(const RenderThread&) = delete;
    RenderThread& operator=(const RenderThread&) = delete;

    // Main thread: hands over a list to draw and present.
    void submit(std::unique_ptr<DrawList> list);
    // Main thread: runs `work` on the render thread after everything handed over before it, and
    // waits for it (screenshots, reading the output size).
    void runAndWait(const std::function<void()>& work);
    // Main thread: waits until every list handed over has been drawn and shown.
    void waitUntilShown();
    // Main thread: a list done with, for recording the next frame into (empty when none); the
    // others done with are destroyed here.
    std::unique_ptr<DrawList> takeSpareList();
    // Lists shown so far (any thread).
    int64_t framesShown() const;
    // When the first list was shown, in seconds of the steady clock; negative until then (any
    // thread).
    double firstShownSeconds() const;

    // Any thread: true on the render thread.
    bool isRenderThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

  private:
    void loop();

    SDL_Window* m_window;
    SDL_Renderer* m_sdlRenderer;
    SdlRenderer& m_renderer;
    std::mutex& m_device;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::unique_ptr<DrawList> m_pending;
    const std::function<void()>* m_task = nullptr;
    std::vector<std::unique_ptr<DrawList>> m_finished;
    bool m_drawing = false;
    bool m_stop = false;
    int64_t m_shown = 0;
    double m_firstShownSeconds = -1;
    std::thread m_thread;
};

}  // namespace engine
