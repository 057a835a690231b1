#pragma once

#include <string>
#include <string_view>

#include "engine/base/Ref.h"

// A counted text value, as stored in dictionaries and arrays. Its text never changes after it
// is made, so one String may be shared by several containers. Main thread only (like Ref).

namespace engine {

// Text to number with the C library's rule: the longest leading part that forms a number
// (after optional leading white space) is read; text that does not begin with one reads as 0.
// Out-of-range values clamp as strtol/strtod do (to the limits, or to 0 for underflow).
int textToInt(std::string_view text);
float textToFloat(std::string_view text);
double textToDouble(std::string_view text);

class String final : public Ref {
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
