#pragma once

#include <vector>

#include "desktop/Credits.h"

// The credits of the fonts the program draws its texts with, which differ by target: the
// desktop finds other scripts' fonts through fontconfig, the browser build bundles its own.

namespace desktop {

std::vector<Credit> fontCredits();

}  // namespace desktop
