/*
 * Checks system-font labels from font lookup to rendered pixels. The fixture puts a FreeType
 * renderer in the context's text slot, and each label test then creates its labels through that
 * slot, so the sizes and pixels checked come from real glyphs.
 */
#include <gtest/gtest.h>

#include "engine/base/ScopedSlot.h"
#include "engine/runtime/backends/FreeTypeTextRenderer.h"
#include "engine/runtime/backends/OffscreenRenderer.h"
#include "engine/scene/Label.h"
#include "support/HeadlessEngine.h"

using namespace engine;

class SdlTextTest : public ::testing::Test {
  protected:
    HeadlessEngine engine;
    FreeTypeTextRenderer text;
    // Takes the address of `text`, so it must be declared after it: members are destroyed in
    // reverse order, and the slot object goes before the renderer it points to.
    ScopedSlot<TextRenderer> installed{&Context::textRenderer, &text};
};

TEST_F(SdlTextTest, ArialResolvesToAnInstalledFont) {
    ASSERT_TRUE(text.isValid());
    const std::string file = text.fontFileFor("Arial");
    ASSERT_FALSE(file.empty()) << "fontconfig found no match for Arial";
    // Needs a machine where fontconfig maps Arial to a Liberation font.
    EXPECT_NE(file.find("Liberation"), std::string::npos) << file;
}

TEST_F(SdlTextTest, LabelSizeGrowsWithTextAndFontSize) {
    RefPtr<Label> short40(Label::createWithSystemFont("Record End", "Arial", 40));
    RefPtr<Label> long40(Label::createWithSystemFont("Record End, Save File", "Arial", 40));
    RefPtr<Label> short20(Label::createWithSystemFont("Record End", "Arial", 20));
    const Size s = short40->getContentSize();
    EXPECT_GT(s.width, 150);  // ten characters of a 40-point sans font
    EXPECT_LT(s.width, 260);
    EXPECT_GT(s.height, 40);
    EXPECT_LT(s.height, 56);
    EXPECT_GT(long40->getContentSize().width, 1.8f * s.width);
    // At a width of 200 this accepts 80 to 120.
    EXPECT_NEAR(short20->getContentSize().width, s.width / 2, s.width * 0.1f);

    RefPtr<Label> twoLines(Label::createWithSystemFont("a\nb", "Arial", 40));
    EXPECT_GT(twoLines->getContentSize().height, 1.8f * s.height);
}

TEST_F(SdlTextTest, GlyphsAreDrawnInTheLabelColour) {
    Scene* scene = engine.stage();
    Label* label = Label::createWithSystemFont("HHHH", "Arial", 40);
    label->setColor({255, 0, 0});
    label->setAnchorPoint({0, 0});
    label->setPosition(10, 10);
    scene->addChild(label);
    OffscreenRenderer offscreen(1280, 720);
    offscreen.renderStage(engine.director);
    const Image image = *offscreen.pixels();
    int red = 0, other = 0;
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        // Glyph edges blend into black, so red of 128 or less counts in neither total, while any
        // green or blue counts as other.
        if (image.rgba[i] > 128 && image.rgba[i + 1] == 0 && image.rgba[i + 2] == 0) ++red;
        if (image.rgba[i + 1] > 0 || image.rgba[i + 2] > 0) ++other;
    }
    EXPECT_GT(red, 200) << "four capital H at 40 points cover a few hundred pixels";
    EXPECT_EQ(other, 0) << "nothing but red glyphs on black";
    // Colouring the label after creation and rendering it must not rasterize the text again.
    EXPECT_EQ(label->getRasterizeCount(), 1);
}

TEST_F(SdlTextTest, UnknownFontFileGivesAnEmptyLabel) {
    RefPtr<Label> label(Label::createWithSystemFont("x", "fonts/none.ttf", 40));
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
}
