/*
 * Passes the folder on to the engine's bundled-font setting.
 */
#include "engine/runtime/backends/web/BundledFonts.h"
#include "tests/web/TextProbeFonts.h"

void useFontFolder(const std::string& folder) {
    engine::setBundledFontFolder(folder);
}
