/*
 * Checks that a label measures its text when it is set, but makes a picture of it only when it is
 * drawn and the text or pixel density has changed. The fixture installs a fake text renderer that
 * counts its calls and sizes text by a simple formula, so sizes can be worked out by hand and
 * repeated work shows up in the counters.
 */
#include "engine/scene/Label.h"

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "engine/base/ScopedSlot.h"
#include "engine/render/TextRenderer.h"
#include "engine/scene/NodeDump.h"

using namespace engine;

namespace {

// Every character is 0.6 em wide and a line is 1.2 em high.
struct FakeText : TextRenderer {
    int measures = 0;
    int rasterizes = 0;
    float lastDensity = 0;

    Size measureText(const std::string& text, const std::string&, float pt) override {
        ++measures;
        // The width goes by bytes, which equals characters for the ASCII texts used here.
        return {0.6f * pt * text.size(), 1.2f * pt};
    }
    std::optional<Image> rasterizeText(const std::string& text, const std::string&, float pt,
                                       float density) override {
        ++rasterizes;
        lastDensity = density;
        Image image;
        image.width = static_cast<int>(0.6f * pt * density * text.size());
        image.height = static_cast<int>(1.2f * pt * density);
        image.rgba.assign(size_t(image.width) * image.height * 4, 255);
        return image;
    }
};

}  // namespace

class LabelTest : public SceneFixture {
  protected:
    FakeText text;
    // Declared after text, so it is destroyed before the renderer it points to.
    ScopedSlot<TextRenderer> installed{&Context::textRenderer, &text};
};

TEST_F(LabelTest, ContentSizeIsTheSetTextsSize) {
    RefPtr<Label> label(Label::createWithSystemFont("Record End", "Arial", 40));
    EXPECT_EQ(label->getContentSize(), Size(0.6f * 40 * 10, 1.2f * 40));
    label->setString("");
    // The fake would still give an empty text a height of 1.2 * 40 = 48, so the label itself has
    // to report no height.
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
    label->setString("ab");
    EXPECT_EQ(label->getContentSize(), Size(0.6f * 40 * 2, 1.2f * 40));
    EXPECT_EQ(label->getString(), "ab");
}

TEST_F(LabelTest, UnchangedTextIsRasterisedOnce) {
    RefPtr<Label> label(Label::createWithSystemFont("03:15", "Arial", 40));
    for (int frame = 0; frame < 5; ++frame) render(*label);
    EXPECT_EQ(text.rasterizes, 1);
    EXPECT_EQ(recorder.draws.size(), 5u);

    // Taken as a baseline, so the check does not depend on how often creating the label measured.
    const int measures = text.measures;
    label->setString("03:15");  // same text: no work
    render(*label);
    EXPECT_EQ(text.measures, measures);
    EXPECT_EQ(text.rasterizes, 1);

    label->setString("03:16");
    render(*label);
    // The second draw of the new text must reuse its picture, which keeps the count at 2 and not
    // 3.
    render(*label);
    EXPECT_EQ(text.rasterizes, 2);
}

TEST_F(LabelTest, RasterisesAtThePixelDensityButKeepsItsSize) {
    RefPtr<Label> label(Label::createWithSystemFont("hi", "Arial", 30));
    label->setAnchorPoint({0, 0});
    recorder.density = 1.5f;
    render(*label);
    EXPECT_EQ(text.lastDensity, 1.5f);
    ASSERT_EQ(recorder.draws.size(), 1u);
    // The 1.5x picture fills the same 36 x 36 points.
    EXPECT_EQ(recorder.draws[0].texture->width(), 54);
    expectRect(quadBounds(recorder.draws[0].quad), 0, 0, 36, 36);
    EXPECT_EQ(label->getContentSize(), Size(36, 36));
    recorder.density = 1.0f;
    render(*label);
    EXPECT_EQ(text.rasterizes, 2) << "a new density needs a new picture";
}

TEST_F(LabelTest, ColourTintsTheGlyphs) {
    RefPtr<Label> label(Label::createWithSystemFont("x", "Arial", 20));
    label->setColor({10, 20, 30});
    label->setOpacity(100);
    render(*label);
    ASSERT_EQ(recorder.draws.size(), 1u);
    EXPECT_EQ(recorder.draws[0].color, (Color4B{10, 20, 30, 100}));
}

TEST_F(LabelTest, WorksWithoutATextRenderer) {
    // Takes the place of the fixture's renderer for this test. The label must still be created and
    // keep its text, with no size and nothing to draw.
    const ScopedSlot<TextRenderer> none(&Context::textRenderer, nullptr);
    RefPtr<Label> label(Label::createWithSystemFont("no fonts here", "Arial", 40));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
    render(*label);
    EXPECT_TRUE(recorder.draws.empty());
    EXPECT_EQ(dumpNodeTree(*label)["text"], "no fonts here");
    EXPECT_EQ(dumpNodeTree(*label)["type"], "Label");
}
