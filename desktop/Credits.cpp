#include "desktop/Credits.h"

namespace desktop {

const std::vector<Credit>& credits() {
    static const std::vector<Credit> all = {
        {"Drum sounds",
         "AVL Drumkits, recorded by Glen MacArthur (2015), CC BY-SA 3.0; from Debian's "
         "avldrums.lv2-soundfont"},
        {"Text", "Liberation Sans, SIL Open Font License 1.1"},
        {"Other scripts",
         "Noto Sans, Noto Sans CJK (Google), SIL Open Font License 1.1; fonts found through "
         "fontconfig"},
        {"Emoji", "Noto Color Emoji (Google), SIL Open Font License 1.1"},
    };
    return all;
}

}  // namespace desktop
