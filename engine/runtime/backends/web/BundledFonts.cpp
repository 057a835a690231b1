#include "engine/runtime/backends/web/BundledFonts.h"

#include <unistd.h>

#include "engine/runtime/backends/FontFallback.h"

namespace engine {

namespace {

std::string& folder() {
    static std::string path = "/fonts/";
    return path;
}

}  // namespace

void setBundledFontFolder(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    folder() = std::move(path);
}

const std::string& bundledFontFolder() {
    return folder();
}

// Nothing is kept: the chains of fontconfig's sorted fonts are the desktop's.
FontFallback::~FontFallback() = default;

std::optional<FontFace> FontFallback::bestMatch(const std::string&) {
    const std::string file = folder() + kBundledSansFile;
    if (::access(file.c_str(), R_OK) != 0) return std::nullopt;
    return FontFace{file, 0};
}

std::optional<FontFace> FontFallback::faceFor(char32_t, const std::string&, const std::string&,
                                              bool) {
    return std::nullopt;
}

}  // namespace engine
