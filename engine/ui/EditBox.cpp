/*
 * Turns key, text and touch input into edits of a text model, and the model into what is drawn.
 * The listeners set up in init() change m_model; refreshLabels() then derives the label strings,
 * the scroll offset and the x positions that draw() paints. Those positions are cached, so a
 * change of text, caret or font must be followed by refreshLabels(). beginEditing() and
 * stopEditing() bracket the keyboard focus, the platform's text input and the per-frame update.
 */
#include "engine/ui/EditBox.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Context.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/TextInputHost.h"
#include "engine/render/FrameDraw.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/scene/Label.h"
#include "engine/scene/NineSlice.h"
#include "engine/scene/NodeDump.h"

namespace engine {

namespace {

constexpr float kPaddingPoints = 6.0f;
constexpr float kCaretWidthPoints = 2.0f;
constexpr float kBlinkPeriodSeconds = 1.0f;
constexpr Color4B kBackingColor{24, 26, 34, 230};
constexpr Color4B kFrameColor{110, 170, 255, 255};
constexpr Color4B kSelectionColor{60, 110, 200, 255};

}  // namespace

EditBox::EditBox() = default;

// A field destroyed while editing gives back the focus it still holds; otherwise the focus would
// stay with a listener whose lambdas point at a dead field. The delegate is told nothing.
EditBox::~EditBox() {
    EventDispatcher* events = context().eventDispatcher;
    if (m_editing && events && events->getKeyboardFocus() == m_keyListener.get()) {
        events->setKeyboardFocus(nullptr);
        if (TextInputHost* host = events->getTextInputHost()) host->stopTextInput();
    }
}

EditBox* EditBox::create(const Size& size, NineSlice* background) {
    return createNode<EditBox>(size, background);
}

bool EditBox::init(const Size& size, NineSlice* background) {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(size);
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    if (background) {
        m_background = background;
        background->setAnchorPoint({0, 0});
        background->setPosition(0, 0);
        background->setPreferredSize(size);
        addChild(background, -1);
    }
    m_label = Label::createWithSystemFont("", m_fontName, m_fontSize);
    m_placeholderLabel = Label::createWithSystemFont("", m_fontName, m_fontSize);
    for (Label* label : {m_label.get(), m_placeholderLabel.get()}) {
        label->setAnchorPoint({0, 0.5f});
        label->setPosition(kPaddingPoints, size.height / 2);
        addChild(label);
    }
    m_placeholderLabel->setColor(m_placeholderColor);

    EventDispatcher* events = context().eventDispatcher;
    // Without a dispatcher the field still initialises and shows its text, but neither listener
    // exists, so it takes no input.
    if (!events) return true;
    m_keyListener = EventListenerKeyboard::create();
    m_keyListener->onKeyPressed = [this](KeyCode code, Event*) {
        if (m_editing) onKey(code);
    };
    m_keyListener->onTextEntered = [this](const std::string& text, Event*) {
        if (m_editing) insertText(text);
    };
    m_keyListener->onTextEditing = [this](const std::string& text, int cursor, Event*) {
        if (!m_editing) return;
        m_model.setComposition(text, cursor);
        refreshLabels();
    };
    events->addEventListenerWithSceneGraphPriority(m_keyListener.get(), this);

    m_touchListener = EventListenerTouchOneByOne::create();
    m_touchListener->setSwallowTouches(true);
    // Tests the touch in the field's own space, so a scaled or rotated field is hit correctly; the
    // edges count as inside.
    auto onField = [this](Touch* touch) {
        const Vec2 local = convertToNodeSpace(touch->getLocation());
        const Size& s = getContentSize();
        return local.x >= 0 && local.x <= s.width && local.y >= 0 && local.y <= s.height &&
               isWorldPointInsideAncestorClips(touch->getLocation());
    };
    m_touchListener->onTouchBegan = [this, onField](Touch* touch, Event*) {
        return isShownWithAncestors() && onField(touch);
    };
    m_touchListener->onTouchEnded = [this, onField](Touch* touch, Event*) {
        // A touch lifted off the field does nothing. The tap that opens editing does not place the
        // caret; later ones do, except during a composition, whose text byteNearest() does not
        // measure.
        if (!onField(touch)) return;
        if (!m_editing) {
            beginEditing();
            return;
        }
        if (m_model.isComposing()) return;
        m_model.setCaret(byteNearest(convertToNodeSpace(touch->getLocation()).x));
        m_blinkSeconds = 0.0f;
        refreshLabels();
    };
    events->addEventListenerWithSceneGraphPriority(m_touchListener.get(), this);
    return true;
}

// Does not tell the delegate, so editBoxTextChanged may call it without starting a loop.
void EditBox::setText(const std::string& text) {
    m_model.setText(text);
    refreshLabels();
}

void EditBox::setPlaceholder(const std::string& text) {
    m_placeholder = text;
    m_placeholderLabel->setString(text);
    refreshLabels();
}

// Widths depend on the font, so the caret, selection and scroll are worked out again; a colour
// change needs no such step.
void EditBox::setFontName(const std::string& name) {
    m_fontName = name;
    m_label->setSystemFontName(name);
    m_placeholderLabel->setSystemFontName(name);
    refreshLabels();
}

void EditBox::setFontSize(float size) {
    m_fontSize = size;
    m_label->setSystemFontSize(size);
    m_placeholderLabel->setSystemFontSize(size);
    refreshLabels();
}

void EditBox::setFontColor(const Color3B& color) {
    m_fontColor = color;
    m_label->setColor(color);
}

void EditBox::setPlaceholderFontColor(const Color3B& color) {
    m_placeholderColor = color;
    m_placeholderLabel->setColor(color);
}

// Does nothing while already editing, which keeps m_textAtBegin at the text that Back restores.
// The delegate is called last, when the focus, the text input and the labels are already in place.
void EditBox::beginEditing() {
    if (m_editing) return;
    EventDispatcher* events = context().eventDispatcher;
    setVisible(true);
    m_editing = true;
    m_textAtBegin = m_model.text();
    m_model.setText(m_textAtBegin);
    m_blinkSeconds = 0.0f;
    if (events) {
        events->setKeyboardFocus(m_keyListener.get());
        if (TextInputHost* host = events->getTextInputHost())
            host->startTextInput(getWorldBoundingBox());
    }
    scheduleUpdate();
    refreshLabels();
    if (m_delegate) m_delegate->editBoxBegan(*this);
}

void EditBox::selectAll() {
    m_model.selectAll();
    m_blinkSeconds = 0.0f;
    refreshLabels();
}

// Silent: callers that report to the delegate do so afterwards. Clearing m_editing first makes the
// key listener ignore further input, and the focus is cleared only if this field still holds it,
// so another holder keeps it.
void EditBox::stopEditing() {
    if (!m_editing) return;
    m_editing = false;
    m_model.clearComposition();
    m_model.setCaret(m_model.caret());
    unscheduleUpdate();
    if (EventDispatcher* events = context().eventDispatcher) {
        if (events->getKeyboardFocus() == m_keyListener.get()) events->setKeyboardFocus(nullptr);
        if (TextInputHost* host = events->getTextInputHost()) host->stopTextInput();
    }
    refreshLabels();
}

void EditBox::onExit() {
    stopEditing();
    Node::onExit();
}

// Editing is over before the delegate hears of it, so a callback may begin it again. keepAlive
// covers a callback that removes the field, and m_delegate is tested again because the first call
// may have cleared it.
void EditBox::finishEditing() {
    if (!m_editing) return;
    RefPtr<EditBox> keepAlive(this);
    stopEditing();
    if (m_delegate) m_delegate->editBoxEnded(*this);
    if (m_delegate) m_delegate->editBoxReturned(*this);
}

void EditBox::onKey(KeyCode code) {
    RefPtr<EditBox> keepAlive(this);
    if (code == KeyCode::Return) {
        finishEditing();
        return;
    }
    if (code == KeyCode::Back) {
        // The old text goes back before stopEditing(), whose refreshLabels() then shows it. Hiding
        // comes before the callback, so a delegate that shows the field again has the last word.
        m_model.setText(m_textAtBegin);
        stopEditing();
        setVisible(false);
        if (m_delegate) m_delegate->editBoxCancelled(*this);
        return;
    }
    // While an input method composes, it takes the editing keys itself.
    if (m_model.isComposing()) return;
    m_blinkSeconds = 0.0f;
    bool changed = false;
    switch (code) {
        case KeyCode::Backspace:
            changed = m_model.backspace();
            break;
        case KeyCode::Delete:
            changed = m_model.deleteForward();
            break;
        case KeyCode::Left:
            m_model.moveLeft();
            break;
        case KeyCode::Right:
            m_model.moveRight();
            break;
        case KeyCode::Home:
            m_model.moveHome();
            break;
        case KeyCode::End:
            m_model.moveEnd();
            break;
        case KeyCode::Paste: {
            EventDispatcher* events = context().eventDispatcher;
            TextInputHost* host = events ? events->getTextInputHost() : nullptr;
            if (!host) break;
            const std::string clipboard = host->getClipboardText();
            // Keeps what precedes the first line break: "ab", CR, LF, "cd" gives "ab". With no
            // break, find_first_of returns npos and substr takes everything. insertText()
            // refreshes the labels itself, hence the return.
            insertText(clipboard.substr(0, clipboard.find_first_of("\r\n")));
            return;
        }
        default:
            break;
    }
    if (changed) {
        textChanged();
    } else {
        refreshLabels();
    }
}

void EditBox::insertText(const std::string& utf8) {
    m_blinkSeconds = 0.0f;
    if (m_model.insert(utf8)) {
        textChanged();
    } else {
        refreshLabels();
    }
}

void EditBox::textChanged() {
    refreshLabels();
    if (m_delegate) {
        RefPtr<EditBox> keepAlive(this);
        m_delegate->editBoxTextChanged(*this, m_model.text());
    }
}

float EditBox::measure(const std::string& text) const {
    TextRenderer* renderer = context().textRenderer;
    if (!renderer || text.empty()) return 0.0f;
    return renderer->measureText(text, m_fontName, m_fontSize).width;
}

void EditBox::refreshLabels() {
    if (!m_label) return;
    const std::string shown = m_model.shown();
    m_label->setString(shown);
    m_placeholderLabel->setVisible(shown.empty());
    const float caret = measure(shown.substr(0, m_model.shownCaret()));
    const float room = std::max(0.0f, getContentSize().width - 2 * kPaddingPoints);
    // Scrolls just enough to keep the caret in view. In a field 200 wide, room is 200 - 2 * 6 =
    // 188; with text 250 wide and the caret at its end, m_scrollX becomes 250 - 188 = 62 and
    // m_caretX 6 + 250 - 62 = 194. Moving the caret back to 100 leaves the scroll at 62; moving it
    // to 50 makes it 50.
    if (measure(shown) <= room) {
        m_scrollX = 0.0f;
    } else if (caret - m_scrollX > room) {
        m_scrollX = caret - room;
    } else if (caret < m_scrollX) {
        m_scrollX = caret;
    }
    auto at = [&](size_t byte) {
        return kPaddingPoints + measure(shown.substr(0, byte)) - m_scrollX;
    };
    m_caretX = kPaddingPoints + caret - m_scrollX;
    m_compositionX0 = at(m_model.shownCompositionStart());
    m_compositionX1 = at(m_model.shownCompositionEnd());
    // Selection offsets refer to the model's text, which differs from `shown` while a composition
    // is spliced in. Without a selection both ends are 0, and draw() skips the highlight.
    const bool selected = m_model.hasSelection() && !m_model.isComposing();
    m_selectionX0 = selected ? at(m_model.selectionStart()) : 0.0f;
    m_selectionX1 = selected ? at(m_model.selectionEnd()) : 0.0f;
    m_label->setPosition(kPaddingPoints - m_scrollX, getContentSize().height / 2);
}

// Measures the prefix up to each character boundary, so the cost grows with the text; on a tie the
// earlier boundary stays. The result is a byte offset.
size_t EditBox::byteNearest(float x) const {
    const std::string& text = m_model.text();
    // Undoes the padding and scroll of refreshLabels(): a tap at x = 100 with a scroll of 62 lies
    // 100 - 6 + 62 = 156 into the text.
    const float target = x - kPaddingPoints + m_scrollX;
    size_t best = 0;
    float bestDistance = std::abs(target);
    for (size_t at = 1; at <= text.size(); ++at) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, and a caret there would split it.
        // For a single two-byte character, offset 1 is skipped and 2 is tried.
        if (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
        const float distance = std::abs(measure(text.substr(0, at)) - target);
        if (distance < bestDistance) {
            best = at;
            bestDistance = distance;
        }
    }
    return best;
}

void EditBox::update(float dt) {
    m_blinkSeconds += dt;
    if (m_blinkSeconds >= kBlinkPeriodSeconds) m_blinkSeconds -= kBlinkPeriodSeconds;
}

void EditBox::visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
                    Color3B parentColor) {
    if (!isVisible()) return;
    const Size& size = getContentSize();
    // The clip surrounds the children too, so scrolled text is cut at the field's edge. The
    // visibility test returns before the push, which keeps push and pop paired.
    renderer.pushClip(getNodeToParentTransform()
                          .then(parentToWorld)
                          .applyToRect(Rect(0, 0, size.width, size.height)));
    Node::visit(renderer, parentToWorld, parentOpacity, parentColor);
    renderer.popClip();
}

