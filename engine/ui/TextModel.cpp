/*
 * Edits one line of UTF-8 text through byte offsets, with m_caret and m_anchor as the two ends of
 * the selection. Incoming text passes through clean, and offsets move by whole characters, so an
 * edit does not split one. A composition is kept apart from m_text: shown splices it in for
 * display, and the shown offsets refer to that spliced string. It becomes part of the text only
 * when the caller passes the finished text to insert.
 */
#include "engine/ui/TextModel.h"

#include <algorithm>

#include "engine/io/Utf8Repair.h"

namespace engine {

namespace {

// Bytes after the first in a UTF-8 character have the form 10xxxxxx: "é" is C3 A9, and A9 & C0 is
// 80.
bool isContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// A count beyond the end gives the text's size. For "aé", 1 character is 1 byte and 2 characters
// are 3 bytes.
size_t bytesOfCharacters(const std::string& text, int characters) {
    size_t at = 0;
    for (int n = 0; n < characters && at < text.size(); ++n) {
        ++at;
        while (at < text.size() && isContinuation(text[at])) ++at;
    }
    return at;
}

}  // namespace

std::string TextModel::clean(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const int length = utf8SequenceLength(text.substr(i));
        // No well-formed character starts here; skipping a single byte lets the next valid one
        // still be found.
        if (length == 0) {
            ++i;
            continue;
        }
        const auto lead = static_cast<unsigned char>(text[i]);
        // Tabs and line breaks go as well, so "a\nb" becomes "ab" and the field stays on one line.
        if (length > 1 || (lead >= 0x20 && lead != 0x7F))
            out.append(text.substr(i, static_cast<size_t>(length)));
        i += static_cast<size_t>(length);
    }
    return out;
}

void TextModel::setText(std::string_view text) {
    m_text = clean(text);
    m_caret = m_anchor = m_text.size();
    m_composition.clear();
}

int TextModel::caretCharacters() const {
    int characters = 0;
    for (size_t i = 0; i < m_caret; ++i) characters += !isContinuation(m_text[i]);
    return characters;
}

// In "aé", byte 2 lies inside "é" and becomes 1; a value past the end becomes 3.
void TextModel::setCaret(size_t byte) {
    byte = std::min(byte, m_text.size());
    while (byte > 0 && byte < m_text.size() && isContinuation(m_text[byte])) --byte;
    m_caret = m_anchor = byte;
}

void TextModel::selectAll() {
    m_anchor = 0;
    m_caret = m_text.size();
}

std::string TextModel::selectedText() const {
    return m_text.substr(selectionStart(), selectionEnd() - selectionStart());
}

size_t TextModel::previousBoundary(size_t at) const {
    if (at == 0) return 0;
    --at;
    while (at > 0 && isContinuation(m_text[at])) --at;
    return at;
}

size_t TextModel::nextBoundary(size_t at) const {
    if (at >= m_text.size()) return m_text.size();
    const int length = utf8SequenceLength(std::string_view(m_text).substr(at));
    // At least one byte is stepped over, so deleteForward and moveRight make progress.
    return std::min(m_text.size(), at + static_cast<size_t>(std::max(1, length)));
}

bool TextModel::eraseSelection() {
    if (!hasSelection()) return false;
    const size_t from = selectionStart();
    m_text.erase(from, selectionEnd() - from);
    m_caret = m_anchor = from;
    return true;
}

bool TextModel::insert(std::string_view utf8) {
    const std::string typed = clean(utf8);
    // The composition ends even when nothing usable was typed; the selection is then left alone
    // and the result is false.
    m_composition.clear();
    if (typed.empty()) return false;
    eraseSelection();
    m_text.insert(m_caret, typed);
    m_caret = m_anchor = m_caret + typed.size();
    return true;
}

bool TextModel::backspace() {
    if (eraseSelection()) return true;
    if (m_caret == 0) return false;
    const size_t from = previousBoundary(m_caret);
    m_text.erase(from, m_caret - from);
    m_caret = m_anchor = from;
    return true;
}

bool TextModel::deleteForward() {
    if (eraseSelection()) return true;
    if (m_caret >= m_text.size()) return false;
    m_text.erase(m_caret, nextBoundary(m_caret) - m_caret);
    return true;
}

void TextModel::moveLeft() {
    // With a selection the caret goes to its start without stepping a further character.
    m_caret = m_anchor = hasSelection() ? selectionStart() : previousBoundary(m_caret);
}

void TextModel::moveRight() {
    m_caret = m_anchor = hasSelection() ? selectionEnd() : nextBoundary(m_caret);
}

void TextModel::moveHome() {
    m_caret = m_anchor = 0;
}

void TextModel::moveEnd() {
    m_caret = m_anchor = m_text.size();
}

// The selection is not erased, so giving the composition up shows it again. A cursor past the end
// is limited later, by bytesOfCharacters.
void TextModel::setComposition(std::string_view text, int cursor) {
    m_composition = clean(text);
    m_compositionCursor = std::max(0, cursor);
}

std::string TextModel::shown() const {
    if (!isComposing()) return m_text;
    return m_text.substr(0, selectionStart()) + m_composition + m_text.substr(selectionEnd());
}

size_t TextModel::shownCompositionStart() const {
    return isComposing() ? selectionStart() : m_caret;
}

size_t TextModel::shownCompositionEnd() const {
    return isComposing() ? selectionStart() + m_composition.size() : m_caret;
}

// With "bc" selected in "abcd" and "é" composed with cursor 1, the field shows "aéd" and the caret
// is at 1 + 2 = 3.
size_t TextModel::shownCaret() const {
    if (!isComposing()) return m_caret;
    return selectionStart() + bytesOfCharacters(m_composition, m_compositionCursor);
}

}  // namespace engine
