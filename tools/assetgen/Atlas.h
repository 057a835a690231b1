#pragma once

#include <string>
#include <vector>

// Packing frames into one atlas texture and describing them in an XML property list.
//
// Frame list (".plist", XML property list 1.0): a root dictionary with
//   "frames": frame name -> { "frame" = "{{x,y},{w,h}}" (pixels, origin top left),
//                              "offset" = "{0,0}", "rotated" = false,
//                              "sourceColorRect" = "{{0,0},{w,h}}", "sourceSize" = "{w,h}" }
//   "metadata": { "format" = 2 (integer), "size" = "{W,H}",
//                 "textureFileName" = "NAME.pvr.ccz" }
// Frames are never rotated or trimmed.

namespace assetgen {

struct AtlasFrame {
    std::string name;
    int width = 0;
    int height = 0;
    int x = 0;  // set by packAtlas
    int y = 0;
};

struct AtlasLayout {
    int width = 0;
    int height = 0;
    std::vector<AtlasFrame> frames;  // in the order given, with positions set
};

// Packs the frames on shelves (tallest first) with `padding` pixels around each, choosing the
// texture width that gives the smallest area; sizes need not be powers of two. Fails (width 0)
// if the frames cannot fit in maxSize x maxSize.
AtlasLayout packAtlas(std::vector<AtlasFrame> frames, int padding = 2, int maxSize = 4096);

// The frame list document for a packed atlas whose texture is `textureFileName`.
std::string atlasPlist(const AtlasLayout& layout, const std::string& textureFileName);

}  // namespace assetgen
