#pragma once

#include <cstdint>
#include <string>

#include "engine/base/String.h"

// A property-list value written in another element than <string>: <integer>, <real>, <true/>
// or <false/>, <date> or <data>. It is a String of its text, as the reader gives every scalar
// (see PlistReader.h), that also remembers its element, so that the writer puts it back in the
// element it came in and a file from another tool keeps its value types.

namespace engine {

enum class PlistElement : uint8_t {
    integer,
    real,
    boolean,  // the text is "true" or "false"
    date,
    data,  // the text is the base64 text, without white space
};

class PlistScalar final : public String {
  public:
    PlistScalar(PlistElement element, std::string text)
        : String(std::move(text)), m_element(element) {}

    PlistElement element() const { return m_element; }

  private:
    PlistElement m_element;
};

}  // namespace engine
