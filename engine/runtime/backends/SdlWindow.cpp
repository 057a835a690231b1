#include "engine/runtime/backends/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "engine/base/Log.h"
#include "engine/io/Image.h"
#include "engine/render/DrawList.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/backends/PngWriter.h"
#include "engine/runtime/backends/RenderThread.h"
#include "engine/runtime/backends/SdlRenderer.h"

namespace engine {

namespace {

// The event type of a wake, registered once SDL's events run; 0 until then.
std::atomic<Uint32> g_wakeEvent{0};
std::atomic<bool> g_wakePending{false};

// Held by the render thread while it uses the renderer. SDL updates the renderer itself when a
// window event is queued (on the main thread, inside the event pump): the event filter, which
// runs before SDL's own watchers, takes the lock, and our watcher, added after the renderer's,
// gives it back.
std::mutex g_device;
bool g_deviceHeld = false;  // main thread

int SDLCALL holdDeviceForWindowEvent(void*, SDL_Event* event) {
    if (event->type == SDL_WINDOWEVENT && !g_deviceHeld) {
        g_device.lock();
        g_deviceHeld = true;
    }
    return 1;
}

int SDLCALL releaseDeviceAfterWindowEvent(void*, SDL_Event* event) {
    if (event->type == SDL_WINDOWEVENT && g_deviceHeld) {
        g_deviceHeld = false;
        g_device.unlock();
    }
    return 0;
}

void getPixelSize(SDL_Window* window, int& width, int& height) {
    width = height = 0;
    SDL_GetWindowSizeInPixels(window, &width, &height);
}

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
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(window->m_sdlRenderer, &info) == 0) {
        window->m_vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }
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
    // A software renderer draws scaled copies clipped to an area differently from whole ones,
    // so it redraws whole frames; the others keep the picture and redraw what changed.
    const bool keepPicture =
        (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0 && (info.flags & SDL_RENDERER_SOFTWARE) == 0;
    window->m_renderer = std::make_unique<SdlRenderer>(
        window->m_sdlRenderer, true,
        keepPicture ? SdlRenderer::KeptPicture::automatic : SdlRenderer::KeptPicture::none);
    window->m_current = std::make_unique<DrawList>();
    SDL_SetEventFilter(holdDeviceForWindowEvent, nullptr);
    SDL_AddEventWatch(releaseDeviceAfterWindowEvent, nullptr);
    window->m_renderThread = std::make_unique<RenderThread>(window->m_window, window->m_sdlRenderer,
                                                            *window->m_renderer, g_device);
    return window;
}

SdlWindow::~SdlWindow() {
    m_renderThread.reset();
    if (m_renderer) {
        SDL_DelEventWatch(releaseDeviceAfterWindowEvent, nullptr);
        SDL_SetEventFilter(nullptr, nullptr);
    }
    m_current.reset();
    m_shown.reset();
    m_renderer.reset();
    if (m_sdlRenderer) SDL_DestroyRenderer(m_sdlRenderer);
    if (m_window) SDL_DestroyWindow(m_window);
    if (m_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Size SdlWindow::frameSizePixels() const {
    int w = 0, h = 0;
    getPixelSize(m_window, w, h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void SdlWindow::updateSizes() {
    int windowWidth = 0, windowHeight = 0, outputWidth = 0, outputHeight = 0;
    SDL_GetWindowSize(m_window, &windowWidth, &windowHeight);
    getPixelSize(m_window, outputWidth, outputHeight);
    m_input.setSizes(windowWidth, windowHeight, outputWidth, outputHeight);
}

void SdlWindow::followOutputSize() {
    updateSizes();
    if (View* view = m_director.getOpenGLView()) view->followDrawable(frameSizePixels());
}

void SdlWindow::handleWindowEvent(const SDL_Event& event) {
    switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            followOutputSize();
            m_redraw = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
            m_redraw = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Fingers still down will never report their release to us.
            m_input.cancelFingers();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            m_minimized = true;
            if (m_visibilityCallback) m_visibilityCallback(false);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            m_redraw = true;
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
        m_activity = true;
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
            } else if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) {
                // The kept picture is gone with the renderer's textures.
                m_renderer->forgetPicture();
                m_redraw = true;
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

void SdlWindow::record(Director& director) {
    followOutputSize();
    int width = 0, height = 0;
    getPixelSize(m_window, width, height);
    if (!m_current) m_current = std::make_unique<DrawList>();
    DrawListRecorder recorder(*m_current,
                              SdlRenderer::mappingFor(director.getOpenGLView(), width, height));
    director.render(recorder);
    m_renderer->watch(*m_current);
}

bool SdlWindow::present(Director& director) {
    if (m_minimized) return false;
    record(director);
    if (!m_redraw && m_shown && m_current->sameDrawingAs(*m_shown)) return false;
    m_redraw = false;
    // The list shown stays here to compare the next frame with; the render thread draws a copy
    // made in storage it gave back.
    std::swap(m_current, m_shown);
    std::unique_ptr<DrawList> copy = m_renderThread->takeSpareList();
    if (!copy) copy = std::make_unique<DrawList>();
    *copy = *m_shown;
    m_renderThread->submit(std::move(copy));
    return true;
}

void SdlWindow::presentBlank() {
    std::unique_ptr<DrawList> blank = m_renderThread->takeSpareList();
    if (!blank) blank = std::make_unique<DrawList>();
    blank->clear();
    m_renderThread->submit(std::move(blank));
    m_redraw = true;  // what is shown is no longer the stage
}

std::string SdlWindow::driverName() const {
    const char* video = SDL_GetCurrentVideoDriver();
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(m_sdlRenderer, &info);
    return std::string(video ? video : "?") + ", " + (info.name ? info.name : "?") +
           (m_vsync ? " (vsync)" : " (no vsync)");
}

void SdlWindow::waitUntilShown() {
    m_renderThread->waitUntilShown();
}

int64_t SdlWindow::framesShown() const {
    return m_renderThread->framesShown();
}

double SdlWindow::firstFrameShownSeconds() const {
    return m_renderThread->firstShownSeconds();
}

bool SdlWindow::screenshot(Director& director, const std::string& path) {
    record(director);
    std::optional<Image> image;
    m_renderThread->runAndWait([&] {
        m_renderer->draw(*m_current);
        image = m_renderer->readPixels();
    });
    // What the window shows is no longer what the renderer's buffer holds.
    m_redraw = true;
    return image && writePng(*image, path);
}

}  // namespace engine
