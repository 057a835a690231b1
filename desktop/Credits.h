#pragma once

#include <string>
#include <vector>

// Who made what the program plays and draws with: the recorded drum kit's author, where the
// samples come from and under which licence, and the fonts. One list for every place that shows
// it (--help, the About box).

namespace desktop {

struct Credit {
    std::string subject;  // what it is for: "Drum sounds", "Text", ...
    std::string text;     // the work, its author and its licence
};

// Every credit, in the order they are shown.
const std::vector<Credit>& credits();

// The credits as lines of at most 78 characters, each ending in a newline, "Subject: text"
// with the text's following lines indented.
std::string creditsText();

}  // namespace desktop
