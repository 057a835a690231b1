#pragma once

#include <string>
#include <vector>

// The program's icon: a snare drum with two sticks and a cymbal on a rounded tile. One list of
// shapes is both painted with cairo (the PNG sizes) and written out as SVG (the scalable icon),
// so every size shows the same picture.

namespace assetgen {

// Pixel sizes of the PNG icons (the tile with clear corners).
const std::vector<int>& iconSizes();

// Pixel sizes of the maskable PNG icons: opaque to every edge, the picture inside the centred
// circle of 40 % of the size, for launchers that crop icons to their own shape.
const std::vector<int>& maskableIconSizes();

// The file name of the icon at a size ("drumkit-48.png") and of the scalable one ("drumkit.svg"),
// inside the resource folder "icons".
std::string iconFileName(int size);
std::string scalableIconFileName();
std::string maskableIconFileName(int size);  // "drumkit-maskable-192.png"

// The scalable icon as SVG text (a 256 by 256 view box).
std::string iconSvg();

// Writes every icon into <resourceDir>/icons; false (with a message) on failure.
bool writeIcons(const std::string& resourceDir);

}  // namespace assetgen
