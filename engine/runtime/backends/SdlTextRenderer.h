#pragma once

#include <map>
#include <string>
#include <utility>

#include "engine/render/TextRenderer.h"

struct _TTF_Font;

// Text through SDL_ttf. A font name is either a font file (".ttf"/".otf", looked up as a
// resource) or a family such as "Arial", resolved through fontconfig to the best installed match
// (Liberation Sans for "Arial"). Fonts are opened once per pixel size and kept. Lines split at
// '\n' are left-aligned. Main thread only.

namespace engine {

class FileUtils;

class SdlTextRenderer final : public TextRenderer {
  public:
    // Font files named by resources are found through `files` (may be null: names are paths),
    // which must outlive the renderer.
    explicit SdlTextRenderer(const FileUtils* files = nullptr);
    ~SdlTextRenderer() override;
    SdlTextRenderer(const SdlTextRenderer&) = delete;
    SdlTextRenderer& operator=(const SdlTextRenderer&) = delete;

    // False when SDL_ttf could not start; every call then answers as for a missing font.
    bool isValid() const { return m_ready; }
    // The font file a font name resolves to; "" when none.
    std::string fontFileFor(const std::string& fontName);

    Size measureText(const std::string& text, const std::string& fontName,
                     float pointSize) override;
    std::optional<Image> rasterizeText(const std::string& text, const std::string& fontName,
                                       float pointSize, float pixelsPerPoint) override;

  private:
    _TTF_Font* font(const std::string& fontName, int pixelSize);

    const FileUtils* m_lookup;
    bool m_ready = false;
    std::map<std::string, std::string> m_files;  // font name -> file ("" = not found, logged)
    std::map<std::pair<std::string, int>, _TTF_Font*> m_fonts;
};

}  // namespace engine
