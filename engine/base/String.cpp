#include "engine/base/String.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>

namespace engine {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The longest leading part of `text` made of an optional sign, digits and, when `withFraction`,
// a point and more digits; empty when it holds no digit. `negative` tells the sign, which is
// not part of the returned digits.
std::string_view leadingNumber(std::string_view text, bool withFraction, bool& negative) {
    size_t i = 0;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const size_t start = i;
    size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (withFraction && i < text.size() && text[i] == '.') {
        size_t j = i + 1;
        while (j < text.size() && isDigit(text[j])) ++j, ++digits;
        if (j > i + 1 || digits > 0) i = j;
    }
    if (digits == 0) return {};
    return text.substr(start, i - start);
}

template <typename Real>
Real textToReal(std::string_view text, Real largest) {
    bool negative = false;
    const std::string_view number = leadingNumber(text, true, negative);
    if (number.empty()) return 0;
    Real value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value,
                                              std::chars_format::fixed);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        // Too many digits before the point for the type: the largest finite value, or 0 for a
        // fraction too small to hold.
        const bool huge = number.find_first_not_of("0") != std::string_view::npos &&
                          number.find_first_not_of("0") < number.find('.');
        value = huge ? largest : 0;
    } else if (error != std::errc() || !std::isfinite(value)) {
        value = 0;
    }
    return negative ? -value : value;
}

}  // namespace

int textToInt(std::string_view text) {
    bool negative = false;
    const std::string_view digits = leadingNumber(text, false, negative);
    long long value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) break;  // clamped below
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

float textToFloat(std::string_view text) {
    return textToReal<float>(text, FLT_MAX);
}

double textToDouble(std::string_view text) {
    return textToReal<double>(text, DBL_MAX);
}

String* String::create(std::string text) {
    return static_cast<String*>((new String(std::move(text)))->autorelease());
}

}  // namespace engine
