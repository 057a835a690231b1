/*
 * Reads steady_clock, which never steps back, as seconds in a double.
 */
#include "engine/base/Clock.h"

#include <chrono>

namespace engine {

double SystemClock::nowSeconds() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace engine
