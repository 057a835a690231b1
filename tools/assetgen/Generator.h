#pragma once

#include <string>

// Writes every asset of the app into a resource folder.

namespace assetgen {

struct GeneratorOptions {
    std::string resourceDir;     // receives fonts/, sounds/, picture/..., music/
    std::string previewDir;      // receives the contact sheet and screen mock-ups; "" for none
    std::string pictureDumpDir;  // receives every picture as its own PNG; "" for none
    bool verbose = false;        // print the time of each step on stderr
};

// Generates everything; the same options always give the same bytes. Returns false (after
// printing the reasons on stderr) if any file could not be made or written.
bool generateAssets(const GeneratorOptions& options);

}  // namespace assetgen
