/*
 * Ignores the folder, so a --fonts argument changes nothing here.
 */
#include "tests/web/TextProbeFonts.h"

void useFontFolder(const std::string&) {}
