// Names in every script: no character shows as the missing-glyph box, right-to-left text runs
// right to left, Arabic letters join, emoji come in colour at the line's size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/runtime/backends/FreeTypeTextRenderer.h"
#include "engine/runtime/backends/UnicodeText.h"

using namespace engine;

namespace {

constexpr float kPoints = 40.0f;
const std::string kFont = "Arial";
// A code point no font has: it draws as the font's missing-glyph box.
const std::string kNoGlyph = "\U0010FFFD";

struct Sample {
    const char* script;
    const char* text;
};

const Sample kSamples[] = {
    {"Japanese", "日本語のうた"},   {"Chinese", "中文歌曲"},       {"Korean", "한국어 노래"},
    {"Arabic", "أغنية عربية"},      {"Hebrew", "שיר עברי"},        {"Cyrillic", "Русская песня"},
    {"Greek", "Ελληνικό τραγούδι"}, {"Emoji", "🥁🎶👍🏽"},
};

// Opaque pixels that are not grey.
int colouredPixels(const Image& image) {
    int coloured = 0;
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        const unsigned char* p = &image.rgba[i];
        if (p[3] > 200 && (std::abs(p[0] - p[1]) > 40 || std::abs(p[1] - p[2]) > 40)) ++coloured;
    }
    return coloured;
}

// Pixels of the left part of `whole` (as wide as `part`, minus a column for the next letter's
// overhang) whose coverage differs clearly from `part`.
int differingPixels(const Image& whole, const Image& part) {
    int differing = 0;
    const int width = std::min(whole.width, part.width) - 1;
    for (int y = 0; y < std::min(whole.height, part.height); ++y) {
        for (int x = 0; x < width; ++x) {
            const int a = whole.rgba[(size_t(y) * whole.width + x) * 4 + 3];
            const int b = part.rgba[(size_t(y) * part.width + x) * 4 + 3];
            if (std::abs(a - b) > 64) ++differing;
        }
    }
    return differing;
}

bool samePicture(const std::optional<Image>& a, const std::optional<Image>& b) {
    return a && b && a->width == b->width && a->height == b->height && a->rgba == b->rgba;
}

class ScriptTextTest : public ::testing::Test {
  protected:
    std::optional<Image> draw(const std::string& text, const std::string& font = kFont) {
        return renderer.rasterizeText(text, font, kPoints, 1.0f);
    }
    FreeTypeTextRenderer renderer;
};

}  // namespace

TEST_F(ScriptTextTest, EveryScriptIsDrawnWithoutTheMissingGlyphBox) {
    ASSERT_TRUE(renderer.isValid());
    const std::optional<Image> box = draw(kNoGlyph);
    ASSERT_TRUE(box) << "the label's own font draws a box for a character no font has";
    for (const Sample& sample : kSamples) {
        SCOPED_TRACE(sample.script);
        EXPECT_EQ(renderer.missingGlyphs(sample.text, kFont), U"")
            << "a character no font in the fallback chain covers";
        // Each character alone, compared with the box of the label's font and with the box of
        // the font it was drawn in.
        const std::u32string chars = decodeUtf8(sample.text);
        for (size_t i = 0; i < chars.size(); ++i) {
            if (chars[i] == U' ' || joinsPrevious(chars[i])) continue;
            std::string one;
            appendUtf8(one, chars[i]);
            const std::optional<Image> glyph = draw(one);
            ASSERT_TRUE(glyph) << "U+" << std::hex << uint32_t(chars[i]);
            EXPECT_FALSE(samePicture(glyph, box)) << "U+" << std::hex << uint32_t(chars[i]);
            const std::vector<FreeTypeTextRenderer::RunInfo> runs =
                renderer.layoutLine(one, kFont, 40);
            ASSERT_EQ(runs.size(), 1u);
            if (runs[0].face.index == 0) {
                EXPECT_FALSE(samePicture(glyph, draw(kNoGlyph, runs[0].face.file)))
                    << "U+" << std::hex << uint32_t(chars[i]) << " in " << runs[0].face.file;
            }
        }
    }
}

