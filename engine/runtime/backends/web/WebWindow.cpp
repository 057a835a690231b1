/*
 * Shows the director's stage on the page's canvas and passes the page's events on to it. Input is
 * handled inside SDL's event filter as it is pushed, while window events wait in the queue for
 * pumpEvents(). present() records the stage into one draw list, compares it with the list last
 * shown and swaps the two after drawing. Resizes, exposure and reappearance set m_redraw, which
 * forces a draw even when the lists match.
 */
#include "engine/runtime/backends/web/WebWindow.h"

#include <SDL.h>

#include <vector>

#include "engine/base/Log.h"
#include "engine/render/DrawList.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/backends/SdlRenderer.h"

namespace engine {

namespace {

bool isInput(Uint32 type) {
    switch (type) {
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING:
            return true;
        default:
            return false;
    }
}

}  // namespace

WebWindow::WebWindow(Director& director) : m_director(director), m_input(director) {}

int WebWindow::handleAtOnce(void* user, SDL_Event* event) {
    auto* window = static_cast<WebWindow*>(user);
    // Input pushed while a batch is being handled would enter handleBatch() a second time from
    // within itself; returning 1 leaves it in the queue for pumpEvents().
    if (window->m_handling || !isInput(event->type)) return 1;
    window->m_handling = true;
    // Events taken here never reach pumpEvents(), so takeActivity() would miss them without this.
    window->m_activity = true;
    window->m_input.handleBatch({*event});
    window->m_handling = false;
    return 0;
}

std::unique_ptr<WebWindow> WebWindow::open(Director& director) {
    std::unique_ptr<WebWindow> window(new WebWindow(director));
    // SDL listens for keys on the whole page (its default here), so no click on the canvas is
    // needed before the pad keys play.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log("WebWindow: SDL's video does not start: %s", SDL_GetError());
        return nullptr;
    }
    // Recorded at once, so that a failure further down still shuts the subsystem through the
    // destructor, which undoes only the steps that were reached.
    window->m_videoStarted = true;
    // Resizable: SDL then sizes the canvas's backing store from the page's style of it.
    window->m_window = SDL_CreateWindow("drumkit", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                        1280, 720, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window->m_window) {
        log("WebWindow: cannot open the canvas: %s", SDL_GetError());
        return nullptr;
    }
    // The browser shows frames at its own pace; the renderer never waits for them.
    window->m_sdlRenderer = SDL_CreateRenderer(window->m_window, -1, SDL_RENDERER_ACCELERATED);
    if (!window->m_sdlRenderer) {
        log("WebWindow: cannot make a renderer: %s", SDL_GetError());
        return nullptr;
    }
    window->m_renderer = std::make_unique<SdlRenderer>(window->m_sdlRenderer);
    window->m_current = std::make_unique<DrawList>();
    // The input needs its sizes before the filter goes in, since events may be handled from then
    // on.
    window->followOutputSize();
    // The page's event handlers push SDL's events on this thread, between frames.
    SDL_SetEventFilter(&WebWindow::handleAtOnce, window.get());
    return window;
}

WebWindow::~WebWindow() {
    // The filter holds a pointer to this window, so it goes before anything it uses. open()
    // installs it only once m_renderer exists, which makes m_renderer the sign that there is one
    // to remove.
    if (m_renderer) SDL_SetEventFilter(nullptr, nullptr);
    m_current.reset();
    m_shown.reset();
    // SdlRenderer was built on m_sdlRenderer, so it is destroyed first, then SDL's renderer, then
    // the window that renderer draws to.
    m_renderer.reset();
    if (m_sdlRenderer) SDL_DestroyRenderer(m_sdlRenderer);
    if (m_window) SDL_DestroyWindow(m_window);
    if (m_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Size WebWindow::frameSizePixels() const {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(m_sdlRenderer, &width, &height);
    return {static_cast<float>(width), static_cast<float>(height)};
}

void WebWindow::followOutputSize() {
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(m_window, &windowWidth, &windowHeight);
    const Size output = frameSizePixels();
    // Both sizes are passed because they differ on a dense screen: a window of 1280 by 720 at a
    // pixel ratio of 2 has 2560 by 1440 pixels.
    m_input.setSizes(windowWidth, windowHeight, static_cast<int>(output.width),
                     static_cast<int>(output.height));
    View* view = m_director.getOpenGLView();
    if (view && view->followDrawable(output)) m_redraw = true;
}

void WebWindow::handleWindowEvent(const SDL_Event& event) {
    switch (event.window.event) {
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            followOutputSize();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            m_redraw = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Fingers still down will never report their release to us.
            m_input.cancelFingers();
            break;
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
            // Only a change is reported: HIDDEN followed by MINIMIZED calls back once, as m_hidden
            // is already true the second time.
            if (!m_hidden && m_visibilityCallback) m_visibilityCallback(false);
            m_hidden = true;
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
            m_redraw = true;
            // A SHOWN event for a window that was not hidden redraws but does not call back.
            if (m_hidden && m_visibilityCallback) m_visibilityCallback(true);
            m_hidden = false;
            break;
        default:
            break;
    }
}

void WebWindow::pumpEvents() {
    std::vector<SDL_Event> input;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        m_activity = true;
        if (event.type == SDL_WINDOWEVENT) {
            // Input before a window change is handled before it.
            m_input.handleBatch(input);
            input.clear();
            handleWindowEvent(event);
        } else if (event.type != SDL_QUIT) {  // a tab has nothing to quit
            input.push_back(event);
        }
    }
    // Handles what came after the last window event, or everything if there was none.
    m_input.handleBatch(input);
}

bool WebWindow::present(Director& director) {
    // The page's style may change the canvas's size without an event.
    followOutputSize();
    const Size output = frameSizePixels();
    DrawListRecorder recorder(*m_current, SdlRenderer::mappingFor(director.getOpenGLView(),
                                                                  static_cast<int>(output.width),
                                                                  static_cast<int>(output.height)));
    director.render(recorder);
    m_renderer->watch(*m_current);
    // Nothing is swapped on a skipped frame, so m_shown still describes what is on the canvas.
    // Before the first draw m_shown is null, which forces one.
    if (!m_redraw && m_shown && m_current->sameDrawingAs(*m_shown)) return false;
    m_redraw = false;
    m_renderer->draw(*m_current);
    m_renderer->dropDeadTextures();
    SDL_RenderPresent(m_sdlRenderer);
    std::swap(m_current, m_shown);
    // After the first draw the swap leaves m_current null, as nothing had been shown; from then on
    // the two lists trade places without a new allocation.
    if (!m_current) m_current = std::make_unique<DrawList>();
    return true;
}

std::string WebWindow::driverName() const {
    const char* video = SDL_GetCurrentVideoDriver();
    // Zeroed, so the name stays null and prints as "?" if SDL cannot fill it in.
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(m_sdlRenderer, &info);
    return std::string(video ? video : "?") + ", " + (info.name ? info.name : "?");
}

}  // namespace engine
