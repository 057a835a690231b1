#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

// A line (or lines, split at '\n') of text in a system font. Its content size is the text's set
// size in points, measured when the text or font changes; the picture is rasterised on the first
// draw after a change, at the renderer's pixel density, and reused until the next change, so an
// unchanged label costs nothing per frame. Text goes through engine::context().textRenderer;
// without one the label has size 0 and draws nothing. Colour and opacity tint the glyphs.
// Main thread only.

namespace engine {

class Label : public Node {
  public:
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName,
                                       float fontSize);
    bool initWithSystemFont(const std::string& text, const std::string& fontName, float fontSize);

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    void setSystemFontName(const std::string& fontName);
    const std::string& getSystemFontName() const { return m_fontName; }
    void setSystemFontSize(float fontSize);
    float getSystemFontSize() const { return m_fontSize; }
    // Number of times the picture was rasterised (for tests of the cache).
    int getRasterizeCount() const { return m_rasterizeCount; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, Color4B color) override;
    const char* typeName() const override { return "Label"; }
    // Adds "text".
    void describe(NodeFields& out) const override;

  private:
    void textChanged();

    std::string m_text;
    std::string m_fontName;
    float m_fontSize = 12.0f;
    RefPtr<Texture> m_texture;
    float m_texturePixelsPerPoint = 0.0f;  // density of m_texture; 0 = none yet
    bool m_textureStale = true;
    int m_rasterizeCount = 0;
};

}  // namespace engine
