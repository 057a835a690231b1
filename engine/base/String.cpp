#include "engine/base/String.h"

#include <climits>
#include <cstdlib>

namespace engine {

namespace {
// strtol/strtod need a terminated string; short texts avoid the heap.
template <typename Parse>
auto parseTerminated(std::string_view text, Parse parse) {
    char small[64];
    if (text.size() < sizeof small) {
        text.copy(small, text.size());
        small[text.size()] = '\0';
        return parse(small);
    }
    return parse(std::string(text).c_str());
}
}  // namespace

int textToInt(std::string_view text) {
    return parseTerminated(text, [](const char* s) {
        const long value = std::strtol(s, nullptr, 10);
        if (value > INT_MAX) return INT_MAX;
        if (value < INT_MIN) return INT_MIN;
        return static_cast<int>(value);
    });
}

float textToFloat(std::string_view text) {
    return parseTerminated(text, [](const char* s) { return std::strtof(s, nullptr); });
}

double textToDouble(std::string_view text) {
    return parseTerminated(text, [](const char* s) { return std::strtod(s, nullptr); });
}

String* String::create(std::string text) {
    return static_cast<String*>((new String(std::move(text)))->autorelease());
}

}  // namespace engine
