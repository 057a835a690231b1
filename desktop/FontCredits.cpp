/*
 * Returns a fixed table of credits, one heading and text for each group of fonts, built anew on
 * each call.
 */
#include "desktop/FontCredits.h"

namespace desktop {

std::vector<Credit> fontCredits() {
    return {
        {"Text", "Liberation Sans, SIL Open Font License 1.1"},
        {"Other scripts",
         "Noto Sans, Noto Sans CJK (Google), SIL Open Font License 1.1; fonts found through "
         "fontconfig"},
        {"Emoji", "Noto Color Emoji (Google), SIL Open Font License 1.1"},
    };
}

}  // namespace desktop
