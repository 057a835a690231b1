#include "engine/base/String.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <string_view>

#include "engine/base/NumberText.h"

namespace engine {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The longest leading part of `text` made of an optional sign, digits and, when `forReal`, a
// point, more digits and an exponent ("e" or "E", an optional sign, digits); empty when it
// holds no digit before the exponent. `negative` tells the sign, which is not part of the
// returned text.
std::string_view leadingNumber(std::string_view text, bool forReal, bool& negative) {
    size_t i = 0;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const size_t start = i;
    size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (forReal && i < text.size() && text[i] == '.') {
        size_t j = i + 1;
        while (j < text.size() && isDigit(text[j])) ++j, ++digits;
        if (j > i + 1 || digits > 0) i = j;
    }
    if (digits == 0) return {};
    if (forReal && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        const size_t exponentDigits = j;
        while (j < text.size() && isDigit(text[j])) ++j;
        if (j > exponentDigits) i = j;  // "1e" and "1e+" are the number 1 and a tail
    }
    return text.substr(start, i - start);
}

template <typename Real>
Real textToReal(std::string_view text, Real largest) {
    bool negative = false;
    const std::string_view number = leadingNumber(text, true, negative);
    if (number.empty()) return 0;
    Real value = 0;
    // The number holds only digits, a point and an exponent, so an infinity means too large.
    if (readReal(number, value) == 0) value = 0;
    if (std::isinf(value)) value = largest;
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
