#pragma once

#include <string>

// The app's writable folder (recordings and settings), ending with '/'; empty when the engine
// has no file utilities. Main thread only.
std::string writableFolder();
