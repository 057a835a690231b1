#pragma once

#include <algorithm>
#include <string>
#include <string_view>

// The editable text of a single-line field: the text, the caret, a selection, an input method's
// composition in progress, and the edits the keys make to them. Positions are byte offsets into
// the UTF-8 text and always lie on character boundaries; the text never holds a control
// character or a broken sequence. A plain value; any thread.
//
//   - typed or pasted text replaces the selection, or goes in at the caret;
//   - Backspace and Delete remove the selection, or one whole character before or after the
//     caret;
//   - Left and Right move the caret one character, or to the selection's start or end;
//   - Home and End move it to either end. Every move drops the selection.

namespace engine {

class TextModel {
  public:
    // Replaces the text (cleaned); the caret goes to the end, nothing is selected.
    void setText(std::string_view text);
    const std::string& text() const { return m_text; }

    // The caret, in bytes and in characters from the start.
    size_t caret() const { return m_caret; }
    int caretCharacters() const;
    // Puts the caret at the character boundary at or before `byte`; drops the selection.
    void setCaret(size_t byte);

    void selectAll();
    bool hasSelection() const { return m_anchor != m_caret; }
    size_t selectionStart() const { return std::min(m_anchor, m_caret); }
    size_t selectionEnd() const { return std::max(m_anchor, m_caret); }
    std::string selectedText() const;

    // Edits; each says whether the text changed.
    bool insert(std::string_view utf8);
    bool backspace();
    bool deleteForward();
    void moveLeft();
    void moveRight();
    void moveHome();
    void moveEnd();

    // The input method's text being composed, shown at the caret in place of the selection
    // until it is typed (insert) or given up; `cursor` is its own caret, in characters.
    void setComposition(std::string_view text, int cursor);
    const std::string& composition() const { return m_composition; }
    bool isComposing() const { return !m_composition.empty(); }
    void clearComposition() { m_composition.clear(); }

    // What the field shows: the text with the composition in place of the selection.
    std::string shown() const;
    // Where, in bytes of shown(), the composition starts and ends and its cursor stands (all
    // three at the caret when nothing is composed).
    size_t shownCompositionStart() const;
    size_t shownCompositionEnd() const;
    size_t shownCaret() const;

    // Well-formed characters of `text` without control characters.
    static std::string clean(std::string_view text);

  private:
    size_t previousBoundary(size_t at) const;
    size_t nextBoundary(size_t at) const;
    // Removes the selection; false when there was none.
    bool eraseSelection();

    std::string m_text;
    size_t m_caret = 0;
    size_t m_anchor = 0;  // the selection's other end; m_caret when nothing is selected
    std::string m_composition;
    int m_compositionCursor = 0;
};

}  // namespace engine
