#pragma once

#include <string>
#include <string_view>

// Unicode facts the text renderer needs to split a line into runs: code points from UTF-8, the
// script of a character, which characters belong to the character before them, and which ones
// show as emoji. Any thread.

namespace engine {

// The code points of `text`; a byte that begins no well-formed sequence gives U+FFFD.
std::u32string decodeUtf8(std::string_view text);
// Appends the UTF-8 form of `codepoint` to `out`.
void appendUtf8(std::string& out, char32_t codepoint);

// The ISO 15924 tag of the character's script ("Arab", "Hani", ...); "" for characters shared by
// every script (spaces, digits, punctuation) and for marks that take their base's script.
std::string scriptTag(char32_t codepoint);

// True for a character drawn as part of the one before it: combining marks, joiners, variation
// selectors, emoji skin tones, tag characters and the keycap mark.
bool joinsPrevious(char32_t codepoint);

// True when the character shows as a colour emoji: emoji by default, or any character followed by
// the emoji variation selector U+FE0F (`next`, 0 at the end of the text).
bool showsAsEmoji(char32_t codepoint, char32_t next);

// The language whose glyph forms suit the text's Han characters, as a fontconfig language:
// "ja" when the text has kana, "ko" when it has Hangul, "" otherwise (the user's locale decides).
std::string hanLanguageFor(std::u32string_view text);

}  // namespace engine
