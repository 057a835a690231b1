#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The bytes of an XML document turned into the text the XML parser takes: UTF-8 whatever the
// document was written in, and, for documents that hold characters XML does not allow, those
// characters replaced by U+FFFD, so that a text read from them can always be written back as it
// was read. Any thread.

namespace engine {

// The document as UTF-8: a view of `bytes` when it already is (the usual case; a UTF-8
// byte-order mark is dropped), else the text transcoded into `storage` from UTF-16 or UTF-32
// (told by a byte-order mark, or by the width of a first '<') or from Latin-1 when the XML
// declaration names it. Code units that make no character (a broken surrogate, U+0000) become
// U+FFFD.
std::string_view xmlTextAsUtf8(std::string_view bytes, std::string& storage);

// UTF-8 text copied piece by piece with every character XML 1.0 does not allow replaced by
// U+FFFD: a byte that does not begin a well-formed UTF-8 sequence, a control character other
// than tab, line feed and carriage return, U+FFFE and U+FFFF, and a character reference to any
// of these, to a surrogate or past U+10FFFF (inside CDATA sections, comments and processing
// instructions a reference is text, and stays as it is). Other character references are written in
// one form, "&#x41;", with the same meaning.
class XmlTextRepair {
  public:
    // The least room copy() takes.
    static constexpr size_t kMinRoom = 64;

    explicit XmlTextRepair(std::string_view text) : m_text(text) {}

    // Writes the next piece into `out` (at most `room` bytes, never ending inside a character
    // or a reference); the number of bytes written, 0 once the whole text is copied.
    size_t copy(char* out, size_t room);
    bool done() const { return m_at == m_text.size(); }
    // True when something was replaced so far.
    bool replacedAny() const { return m_replaced; }

  private:
    size_t copyReference(char* out, size_t& written);

    std::string_view m_text;
    size_t m_at = 0;
    std::string_view m_sectionEnd;  // inside a CDATA section, comment or processing instruction
    bool m_replaced = false;
};

// True when XmlTextRepair would replace anything in `text`.
bool holdsNonXmlCharacters(std::string_view text);

}  // namespace engine
