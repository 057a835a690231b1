/*
 * Holds the single Context, built on the first context() call.
 */
#include "engine/base/Context.h"

namespace engine {

Context& context() {
    static Context instance;
    return instance;
}

}  // namespace engine
