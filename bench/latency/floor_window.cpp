// The floor for press -> sound: the least a program with a window can do. A bare SDL window
// and a JACK client with two outputs; on each key press it reads JACK's clock and plays a
// one-sample click on "fixed" at that moment's frame plus one period (the smallest constant
// delay a hit can have on this server) and on "asap" at the start of the next period (the
// earliest sound at all, its delay scattered over a period). It prints "handled USECS" for
// each press, on JACK's clock, after "ready" once its window is up; it runs until stopped.

#include <SDL.h>
#include <jack/jack.h>

#include <atomic>
#include <cstdio>

namespace {

struct Clicks {
    jack_client_t* client = nullptr;
    jack_port_t* fixed = nullptr;
    jack_port_t* asap = nullptr;
    std::atomic<bool> fixedPending{false};
    std::atomic<jack_nframes_t> fixedFrame{0};
    std::atomic<bool> asapPending{false};
};

int process(jack_nframes_t frames, void* self) {
    auto* c = static_cast<Clicks*>(self);
    auto* fixed = static_cast<float*>(jack_port_get_buffer(c->fixed, frames));
    auto* asap = static_cast<float*>(jack_port_get_buffer(c->asap, frames));
    for (jack_nframes_t i = 0; i < frames; ++i) fixed[i] = asap[i] = 0.0f;
    if (c->asapPending.exchange(false)) asap[0] = 1.0f;
    if (c->fixedPending.load(std::memory_order_acquire)) {
        const auto offset =
            static_cast<int32_t>(c->fixedFrame.load() - jack_last_frame_time(c->client));
        if (offset < static_cast<int32_t>(frames)) {
            // A target already past (the server ran late) sounds at once.
            fixed[offset > 0 ? offset : 0] = 1.0f;
            c->fixedPending.store(false);
        }
    }
    return 0;
}

}  // namespace

int main(int, char**) {
    Clicks clicks;
    clicks.client = jack_client_open("floor", JackNoStartServer, nullptr);
    if (!clicks.client) {
        std::fprintf(stderr, "floor: no JACK server\n");
        return 1;
    }
    clicks.fixed =
        jack_port_register(clicks.client, "fixed", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    clicks.asap =
        jack_port_register(clicks.client, "asap", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(clicks.client, &process, &clicks);
    if (!clicks.fixed || !clicks.asap || jack_activate(clicks.client) != 0) {
        std::fprintf(stderr, "floor: could not start the JACK client\n");
        return 1;
    }
    const jack_nframes_t period = jack_get_buffer_size(clicks.client);

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("floor", 0, 0, 1280, 720, SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetRenderDrawColor(renderer, 20, 20, 20, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    std::printf("ready\n");
    std::fflush(stdout);
    bool lit = false;
    for (bool running = true; running;) {
        SDL_Event event;
        if (!SDL_WaitEvent(&event)) break;
        if (event.type == SDL_QUIT) running = false;
        if (event.type == SDL_KEYDOWN && !event.key.repeat) {
            const jack_time_t now = jack_get_time();
            clicks.fixedFrame.store(jack_time_to_frames(clicks.client, now) + period);
            clicks.fixedPending.store(true, std::memory_order_release);
            clicks.asapPending.store(true);
            std::printf("handled %llu\n", static_cast<unsigned long long>(now));
            std::fflush(stdout);
            lit = !lit;
        }
        // A frame for every event, as a program that shows the hit would draw.
        SDL_SetRenderDrawColor(renderer, lit ? 80 : 20, 20, 20, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
    }
    jack_client_close(clicks.client);
    SDL_Quit();
    return 0;
}
