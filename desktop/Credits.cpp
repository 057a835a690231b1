/*
 * Builds the credit list once, drum sounds first and then whatever fontCredits() returns, and
 * wraps it into plain text on request.
 */
#include "desktop/Credits.h"

#include <sstream>

#include "desktop/FontCredits.h"

namespace desktop {

const std::vector<Credit>& credits() {
    // Filled on the first call and kept until the program exits, so the returned reference stays
    // valid.
    static const std::vector<Credit> all = [] {
        std::vector<Credit> list = {
            {"Drum sounds",
             "the Black Pearl and Red Zeppelin acoustic kits of the AVL Drumkits, recorded by Glen "
             "MacArthur (2015), from the avldrums.lv2 SoundFonts (Debian package "
             "avldrums.lv2-soundfont), licensed CC-BY-SA 3.0 "
             "(https://creativecommons.org/licenses/by-sa/3.0/). The pad sounds are rendered from "
             "them: each velocity layer trimmed, set to the kit's mix and encoded."},
        };
        for (Credit& font : fontCredits()) list.push_back(std::move(font));
        return list;
    }();
    return all;
}

std::string creditsText() {
    constexpr size_t kWidth = 78;
    std::string text;
    for (const Credit& credit : credits()) {
        std::istringstream words(credit.text);
        std::string line = credit.subject + ":", word;
        while (words >> word) {
            // The 1 is the joining space: a line of 70 takes a word of 7 (78 in all), but a word
            // of 8 starts the next line.
            if (line.size() + 1 + word.size() > kWidth) {
                text += line + "\n";
                line = "  " + word;
            } else {
                line += " " + word;
            }
        }
        // The last line is still pending when the words run out.
        text += line + "\n";
    }
    return text;
}

}  // namespace desktop
