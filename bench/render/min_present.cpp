// The smallest SDL window program that shows frames: a window and a renderer made the way the
// app makes them (vsync asked for), then clear and present every frame until closed or killed.
// The yardstick for a window's CPU in window_bench.py, and with --print-first-present the floor
// of a window's start-up: it prints the monotonic clock once its first frame has been presented.
//
//   min_present [--seconds S] [--print-first-present]
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    double seconds = -1;
    bool printFirstPresent = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::atof(argv[++i]);
        if (std::strcmp(argv[i], "--print-first-present") == 0) printFirstPresent = true;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("min_present", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, 1280, 720, SDL_WINDOW_RESIZABLE);
    if (!window) return 1;
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) return 1;
    const Uint64 end = seconds < 0
                           ? 0
                           : SDL_GetPerformanceCounter() +
                                 static_cast<Uint64>(seconds * SDL_GetPerformanceFrequency());
    for (bool running = true; running;) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) running = false;
        }
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        if (printFirstPresent) {
            std::printf(
                "first present t=%.6f\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                    .count());
            std::fflush(stdout);
            printFirstPresent = false;
        }
        if (end != 0 && SDL_GetPerformanceCounter() >= end) running = false;
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
