// Draws lines of text as a label draws them and says how: for each line given, one JSON line
// with the faces its runs are drawn in, the characters no face has, how many characters look
// the same as the missing-glyph box of the face they were drawn in, and the line's picture
// (written to OUT_DIR/line-N.png). Built for node against the bundled fonts and natively against
// fontconfig's, so that the browser tests can compare the two.
//
// usage: drumkit-text-probe OUT_DIR [--fonts FONT_DIR] TEXT...
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/runtime/backends/FreeTypeTextRenderer.h"
#include "engine/runtime/backends/PngWriter.h"
#include "engine/runtime/backends/UnicodeText.h"
#include "tests/web/TextProbeFonts.h"

using namespace engine;

namespace {

constexpr float kPoints = 40.0f;
const std::string kFont = "Arial";
// A code point no font has: it draws as the missing-glyph box.
const std::string kNoGlyph = "\U0010FFFD";

bool samePicture(const std::optional<Image>& a, const std::optional<Image>& b) {
    return a && b && a->width == b->width && a->height == b->height && a->rgba == b->rgba;
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR [--fonts FONT_DIR] TEXT...\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    int first = 2;
    if (argc > 3 && std::string(argv[2]) == "--fonts") {
        useFontFolder(argv[3]);
        first = 4;
    }
    FreeTypeTextRenderer renderer;
    if (!renderer.isValid()) return 1;
    for (int i = first; i < argc; ++i) {
        const std::string text = argv[i];
        std::string faces, missing;
        for (const FreeTypeTextRenderer::RunInfo& run : renderer.layoutLine(text, kFont, kPoints)) {
            if (!faces.empty()) faces += ',';
            faces += jsonString(baseName(run.face.file));
        }
        for (char32_t cp : renderer.missingGlyphs(text, kFont)) {
            if (!missing.empty()) missing += ',';
            missing += std::to_string(uint32_t(cp));
        }
        // Each character alone against the box of the face it is drawn in.
        int boxes = 0;
        const std::u32string chars = decodeUtf8(text);
        for (size_t c = 0; c < chars.size(); ++c) {
            if (chars[c] == U' ' || joinsPrevious(chars[c])) continue;
            std::string one;
            appendUtf8(one, chars[c]);
            const auto runs = renderer.layoutLine(one, kFont, kPoints);
            if (runs.empty()) continue;
            const std::optional<Image> glyph = renderer.rasterizeText(one, kFont, kPoints, 1.0f);
            if (samePicture(glyph, renderer.rasterizeText(kNoGlyph, kFont, kPoints, 1.0f)) ||
                (runs[0].face.index == 0 &&
                 samePicture(glyph,
                             renderer.rasterizeText(kNoGlyph, runs[0].face.file, kPoints, 1.0f)))) {
                ++boxes;
            }
        }
        const std::string picture = out + "/line-" + std::to_string(i - first) + ".png";
        const std::optional<Image> line = renderer.rasterizeText(text, kFont, kPoints, 1.0f);
        if (!line || !writePng(*line, picture)) return 1;
        std::printf("{\"text\":%s,\"faces\":[%s],\"missing\":[%s],\"boxes\":%d,\"picture\":%s}\n",
                    jsonString(text).c_str(), faces.c_str(), missing.c_str(), boxes,
                    jsonString(picture).c_str());
    }
    return 0;
}
