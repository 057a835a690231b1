/*
 * Supplies a fixed list of font credits, which credits() appends after the drum sounds and
 * creditsText() wraps into lines.
 */
#include "desktop/FontCredits.h"

namespace desktop {

// The fonts the browser build bundles (cut from Debian's packages by tools/webfonts).
std::vector<Credit> fontCredits() {
    // Adjacent literals join into one string, so each piece ends in its own space; without it two
    // words would run together.
    return {
        {"Text", "Liberation Sans, SIL Open Font License 1.1; bundled with the program"},
        {"Other scripts",
         "Noto Sans Arabic, Hebrew, Devanagari, Bengali, Tamil, Thai, Georgian and Armenian, and "
         "Noto Sans CJK JP cut to the kana, the hangul of KS X 1001 and the Han characters of GB "
         "2312 and JIS X 0208 level 1 (Google), SIL Open Font License 1.1; bundled with the "
         "program"},
        {"Emoji",
         "Noto Color Emoji (Google) cut to the common smileys, hands, hearts and instruments, SIL "
         "Open Font License 1.1; bundled with the program"},
    };
}

}  // namespace desktop