void EditBox::draw(Renderer& renderer, const AffineTransform& nodeToWorld, Color4B color) {
    if (!m_editing) return;
    const Size& size = getContentSize();
    auto alpha = [&](Color4B c) {
        c.a = static_cast<uint8_t>(c.a * color.a / 255);
        return c;
    };
    renderer.fillQuad(worldQuad(Rect(0, 0, size.width, size.height), nodeToWorld),
                      alpha(kBackingColor));
    const float t = 2.0f;  // frame thickness
    for (const Rect& edge : {Rect(0, 0, size.width, t), Rect(0, size.height - t, size.width, t),
                             Rect(0, 0, t, size.height), Rect(size.width - t, 0, t, size.height)}) {
        renderer.fillQuad(worldQuad(edge, nodeToWorld), alpha(kFrameColor));
    }
    const Color4B ink = alpha({m_fontColor.r, m_fontColor.g, m_fontColor.b, 255});
    // The line is 1.25 times the font size, held within the frame: a field 40 high with font size
    // 20 gives min(36, 25) = 25 and y0 = 7.5.
    const float lineHeight = std::min(size.height - 2 * t, m_fontSize * 1.25f);
    const float y0 = (size.height - lineHeight) / 2;
    if (m_selectionX1 > m_selectionX0) {
        renderer.fillQuad(
            worldQuad(Rect(m_selectionX0, y0, m_selectionX1 - m_selectionX0, lineHeight),
                      nodeToWorld),
            alpha(kSelectionColor));
    }
    if (m_model.isComposing()) {
        renderer.fillQuad(
            worldQuad(Rect(m_compositionX0, y0, m_compositionX1 - m_compositionX0, 1.5f),
                      nodeToWorld),
            ink);
    }
    if (m_blinkSeconds < kBlinkPeriodSeconds / 2) {
        renderer.fillQuad(
            worldQuad(Rect(m_caretX - kCaretWidthPoints / 2, y0, kCaretWidthPoints, lineHeight),
                      nodeToWorld),
            ink);
    }
}

void EditBox::describe(NodeFields& out) const {
    out.setText("text", m_model.text());
    out.setFlag("editing", m_editing);
    out.setInteger("caret", getCaret());
    out.setText("selected", m_model.selectedText());
    out.setText("composition", m_model.composition());
}

}  // namespace engine
