#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Numbers as texts that read back as the same value, to the last bit, on every target: the
// digits come from {fmt}'s shortest round-trip conversion and the reading from fast_float, so a
// file written by one build reads the same in another.

namespace engine {

// The shortest text that reads back as `value`: plain ("0.25", "1500") or with an exponent
// ("1e+20", "1.5e-07"), whichever has fewer characters, plain on a tie. Not-a-number and the
// infinities give "nan", "inf" and "-inf".
std::string shortestText(double value);
std::string shortestText(float value);

// The same, always written without an exponent ("0.0000001"); a whole number whose shortest
// digits end before the point is written with its exact digits, as long and read back the same
// ("300000000549775575777803994281145270272" for 3e38f).
std::string shortestPlainText(double value);
std::string shortestPlainText(float value);

// Reads the real number that begins `text` (an optional '-', digits with an optional point and
// fraction, an optional exponent; "inf" and "nan" too) into `value`, rounded to the nearest
// value of the type; a value beyond the type's range reads as an infinity, one too small as 0.
// Returns the number of characters read, 0 (and `value` untouched) when no number begins there.
size_t readReal(std::string_view text, double& value);
size_t readReal(std::string_view text, float& value);

}  // namespace engine
