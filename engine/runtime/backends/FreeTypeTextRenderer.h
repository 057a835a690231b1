#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/TextRenderer.h"
#include "engine/runtime/backends/FontFallback.h"

struct FT_LibraryRec_;

// Text through FreeType, shaped by HarfBuzz. A font name is either a font file (".ttf"/".otf",
// looked up as a resource) or a family such as "Arial", resolved through fontconfig to the best
// installed match (Liberation Sans for "Arial"). A character that font lacks is drawn, cluster by
// cluster, in the first font of fontconfig's fallback list that has it (Han in the forms of the
// line's kana or Hangul, emoji in a colour emoji font first). Runs go in display order by the
// bidirectional algorithm and each is shaped with its direction and script, so Hebrew reads from
// the right and Arabic letters join. Fallback fonts are opened only when a character needs
// them; fonts are opened once per pixel size and kept. Lines split at '\n' are left-aligned.
// Main thread only.

namespace engine {

class FileUtils;
class FreeTypeFont;

class FreeTypeTextRenderer final : public TextRenderer {
  public:
    // One run of a laid-out line, in display order (for diagnostics and tests).
    struct RunInfo {
        std::string text;  // UTF-8, logical order
        FontFace face;
        bool rightToLeft = false;
        std::string script;
    };

    // Font files named by resources are found through `files` (may be null: names are paths),
    // which must outlive the renderer.
    explicit FreeTypeTextRenderer(const FileUtils* files = nullptr);
    ~FreeTypeTextRenderer() override;
    FreeTypeTextRenderer(const FreeTypeTextRenderer&) = delete;
    FreeTypeTextRenderer& operator=(const FreeTypeTextRenderer&) = delete;

    // False when FreeType could not start; every call then answers as for a missing font.
    bool isValid() const { return m_library != nullptr; }
    // The font file a font name resolves to; "" when none.
    std::string fontFileFor(const std::string& fontName);

    // The runs one line of text is drawn in, left to right.
    std::vector<RunInfo> layoutLine(const std::string& line, const std::string& fontName,
                                    float pointSize);
    // The characters of `text` that the fonts chosen for them do not have (they would show as
    // the missing-glyph box); empty when every one is drawn.
    std::u32string missingGlyphs(const std::string& text, const std::string& fontName);
    // How many font faces are open, counted once whatever their sizes.
    size_t openFontCount() const;

    Size measureText(const std::string& text, const std::string& fontName,
                     float pointSize) override;
    std::optional<Image> rasterizeText(const std::string& text, const std::string& fontName,
                                       float pointSize, float pixelsPerPoint) override;

  private:
    struct Run;
    struct Line;

    const FontFace* primaryFace(const std::string& fontName);
    FreeTypeFont* font(const FontFace& face, int pixelSize);
    Line layout(const std::string& line, const std::string& fontName, int pixelSize);
    std::vector<Line> layoutText(const std::string& text, const std::string& fontName,
                                 int pixelSize);

    const FileUtils* m_lookup;
    FT_LibraryRec_* m_library = nullptr;
    FontFallback m_fallback;
    std::map<std::string, std::optional<FontFace>> m_primary;  // font name -> face (logged once)
    std::map<std::pair<FontFace, int>, std::unique_ptr<FreeTypeFont>> m_fonts;  // null: failed
};

}  // namespace engine
