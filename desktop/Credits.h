#pragma once

#include <string>
#include <vector>

// The credits of the material the program plays and draws with that others made: the recorded
// drum sounds and the fonts. The About box shows them; the install files repeat them.

namespace desktop {

struct Credit {
    std::string subject;  // what it is for: "Drum sounds", "Fonts", ...
    std::string text;     // the work, its author and its licence
};

// Every credit, in the order they are shown.
const std::vector<Credit>& credits();

}  // namespace desktop
