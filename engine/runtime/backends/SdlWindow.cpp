#include "engine/runtime/backends/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "engine/io/Image.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/backends/PngWriter.h"
#include "engine/runtime/backends/SdlRenderer.h"

namespace engine {

namespace {

// The event type of a wake, registered once SDL's events run; 0 until then.
std::atomic<Uint32> g_wakeEvent{0};
std::atomic<bool> g_wakePending{false};

}  // namespace

void SdlWindow::wake() {
    const Uint32 type = g_wakeEvent.load();
    if (type == 0 || g_wakePending.exchange(true)) return;
    SDL_Event event{};
    event.type = type;
    if (SDL_PushEvent(&event) != 1) g_wakePending = false;
}

SdlWindow::SdlWindow(Director& director) : m_director(director), m_input(director) {}

std::unique_ptr<SdlWindow> SdlWindow::open(const WindowOptions& options, Director& director,
                                           WindowError* error) {
    auto fail = [error](WindowError reason) {
        if (error) *error = reason;
        return nullptr;
    };
    if (error) *error = WindowError::none;
    std::unique_ptr<SdlWindow> window(new SdlWindow(director));
    // SDL falls back to drivers that show nothing ("offscreen", "dummy"); unless one of them was
    // asked for by name, landing there means there is no display. Without a desktop session
    // only the console's own display is worth trying, which also keeps other drivers' warnings
    // off the terminal. The caller reports the missing display in its own words.
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    const bool driverRequested = requested && *requested;
    const bool session = SDL_getenv("DISPLAY") || SDL_getenv("WAYLAND_DISPLAY");
    if (!driverRequested && !session) SDL_SetHint(SDL_HINT_VIDEODRIVER, "KMSDRM");
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!driverRequested && !session) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!started) return fail(WindowError::noDisplay);
    window->m_videoStarted = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool invisible =
        driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (SDL_GetNumVideoDisplays() < 1 || (invisible && !driverRequested)) {
        return fail(WindowError::noDisplay);
    }

    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    int width = std::max(1, options.width), height = std::max(1, options.height);
    if (options.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // Made at the display's size in the first place: without a window manager to carry out
        // the full-screen request, the window would otherwise keep the windowed size while the
        // renderer assumed the display's.
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
            x = bounds.x;
            y = bounds.y;
            width = bounds.w;
            height = bounds.h;
        }
    }
    window->m_window = SDL_CreateWindow(options.title.c_str(), x, y, width, height, flags);
    if (!window->m_window) {
        log("SdlWindow: cannot open a window: %s", SDL_GetError());
        return fail(WindowError::failed);
    }
    // Prefer a vsynced GPU renderer, then any renderer, then software.
    const Uint32 attempts[] = {
        options.vsync ? SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC : 0u,
        SDL_RENDERER_ACCELERATED, SDL_RENDERER_SOFTWARE};
    for (Uint32 rendererFlags : attempts) {
        if (rendererFlags == 0) continue;
        window->m_sdlRenderer = SDL_CreateRenderer(window->m_window, -1, rendererFlags);
        if (window->m_sdlRenderer) break;
    }
    if (!window->m_sdlRenderer) {
        log("SdlWindow: cannot make a renderer: %s", SDL_GetError());
        return fail(WindowError::failed);
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(window->m_sdlRenderer, &info) == 0) {
        window->m_vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }
    window->m_renderer = std::make_unique<SdlRenderer>(window->m_sdlRenderer);
    // After the renderer: making it may remake the native window, which forgets both.
    // Never below the minimum, nor below a smaller size asked for on purpose.
    SDL_SetWindowMinimumSize(window->m_window,
                             std::max(1, std::min(options.minWidth, options.width)),
                             std::max(1, std::min(options.minHeight, options.height)));
    if (!options.iconPath.empty()) {
        const ImageResult icon = decodeImageFile(options.iconPath);
        if (icon.image) {
            SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
                const_cast<uint8_t*>(icon.image->rgba.data()), icon.image->width,
                icon.image->height, 32, icon.image->width * 4, SDL_PIXELFORMAT_RGBA32);
            if (surface) {
                SDL_SetWindowIcon(window->m_window, surface);
                SDL_FreeSurface(surface);
            }
        } else {
            log("SdlWindow: no window icon: %s", imageErrorText(icon.error));
        }
    }
    window->updateSizes();
    return window;
}

