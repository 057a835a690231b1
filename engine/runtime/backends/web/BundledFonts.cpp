#include "engine/runtime/backends/web/BundledFonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "engine/runtime/backends/FontFallback.h"

namespace engine {

namespace {

std::string& folder() {
    static std::string path = "/fonts/";
    return path;
}

// One bundled fallback face, opened on the first character asked of it to learn what it covers.
struct FallbackFace {
    FontFace face;
    bool emoji = false;
    bool opened = false;
    FT_Face ft = nullptr;
};

// The bundled fallback faces in the order of the folder's listing, read once per folder.
class BundledChain {
  public:
    ~BundledChain() { close(); }

    std::vector<FallbackFace>& faces() {
        if (m_folder != folder()) read();
        return m_faces;
    }

    bool covers(FallbackFace& face, char32_t codepoint) {
        if (!face.opened) {
            face.opened = true;
            if (!m_library && FT_Init_FreeType(&m_library) != 0) m_library = nullptr;
            if (m_library &&
                FT_New_Face(m_library, face.face.file.c_str(), face.face.index, &face.ft) != 0) {
                face.ft = nullptr;
            }
        }
        return face.ft && FT_Get_Char_Index(face.ft, codepoint) != 0;
    }

  private:
    void read() {
        close();
        m_folder = folder();
        std::ifstream listing(m_folder + kBundledFallbackList);
        std::string line;
        while (std::getline(listing, line)) {
            std::istringstream fields(line);
            FallbackFace face;
            std::string kind;
            if (!(fields >> face.face.file >> face.face.index)) continue;
            face.emoji = fields >> kind && kind == "emoji";
            face.face.file = m_folder + face.face.file;
            m_faces.push_back(std::move(face));
        }
    }

    void close() {
        for (FallbackFace& face : m_faces) {
            if (face.ft) FT_Done_Face(face.ft);
        }
        m_faces.clear();
        if (m_library) FT_Done_FreeType(m_library);
        m_library = nullptr;
    }

    std::string m_folder;
    std::vector<FallbackFace> m_faces;
    FT_Library m_library = nullptr;
};

BundledChain& bundledChain() {
    static BundledChain bundled;
    return bundled;
}

}  // namespace

void setBundledFontFolder(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    folder() = std::move(path);
}

const std::string& bundledFontFolder() {
    return folder();
}

// The bundled faces are kept by the one chain of the folder's fonts.
FontFallback::~FontFallback() = default;

std::optional<FontFace> FontFallback::bestMatch(const std::string&) {
    const std::string file = folder() + kBundledSansFile;
    if (::access(file.c_str(), R_OK) != 0) return std::nullopt;
    return FontFace{file, 0};
}

// As on the desktop: emoji from the colour emoji face first, everything else from the first face
// in the chain that covers it (the emoji face last). One CJK face is bundled, so the language asks
// for nothing.
std::optional<FontFace> FontFallback::faceFor(char32_t codepoint, const std::string&,
                                              const std::string&, bool emoji) {
    BundledChain& bundled = bundledChain();
    std::vector<FallbackFace>& faces = bundled.faces();
    for (int pass = emoji ? 0 : 1; pass < 2; ++pass) {
        for (FallbackFace& face : faces) {
            if (pass == 0 && !face.emoji) continue;
            if (bundled.covers(face, codepoint)) return face.face;
        }
    }
    return std::nullopt;
}

}  // namespace engine
