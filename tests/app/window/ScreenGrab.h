#pragma once

#include <string>

// What the X server of `display` shows in a rectangle of its screen (pixels from the top left),
// written to `path` as a PNG: the window as the user sees it, read through no code of the
// program. False when the display, the grab or the file fails.
bool grabScreen(const std::string& display, int x, int y, int width, int height,
                const std::string& path);

// The same, made easier for an OCR to read: light text black on white, twice the size.
bool grabScreenForReading(const std::string& display, int x, int y, int width, int height,
                          const std::string& path);
