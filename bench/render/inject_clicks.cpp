// Clicks the left mouse button at screen points through the X test extension and prints, for
// each press, the monotonic clock just before it was sent and right after the X server had
// taken it (XSync returned); the window receives the event in between. Used by window_bench.py
// to measure how long a window takes to handle its input.
//
//   inject_clicks --count N --gap-ms MIN MAX --hold-ms MS X,Y [X,Y ...]
//
// Points are taken in turn; the gap between clicks is drawn at random between MIN and MAX
// (so clicks fall anywhere in a frame). Output: one line "press BEFORE AFTER" per click.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void sleepMs(double ms) {
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

}  // namespace

int main(int argc, char** argv) {
    int count = 100;
    double gapMin = 20, gapMax = 60, hold = 8;
    std::vector<std::pair<int, int>> points;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--count" && i + 1 < argc) {
            count = std::atoi(argv[++i]);
        } else if (a == "--gap-ms" && i + 2 < argc) {
            gapMin = std::atof(argv[++i]);
            gapMax = std::atof(argv[++i]);
        } else if (a == "--hold-ms" && i + 1 < argc) {
            hold = std::atof(argv[++i]);
        } else {
            int x = 0, y = 0;
            if (std::sscanf(a.c_str(), "%d,%d", &x, &y) != 2) {
                std::fprintf(stderr, "inject_clicks: bad argument %s\n", a.c_str());
                return 2;
            }
            points.emplace_back(x, y);
        }
    }
    if (points.empty()) points.emplace_back(640, 360);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "inject_clicks: no display\n");
        return 1;
    }
    int event, error, major, minor;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "inject_clicks: the X server has no test extension\n");
        return 1;
    }
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> gap(gapMin, gapMax);
    for (int i = 0; i < count; ++i) {
        const auto [x, y] = points[static_cast<size_t>(i) % points.size()];
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XSync(display, False);
        sleepMs(2);
        const double before = monotonicSeconds();
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XSync(display, False);
        std::printf("press %.6f %.6f\n", before, monotonicSeconds());
        std::fflush(stdout);
        sleepMs(hold);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
        sleepMs(gap(random));
    }
    XCloseDisplay(display);
    return 0;
}
