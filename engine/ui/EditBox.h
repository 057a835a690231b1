#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/ui/TextModel.h"

// A single-line text field.
//
// Editing starts with a tap on the field or with beginEditing(). While it lasts the field has
// the keyboard focus: every key and all typed text reach it and nothing else (not the pads, not
// the back key), and the platform's text input is on, so keyboard layouts and input methods
// work; an input method's composition is shown underlined at the caret until it is typed.
// The keys edit the text as TextModel says (typed text replaces the selection; Backspace,
// Delete, Left, Right, Home and End), and:
//   - Paste (Ctrl+V) inserts the first line of the clipboard;
//   - a tap on the field while editing puts the caret at the character boundary nearest to it;
//   - Return (or the keypad's Enter) confirms: editing ends and the delegate's editBoxReturned
//     runs with the text in getText();
//   - Escape (the back key) cancels: editing ends, the text goes back to what it was when
//     editing began, the field hides itself, and the delegate's editBoxCancelled runs.
// A field that leaves the stage while editing stops editing and reports nothing.
//
// The field draws its background (a nine-slice, which may be empty), then while editing a
// backing and a frame of its own, the selection's highlight, the text or the placeholder, and
// the caret, all clipped to its size. Main thread only.

namespace engine {

class EditBox;
class Event;
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class Label;
class NineSlice;
class Touch;
enum class KeyCode;

class EditBoxDelegate {
  public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxBegan(EditBox&) {}
    // Editing ended by Return (before editBoxReturned).
    virtual void editBoxEnded(EditBox&) {}
    virtual void editBoxTextChanged(EditBox&, const std::string& /*text*/) {}
    // Return confirmed the text. The holder may remove the field from here.
    virtual void editBoxReturned(EditBox& box) = 0;
    // Escape gave up editing; the text is what it was when editing began. The holder may
    // remove the field from here.
    virtual void editBoxCancelled(EditBox&) {}
};

class EditBox : public Node {
  public:
    // What the return key of an on-screen keyboard says; no effect on a desktop keyboard.
    enum class ReturnKey { Default, Done, Send, Search, Go };

    // A field of the given size over the background (nullptr or an empty nine-slice: none).
    static EditBox* create(const Size& size, NineSlice* background);
    EditBox();
    ~EditBox() override;
    bool init(const Size& size, NineSlice* background);
    bool init() override { return init({200, 40}, nullptr); }

    void setText(const std::string& text);
    const std::string& getText() const { return m_model.text(); }
    void setPlaceholder(const std::string& text);
    const std::string& getPlaceholder() const { return m_placeholder; }
    void setFontName(const std::string& name);
    void setFontSize(float size);
    void setFontColor(const Color3B& color);
    void setPlaceholderFontColor(const Color3B& color);
    void setReturnKey(ReturnKey key) { m_returnKey = key; }
    ReturnKey getReturnKey() const { return m_returnKey; }
    void setDelegate(EditBoxDelegate* delegate) { m_delegate = delegate; }
    EditBoxDelegate* getDelegate() const { return m_delegate; }

    // Opens editing now, as a tap would: the field shows itself, takes the keyboard focus and
    // puts the caret at the end of the text.
    void beginEditing();
    bool isEditing() const { return m_editing; }
    // Ends editing as Return does (the delegate hears editBoxEnded, then editBoxReturned).
    void finishEditing();
    // Selects the whole text, so that what is typed next replaces it.
    void selectAll();
    // The caret, in characters from the start of the text.
    int getCaret() const { return m_model.caretCharacters(); }
    // The selected text, "" when none.
    std::string getSelectedText() const { return m_model.selectedText(); }
    // The input method's text being composed, "" when none.
    const std::string& getComposition() const { return m_model.composition(); }

    void update(float dt) override;
    void onExit() override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
               Color3B parentColor) override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, Color4B color) override;
    const char* typeName() const override { return "EditBox"; }
    void describe(NodeFields& out) const override;

  private:
    void onKey(KeyCode code);
    void insertText(const std::string& utf8);
    // Ends editing: gives back the focus and the platform's text input.
    void stopEditing();
    void textChanged();
    void refreshLabels();
    float measure(const std::string& text) const;
    // The caret for a tap at `x` in the field's space: the nearest character boundary.
    size_t byteNearest(float x) const;

    TextModel m_model;
    std::string m_textAtBegin;
    std::string m_placeholder;
    std::string m_fontName = "Arial";
    float m_fontSize = 20.0f;
    Color3B m_fontColor = Color3B::white();
    Color3B m_placeholderColor{170, 170, 170};
    ReturnKey m_returnKey = ReturnKey::Default;
    EditBoxDelegate* m_delegate = nullptr;
    bool m_editing = false;
    float m_blinkSeconds = 0.0f;
    float m_scrollX = 0.0f;  // how far the text is shifted left to keep the caret in view
    float m_caretX = 0.0f;
    float m_compositionX0 = 0.0f, m_compositionX1 = 0.0f;
    float m_selectionX0 = 0.0f, m_selectionX1 = 0.0f;
    RefPtr<NineSlice> m_background;
    RefPtr<Label> m_label;
    RefPtr<Label> m_placeholderLabel;
    RefPtr<EventListenerKeyboard> m_keyListener;
    RefPtr<EventListenerTouchOneByOne> m_touchListener;
    bool m_touchOnField = false;
};

}  // namespace engine
