/*
 * Draws system-font text as a single textured quad. Changes to text, font or size go through
 * textChanged(), which measures at once, so the content size is current before the next frame, but
 * only marks the texture stale. draw() rasterizes when the texture is stale or the pixel density
 * has changed. Several changes between two frames thus cost one rasterization.
 */
#include "engine/scene/Label.h"

#include "engine/base/Context.h"
#include "engine/render/FrameDraw.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/scene/NodeDump.h"

namespace engine {

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName,
                                   float fontSize) {
    auto* label = new Label();
    if (!label->initWithSystemFont(text, fontName, fontSize)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

bool Label::initWithSystemFont(const std::string& text, const std::string& fontName,
                               float fontSize) {
    setAnchorPoint({0.5f, 0.5f});
    m_text = text;
    m_fontName = fontName;
    m_fontSize = fontSize;
    textChanged();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == m_text) return;
    m_text = text;
    textChanged();
}

void Label::setSystemFontName(const std::string& fontName) {
    if (fontName == m_fontName) return;
    m_fontName = fontName;
    textChanged();
}

void Label::setSystemFontSize(float fontSize) {
    if (fontSize == m_fontSize) return;
    m_fontSize = fontSize;
    textChanged();
}

void Label::textChanged() {
    TextRenderer* text = context().textRenderer;
    // Empty text or a missing text renderer gives a default size, and draw() skips labels without
    // area.
    setContentSize(text && !m_text.empty() ? text->measureText(m_text, m_fontName, m_fontSize)
                                           : Size());
    m_textureStale = true;
}

void Label::draw(Renderer& renderer, const AffineTransform& nodeToWorld, Color4B color) {
    const Size& size = getContentSize();
    if (m_text.empty() || size.width <= 0 || size.height <= 0) return;
    const float density = renderer.pixelsPerPoint();
    if (m_textureStale || density != m_texturePixelsPerPoint) {
        // Cleared before the attempt, so text that fails to rasterize is not retried every frame,
        // only after a change of text, font or density.
        m_textureStale = false;
        m_texturePixelsPerPoint = density;
        // Dropped first, so a failure leaves nothing drawn rather than the old text.
        m_texture = nullptr;
        if (TextRenderer* text = context().textRenderer) {
            if (std::optional<Image> image =
                    text->rasterizeText(m_text, m_fontName, m_fontSize, density)) {
                m_texture = Texture::create(image->width, image->height, std::move(image->rgba),
                                            "label:" + m_text);
                ++m_rasterizeCount;
            }
        }
    }
    if (!m_texture) return;
    const Rect pixels(0, 0, static_cast<float>(m_texture->width()),
                      static_cast<float>(m_texture->height()));
    // The source is the whole texture in pixels and the target the content size in points, so
    // density affects sharpness and not the size on screen. The colour is applied here, so
    // changing it needs no new texture.
    renderer.drawTexturedQuad(*m_texture, pixels, false, worldQuad(Rect({0, 0}, size), nodeToWorld),
                              color);
}

void Label::describe(NodeFields& out) const {
    out.setText("text", m_text);
}

}  // namespace engine
