#include "engine/runtime/backends/RenderThread.h"

#include <SDL.h>

#include <chrono>

#include "engine/runtime/backends/SdlRenderer.h"

namespace engine {

RenderThread::RenderThread(SDL_Window* window, SDL_Renderer* sdlRenderer, SdlRenderer& renderer,
                           std::mutex& device)
    : m_window(window), m_sdlRenderer(sdlRenderer), m_renderer(renderer), m_device(device) {
    // An OpenGL context is current on one thread at a time: the main thread made it when the
    // renderer was created and gives it up; the renderer makes it current on its own thread.
    if (SDL_GL_GetCurrentContext()) SDL_GL_MakeCurrent(m_window, nullptr);
    m_thread = std::thread([this] { loop(); });
}

RenderThread::~RenderThread() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
    m_pending.reset();
    m_finished.clear();
}

void RenderThread::loop() {
    // Below the main thread once the first frame is up: waking a thread the scheduler favours
    // hands it the processor at once, and the main thread would wait for the drawing it gave
    // away (measured on a busy machine: 1 to 5 ms per hand-over at normal or high priority, none
    // at low). Until then nothing waits for it but the first sight of the window.
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || m_pending || m_task; });
        if (m_task) {
            const std::function<void()>* task = m_task;
            m_drawing = true;
            lock.unlock();
            {
                std::lock_guard<std::mutex> device(m_device);
                (*task)();
            }
            lock.lock();
            m_task = nullptr;
            m_drawing = false;
            m_done.notify_all();
            continue;
        }
        if (m_pending) {
            std::unique_ptr<DrawList> list = std::move(m_pending);
            m_drawing = true;
            lock.unlock();
            {
                std::lock_guard<std::mutex> device(m_device);
                m_renderer.draw(*list);
                SDL_RenderPresent(m_sdlRenderer);
            }
            lock.lock();
            m_drawing = false;
            if (m_shown++ == 0) {
                m_firstShownSeconds = std::chrono::duration<double>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count();
                SDL_SetThreadPriority(SDL_THREAD_PRIORITY_LOW);
            }
            m_finished.push_back(std::move(list));
            m_done.notify_all();
            continue;
        }
        if (m_stop) break;
    }
    lock.unlock();
    std::lock_guard<std::mutex> device(m_device);
    // Hands the context back, so the main thread can take the renderer down.
    if (SDL_GL_GetCurrentContext()) SDL_GL_MakeCurrent(m_window, nullptr);
}

void RenderThread::submit(std::unique_ptr<DrawList> list) {
    std::unique_ptr<DrawList> replaced;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        replaced = std::move(m_pending);
        m_pending = std::move(list);
        // A frame never drawn still goes back to the main thread, destroyed with the others.
        if (replaced) m_finished.push_back(std::move(replaced));
    }
    m_wake.notify_all();
}

void RenderThread::runAndWait(const std::function<void()>& work) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // After the list waiting now, as if it had been shown first.
    m_done.wait(lock, [this] { return !m_pending && !m_task; });
    m_task = &work;
    m_wake.notify_all();
    m_done.wait(lock, [this, &work] { return m_task != &work; });
}

void RenderThread::waitUntilShown() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return !m_pending && !m_task && !m_drawing; });
}

std::unique_ptr<DrawList> RenderThread::takeSpareList() {
    std::vector<std::unique_ptr<DrawList>> finished;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        finished.swap(m_finished);
    }
    if (finished.empty()) return nullptr;
    std::unique_ptr<DrawList> spare = std::move(finished.back());
    finished.pop_back();
    return spare;  // the rest, with their texture references, go here on the main thread
}

int64_t RenderThread::framesShown() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_shown;
}

double RenderThread::firstShownSeconds() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_firstShownSeconds;
}

}  // namespace engine
