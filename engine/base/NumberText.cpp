#include "engine/base/NumberText.h"

#include <fast_float/fast_float.h>
#include <fmt/format.h>

#include <cmath>

namespace engine {

namespace {

// A finite value as shortest digits (no leading or trailing zeros, "0" for zero) times ten to
// the power `exponent`.
struct Decimal {
    double value = 0;
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// {fmt}'s "{}" writes the shortest round-trip digits, plain or with an exponent by its own
// rule; taking them apart lets both of our layouts be written from the same digits.
template <typename Real>
Decimal decimalOf(Real value) {
    const std::string text = fmt::format("{}", value);
    Decimal decimal;
    decimal.value = static_cast<double>(value);
    size_t at = 0;
    if (text[at] == '-') {
        decimal.negative = true;
        ++at;
    }
    int pointShift = 0;
    bool afterPoint = false;
    for (; at < text.size() && text[at] != 'e'; ++at) {
        if (text[at] == '.') {
            afterPoint = true;
            continue;
        }
        decimal.digits += text[at];
        if (afterPoint) --pointShift;
    }
    if (at < text.size()) decimal.exponent = std::stoi(text.substr(at + 1));
    decimal.exponent += pointShift;
    const size_t first = decimal.digits.find_first_not_of('0');
    if (first == std::string::npos) return Decimal{decimal.value, decimal.negative, "0", 0};
    decimal.digits.erase(0, first);
    const size_t last = decimal.digits.find_last_not_of('0');
    decimal.exponent += static_cast<int>(decimal.digits.size() - 1 - last);
    decimal.digits.erase(last + 1);
    return decimal;
}

std::string plainText(const Decimal& decimal) {
    std::string text = decimal.negative ? "-" : "";
    const std::string& digits = decimal.digits;
    const int count = static_cast<int>(digits.size());
    if (decimal.exponent == 0) {
        text.append(digits);
    } else if (decimal.exponent > 0) {
        // A whole number past its shortest digits: every digit shows anyway, so the exact
        // ones are written, which read back the same.
        text = fmt::format("{:.0f}", decimal.value);
    } else if (-decimal.exponent < count) {
        const size_t whole = static_cast<size_t>(count + decimal.exponent);
        text.append(digits, 0, whole).append(1, '.').append(digits, whole);
    } else {
        text.append("0.").append(static_cast<size_t>(-decimal.exponent - count), '0');
        text.append(digits);
    }
    return text;
}

// One digit before the point and at least two in the exponent: "1.5e-07".
std::string exponentText(const Decimal& decimal) {
    std::string text = decimal.negative ? "-" : "";
    text.append(1, decimal.digits[0]);
    if (decimal.digits.size() > 1) text.append(1, '.').append(decimal.digits, 1);
    const int power = decimal.exponent + static_cast<int>(decimal.digits.size()) - 1;
    text.append(fmt::format("e{}{:02d}", power < 0 ? '-' : '+', std::abs(power)));
    return text;
}

template <typename Real>
std::string shortest(Real value) {
    if (!std::isfinite(value)) return fmt::format("{}", value);
    const Decimal decimal = decimalOf(value);
    std::string plain = plainText(decimal);
    std::string withExponent = exponentText(decimal);
    return plain.size() <= withExponent.size() ? plain : withExponent;
}

template <typename Real>
std::string shortestPlain(Real value) {
    if (!std::isfinite(value)) return fmt::format("{}", value);
    return plainText(decimalOf(value));
}

template <typename Real>
size_t read(std::string_view text, Real& value) {
    Real read = 0;
    const auto result = fast_float::from_chars(text.data(), text.data() + text.size(), read);
    if (result.ec != std::errc()) return 0;
    value = read;
    return static_cast<size_t>(result.ptr - text.data());
}

}  // namespace

std::string shortestText(double value) {
    return shortest(value);
}

std::string shortestText(float value) {
    return shortest(value);
}

std::string shortestPlainText(double value) {
    return shortestPlain(value);
}

std::string shortestPlainText(float value) {
    return shortestPlain(value);
}

size_t readReal(std::string_view text, double& value) {
    return read(text, value);
}

size_t readReal(std::string_view text, float& value) {
    return read(text, value);
}

}  // namespace engine
