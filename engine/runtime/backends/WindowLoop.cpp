#include "engine/runtime/backends/WindowLoop.h"

#include <algorithm>

#include "engine/base/Clock.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/backends/SdlWindow.h"

namespace engine {

long runWindowLoop(SdlWindow& window, Director& director, const Clock& clock) {
    long frames = 0;
    double last = clock.nowSeconds();
    double due = last;
    while (!window.isQuitRequested() && !director.isQuitRequested()) {
        window.pumpEvents(std::max(0.0, due - clock.nowSeconds()));
        if (window.isQuitRequested()) break;
        const double now = clock.nowSeconds();
        if (now < due) continue;  // woken by input; the frame is not due yet
        const double interval = director.getAnimationInterval();
        // After a stall, start counting again from now rather than rushing to catch up.
        due = std::max(due + interval, now);
        director.drawFrame(static_cast<float>(now - last), nullptr);
        last = now;
        window.present(director);
        ++frames;
    }
    return frames;
}

}  // namespace engine
