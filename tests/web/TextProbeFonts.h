#pragma once

#include <string>

// Where the text probe's fonts come from: the folder of bundled fonts in the browser build;
// on the desktop fontconfig finds them and the folder is not used.
void useFontFolder(const std::string& folder);
