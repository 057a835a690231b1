// assetgen: generates every picture, atlas, sound, song and the animation export of the app.
//
//   assetgen --out RESOURCE_DIR [--preview PREVIEW_DIR] [--dump-pictures DIR] [--verbose]

#include <cstdio>
#include <cstring>
#include <string>

#include "Generator.h"

// Turns the command line into GeneratorOptions and runs the generator once. An option that takes a
// value matches only if another argument follows it, so a trailing "--out" falls through to the
// usage message like an unknown word. Exit codes are 2 for wrong usage, including a missing output
// folder, 1 when generation reports failure and 0 on success. A repeated option keeps its last
// value.
int main(int argc, char** argv) {
    assetgen::GeneratorOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            options.resourceDir = argv[++i];
        } else if (std::strcmp(argv[i], "--preview") == 0 && i + 1 < argc) {
            options.previewDir = argv[++i];
        } else if (std::strcmp(argv[i], "--dump-pictures") == 0 && i + 1 < argc) {
            options.pictureDumpDir = argv[++i];
        } else if (std::strcmp(argv[i], "--verbose") == 0) {
            options.verbose = true;
        } else {
            std::fprintf(stderr,
                         "usage: assetgen --out RESOURCE_DIR [--preview PREVIEW_DIR] "
                         "[--dump-pictures DIR] [--verbose]\n");
            return 2;
        }
    }
    if (options.resourceDir.empty()) {
        std::fprintf(stderr,
                     "usage: assetgen --out RESOURCE_DIR [--preview PREVIEW_DIR] [--dump-pictures "
                     "DIR] [--verbose]\n");
        return 2;
    }
    return assetgen::generateAssets(options) ? 0 : 1;
}
