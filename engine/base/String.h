#pragma once

#include <string>
#include <string_view>

#include "engine/base/Ref.h"

// A counted text value, as stored in dictionaries and arrays. Its text never changes after it
// is made, so one String may be shared by several containers. A property-list reader hands out a
// subclass that also tells the element the text was written in (engine/io/PlistScalar.h). Main
// thread only (like Ref).

namespace engine {

// Text to number: the longest leading part made of an optional sign and digits (for reals also
// a point, a fraction and an exponent: "2.5E-1" is 0.25, "1e3" 1000) is read, in any locale;
// text that does not begin with one reads as 0. Nothing else counts: no leading white space,
// no hexadecimal, and "nan" or "inf" read 0, so the result is always a finite number. Integers
// take no exponent ("1e3" reads 1). Values out of range clamp to the type's limits (a value too
// small for the type reads 0).
int textToInt(std::string_view text);
float textToFloat(std::string_view text);
double textToDouble(std::string_view text);

class String : public Ref {
  public:
    // An autoreleased String holding `text`.
    static String* create(std::string text = {});

    explicit String(std::string text) : m_text(std::move(text)) {}

    const std::string& getString() const { return m_text; }
    const char* getCString() const { return m_text.c_str(); }
    // Length in bytes.
    size_t length() const { return m_text.size(); }

    // The text read as a number (see textToInt and friends above).
    int intValue() const { return textToInt(m_text); }
    float floatValue() const { return textToFloat(m_text); }
    double doubleValue() const { return textToDouble(m_text); }

  private:
    std::string m_text;
};

}  // namespace engine