TEST_F(ScriptTextTest, TheCheckSeesACharacterNoFontHas) {
    EXPECT_EQ(renderer.missingGlyphs("ab" + kNoGlyph, kFont), U"\U0010FFFD");
    EXPECT_TRUE(samePicture(draw(kNoGlyph), draw(kNoGlyph)));
}

TEST_F(ScriptTextTest, ArabicLettersJoin) {
    // Sin, lam, alef, mim: joined, the word is much narrower than its letters set apart.
    const std::string word = "سلام";
    const std::u32string letters = decodeUtf8(word);
    float isolated = 0;
    for (char32_t cp : letters) {
        std::string one;
        appendUtf8(one, cp);
        isolated += renderer.measureText(one, kFont, kPoints).width;
    }
    const float joined = renderer.measureText(word, kFont, kPoints).width;
    EXPECT_LT(joined, 0.85f * isolated) << "joined " << joined << ", letters apart " << isolated;
    // The zero-width non-joiner keeps the same letters apart: the joined forms differ.
    std::string apart;
    for (size_t i = 0; i < letters.size(); ++i) {
        if (i > 0) appendUtf8(apart, 0x200C);
        appendUtf8(apart, letters[i]);
    }
    EXPECT_FALSE(samePicture(draw(word), draw(apart)));
    const auto runs = renderer.layoutLine(word, kFont, kPoints);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].rightToLeft);
    EXPECT_EQ(runs[0].script, "Arab");
}

TEST_F(ScriptTextTest, RightToLeftTextRunsFromTheRight) {
    // A two-letter word starts, at its left edge, with the picture of its last letter.
    struct Case {
        const char* word;
        const char* leftLetter;
        const char* rightLetter;
    };
    for (const Case& c : {Case{"שו", "ו", "ש"}, Case{"וש", "ש", "ו"}}) {
        SCOPED_TRACE(c.word);
        const std::optional<Image> word = draw(c.word);
        const std::optional<Image> left = draw(c.leftLetter);
        const std::optional<Image> right = draw(c.rightLetter);
        ASSERT_TRUE(word && left && right);
        EXPECT_LT(differingPixels(*word, *left), 0.03 * left->width * left->height);
        EXPECT_GT(differingPixels(*word, *right), 0.10 * right->width * right->height)
            << "the first letter drawn at the left, as in left-to-right text";
    }
    // Mixed lines: the paragraph takes the direction of its first letter.
    auto order = [&](const std::string& text) {
        std::vector<bool> rightToLeft;
        for (const auto& run : renderer.layoutLine(text, kFont, kPoints)) {
            if (run.text != " ") rightToLeft.push_back(run.rightToLeft);
        }
        return rightToLeft;
    };
    EXPECT_EQ(order("Song שיר"), (std::vector<bool>{false, true}));
    EXPECT_EQ(order("שיר Song"), (std::vector<bool>{false, true})) << "Latin shows left";
}

TEST_F(ScriptTextTest, EmojiAreInColourAtTheSizeOfTheLine) {
    const std::optional<Image> emoji = draw("🥁");
    const std::optional<Image> letter = draw("H");
    ASSERT_TRUE(emoji && letter);
    EXPECT_GT(colouredPixels(*emoji), 100);
    EXPECT_EQ(colouredPixels(*letter), 0);
    EXPECT_LE(emoji->height, letter->height * 1.2) << "the emoji font's bitmaps are scaled";
    EXPECT_GE(emoji->height, letter->height * 0.8);
    // A text-style symbol with the emoji selector is drawn as emoji too.
    EXPECT_GT(colouredPixels(*draw("\u2764\uFE0F")), 100);
}

TEST_F(ScriptTextTest, HanTakesTheFormsOfTheKanaOrHangulBesideIt) {
    auto faceOfFirst = [&](const std::string& text) {
        return renderer.layoutLine(text, kFont, kPoints).front().face;
    };
    EXPECT_NE(faceOfFirst("直す"), faceOfFirst("直 한"));
}

TEST_F(ScriptTextTest, FallbackFontsOpenOnlyWhenACharacterNeedsThem) {
    draw("Record End, Save File");
    EXPECT_EQ(renderer.openFontCount(), 1u);
    draw("日本");
    EXPECT_EQ(renderer.openFontCount(), 2u);
}