SdlWindow::~SdlWindow() {
    m_renderer.reset();
    if (m_sdlRenderer) SDL_DestroyRenderer(m_sdlRenderer);
    if (m_window) SDL_DestroyWindow(m_window);
    if (m_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Size SdlWindow::frameSizePixels() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_sdlRenderer, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void SdlWindow::updateSizes() {
    int windowWidth = 0, windowHeight = 0, outputWidth = 0, outputHeight = 0;
    SDL_GetWindowSize(m_window, &windowWidth, &windowHeight);
    SDL_GetRendererOutputSize(m_sdlRenderer, &outputWidth, &outputHeight);
    m_input.setSizes(windowWidth, windowHeight, outputWidth, outputHeight);
}

void SdlWindow::followOutputSize() {
    updateSizes();
    View* view = m_director.getOpenGLView();
    if (!view) return;
    const Size output = frameSizePixels();
    if (output.width < 1 || output.height < 1) return;
    const Size frame = view->getFrameSize();
    if (frame.width == output.width && frame.height == output.height) return;
    view->setResolutionPolicy(ResolutionPolicy::ShowAll);
    view->setFrameSize(output);
}

void SdlWindow::handleWindowEvent(const SDL_Event& event) {
    switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            followOutputSize();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Fingers still down will never report their release to us.
            m_director.getTouchInput().cancelAll();
            AutoreleasePool::drain();
            m_input.resetFingers();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            m_minimized = true;
            if (m_visibilityCallback) m_visibilityCallback(false);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            if (m_minimized) {
                m_minimized = false;
                if (m_visibilityCallback) m_visibilityCallback(true);
            }
            break;
        case SDL_WINDOWEVENT_CLOSE:
            m_quitRequested = true;
            break;
        default:
            break;
    }
}

void SdlWindow::pumpEvents(double maxWaitSeconds) {
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 deadline =
        SDL_GetPerformanceCounter() +
        static_cast<Uint64>(std::max(0.0, maxWaitSeconds) * static_cast<double>(frequency));
    if (g_wakeEvent.load() == 0) {
        const Uint32 type = SDL_RegisterEvents(1);
        if (type != static_cast<Uint32>(-1)) g_wakeEvent = type;
    }
    const Uint32 wakeEvent = g_wakeEvent.load();
    std::vector<SDL_Event> batch;
    for (;;) {
        batch.clear();
        SDL_Event event;
        while (SDL_PollEvent(&event)) batch.push_back(event);
        if (batch.empty()) {
            const Uint64 now = SDL_GetPerformanceCounter();
            if (now >= deadline) return;
            const double remainingMs =
                1000.0 * static_cast<double>(deadline - now) / static_cast<double>(frequency);
            const int waitMs = static_cast<int>(std::ceil(remainingMs));
            if (!SDL_WaitEventTimeout(&event, waitMs)) return;
            batch.push_back(event);
            // Whatever arrived with it belongs to the same batch.
            while (SDL_PollEvent(&event)) batch.push_back(event);
        }
        std::vector<SDL_Event> input;
        input.reserve(batch.size());
        for (const SDL_Event& e : batch) {
            if (e.type == SDL_QUIT) {
                m_quitRequested = true;
            } else if (wakeEvent != 0 && e.type == wakeEvent) {
                m_input.handleBatch(input);
                input.clear();
                g_wakePending = false;
                if (m_wakeCallback) m_wakeCallback();
            } else if (e.type == SDL_WINDOWEVENT) {
                // Input before a window change is handled before it.
                m_input.handleBatch(input);
                input.clear();
                handleWindowEvent(e);
            } else {
                input.push_back(e);
            }
        }
        m_input.handleBatch(input);
        if (m_quitRequested) return;
        if (SDL_GetPerformanceCounter() >= deadline) return;
    }
}

void SdlWindow::draw(Director& director) {
    followOutputSize();
    m_renderer->beginFrame(director.getOpenGLView());
    director.render(*m_renderer);
}

void SdlWindow::present(Director& director) {
    if (m_minimized) return;
    draw(director);
    SDL_RenderPresent(m_sdlRenderer);
}

bool SdlWindow::screenshot(Director& director, const std::string& path) {
    draw(director);
    const std::optional<Image> image = m_renderer->readPixels();
    return image && writePng(*image, path);
}

}  // namespace engine
