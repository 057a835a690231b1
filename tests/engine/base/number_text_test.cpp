/*
 * Checks the conversion between floating-point numbers and text in both directions. A table pins
 * the exact characters of the two writers, shortestText and shortestPlainText, for chosen doubles,
 * and a few float cases follow. A randomized comparison then holds both writers against
 * std::to_chars and feeds the shortest text back through readReal, so that writer and reader are
 * checked against each other. The last test fixes how many characters readReal takes and when it
 * leaves its output alone.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "engine/base/NumberText.h"

namespace {

struct TextCase {
    double value;
    std::string shortest;
    std::string plain;
};

// GoogleTest finds this overload through the argument's namespace and uses it to show the
// parameter; without it a case would be printed as raw bytes.
void PrintTo(const TextCase& c, std::ostream* out) {
    *out << c.shortest;
}

class ShortestDoubleText : public testing::TestWithParam<TextCase> {};

TEST_P(ShortestDoubleText, WritesTheShorterLayoutOfTheShortestDigits) {
    const TextCase& c = GetParam();
    EXPECT_EQ(engine::shortestText(c.value), c.shortest);
    EXPECT_EQ(engine::shortestPlainText(c.value), c.plain);
}

// Length decides the first column: 10000 and 1e+04 both take five characters, so the plain form
// stays, while 100000 takes six and gives way to 1e+05. The exponent has at least two digits,
// which is why 0.001 ties with 1e-03.
INSTANTIATE_TEST_SUITE_P(
    Table, ShortestDoubleText,
    testing::Values(TextCase{0.0, "0", "0"}, TextCase{-0.0, "-0", "-0"},
                    TextCase{0.1 + 0.2, "0.30000000000000004", "0.30000000000000004"},
                    TextCase{1500.0, "1500", "1500"}, TextCase{-2.5, "-2.5", "-2.5"},
                    // An exponent only where it is shorter; a tie stays plain.
                    TextCase{1e20, "1e+20", "100000000000000000000"},
                    TextCase{1e4, "10000", "10000"}, TextCase{1e5, "1e+05", "100000"},
                    TextCase{1e-5, "1e-05", "0.00001"}, TextCase{1.5e-7, "1.5e-07", "0.00000015"},
                    TextCase{1234500000000000.0, "1.2345e+15", "1234500000000000"},
                    TextCase{0.001, "0.001", "0.001"}, TextCase{1e-4, "1e-04", "0.0001"},
                    TextCase{1e22, "1e+22", "10000000000000000000000"},
                    TextCase{5e-324, "5e-324", std::string("0.").append(323, '0').append("5")}));

TEST(ShortestFloatText, UsesTheFloatsOwnShortestDigits) {
    // Widened to double first, 0.3f would come out as 0.30000001192092896, so the float must be
    // converted at its own precision.
    EXPECT_EQ(engine::shortestText(0.3f), "0.3");
    EXPECT_EQ(engine::shortestText(1e-7f), "1e-07");
    EXPECT_EQ(engine::shortestPlainText(1e-7f), "0.0000001");
    // Whole numbers beyond their shortest digits show their exact digits, as many characters.
    EXPECT_EQ(engine::shortestPlainText(3e38f), "300000000549775575777803994281145270272");
    EXPECT_EQ(engine::shortestText(1.0f / 3.0f), "0.33333334");
    EXPECT_EQ(engine::shortestText(std::numeric_limits<float>::infinity()), "inf");
    EXPECT_EQ(engine::shortestText(-std::numeric_limits<double>::infinity()), "-inf");
}

template <typename Real, typename Bits>
Real realFromBits(Bits bits) {
    Real value;
    // Copying the bytes avoids the undefined behaviour of reading an integer through a pointer to
    // a floating-point type.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The standard library's own shortest conversion, where it has one, is the reference: the same
// characters for values spread over every exponent, and each text reads back bit for bit.
template <typename Real, typename Bits>
void checkAgainstStandardLibrary(int count) {
    // The fixed seed gives the same values on every run, so a failing index can be reproduced.
    std::mt19937_64 random(25);
    for (int i = 0; i < count; ++i) {
        const Real value = realFromBits<Real>(static_cast<Bits>(random()));
        // Random bits also form infinities and NaNs; these are skipped, so somewhat fewer than
        // count values are compared.
        if (!std::isfinite(value)) continue;
        char shortest[64];
        // Fixed notation can be long: 5e-324 alone takes 326 characters.
        char plain[1024];
        const auto shortestEnd = std::to_chars(shortest, shortest + sizeof shortest, value);
        const auto plainEnd =
            std::to_chars(plain, plain + sizeof plain, value, std::chars_format::fixed);
        ASSERT_EQ(shortestEnd.ec, std::errc());
        ASSERT_EQ(plainEnd.ec, std::errc());
        const std::string text = engine::shortestText(value);
        ASSERT_EQ(text, std::string(shortest, shortestEnd.ptr)) << "bits " << i;
        ASSERT_EQ(engine::shortestPlainText(value), std::string(plain, plainEnd.ptr));
        Real back = 0;
        ASSERT_EQ(engine::readReal(text, back), text.size()) << text;
        // Comparing bits tells -0.0 from 0.0, which == would treat as equal.
        ASSERT_EQ(std::bit_cast<Bits>(back), std::bit_cast<Bits>(value)) << text;
    }
}

TEST(ShortestText, MatchesTheStandardConversionAndReadsBack) {
    checkAgainstStandardLibrary<double, uint64_t>(20000);
    checkAgainstStandardLibrary<float, uint32_t>(20000);
}

TEST(ReadReal, ReadsTheLeadingNumberOrNothing) {
    double value = 7.0;
    EXPECT_EQ(engine::readReal("2.5e-1 rest", value), 6u);
    EXPECT_EQ(value, 0.25);
    EXPECT_EQ(engine::readReal("-.5", value), 3u);
    EXPECT_EQ(value, -0.5);
    // Reset to a value that none of the next texts could produce, so that the check after them
    // proves the refused reads wrote nothing.
    value = 7.0;
    EXPECT_EQ(engine::readReal("", value), 0u);
    EXPECT_EQ(engine::readReal("x1", value), 0u);
    EXPECT_EQ(engine::readReal("+1", value), 0u);
    EXPECT_EQ(value, 7.0);
    // Beyond the range: an infinity; below it: zero.
    EXPECT_EQ(engine::readReal("1e400", value), 5u);
    EXPECT_TRUE(std::isinf(value));
    float single = 7.0f;
    // The range is that of the target type: 1e39 fits a double but exceeds the largest float,
    // about 3.4e38.
    EXPECT_EQ(engine::readReal("1e39", single), 4u);
    EXPECT_TRUE(std::isinf(single));
    EXPECT_EQ(engine::readReal("1e-50", single), 5u);
    EXPECT_EQ(single, 0.0f);
}

}  // namespace
