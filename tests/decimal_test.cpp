// The one decimal-to-double conversion: nearest double, the range's ends and
// the literals it refuses, whichever C++ library provides the conversion; and
// the fixed-point texts of the doubles beyond the exact scaling, which the
// program writes without the library's floating-point to_chars.

#include "decimal.h"
#include "timing.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace {

struct Case {
    const char* literal;
    std::optional<double> value;
};

class DecimalValueTest : public testing::TestWithParam<Case> {};

TEST_P(DecimalValueTest, NearestDoubleOrNothing) {
    const Case& c = GetParam();
    const std::optional<double> value = calc::DecimalValue(c.literal);
    ASSERT_EQ(value.has_value(), c.value.has_value());
    if (!value) return;
    EXPECT_EQ(*value, *c.value);
    EXPECT_EQ(std::signbit(*value), std::signbit(*c.value));
}

INSTANTIATE_TEST_SUITE_P(
    Literals, DecimalValueTest,
    testing::Values(Case{"125", 125.0}, Case{"125e3", 125000.0}, Case{"0.1", 0.1}, Case{"-0.5", -0.5}, Case{"-0", -0.0},
                    Case{"1.", 1.0}, Case{".5", 0.5}, Case{"83333e-3", 83.333},
                    // An exact tie between two doubles goes to the even one.
                    Case{"9007199254740993", 9007199254740992.0}, Case{"9007199254740995", 9007199254740996.0},
                    Case{"17976931348623157e292", std::numeric_limits<double>::max()},
                    Case{"4e-324", std::numeric_limits<double>::denorm_min()}, Case{"1e-310", 1e-310},
                    Case{"0e999999", 0.0}, Case{"0.000", 0.0},
                    // Beyond the range.
                    Case{"1e309", std::nullopt}, Case{"-1e309", std::nullopt}, Case{"2e-324", std::nullopt},
                    // Not of the form.
                    Case{"", std::nullopt}, Case{"-", std::nullopt}, Case{".", std::nullopt}, Case{"1e", std::nullopt},
                    Case{"+1", std::nullopt}, Case{" 1", std::nullopt}, Case{"1 ", std::nullopt},
                    Case{"0x10", std::nullopt}, Case{"inf", std::nullopt}, Case{"nan", std::nullopt},
                    Case{"1,5", std::nullopt}, Case{"1e+-5", std::nullopt}));

// Whole numbers of 2^53 and more, infinities and NaN: every digit, as the
// library's fixed to_chars writes them.
TEST(FormatFixed, BeyondTheScalingAsToChars) {
    const double values[] = {
        9007199254740992.0,
        -9007199254740994.0,
        18446744073709551616.0,
        1e22,
        1e23,
        123456789012345678901234567890.0,
        1.7976931348623157e308,
        -1e300,
        std::ldexp(1.0, 1023),
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(),
        -std::numeric_limits<double>::quiet_NaN(),
    };
    for (double value : values) {
        for (int decimals : {0, 2, 19}) {
            char buf[400];
            const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals).ptr;
            SCOPED_TRACE(std::string(buf, end));
            EXPECT_EQ(calc::FormatFixed(value, decimals), std::string(buf, end));
        }
    }
}

// Oscillators read from their decimal digits at once: every text with 1 ~ 4
// decimals from 1 to 40 MHz is its whole number of Hz exactly (10^4 x the
// text's value, times 100), where the double of the MHz times 10^6 was off
// for thousands of them ("16.1" gave 16,100,000.000000002).
TEST(ReadOscillatorHz, DecimalsAreExactHz) {
    int wasOff = 0;
    for (long long n = 10000; n <= 400000; ++n) {  // 1.0000 ... 40.0000 MHz in 0.0001 steps
        std::string text = std::to_string(n / 10000) + "." + std::to_string(10000 + n % 10000).substr(1);
        while (text.back() == '0' && text[text.size() - 2] != '.') text.pop_back();  // "16.1", not "16.1000"
        const auto hz = calc::ReadOscillatorHz(text);
        ASSERT_TRUE(hz.has_value()) << text;
        ASSERT_EQ(*hz, static_cast<double>(n * 100)) << text;
        wasOff += calc::ReadNumber(text) * calc::OscillatorScale != static_cast<double>(n * 100);
    }
    EXPECT_GT(wasOff, 1000);  // the old reading, for comparison
    EXPECT_EQ(*calc::ReadOscillatorHz("16.1"), 16100000.0);
    EXPECT_EQ(*calc::ReadOscillatorHz("16.1 MHz"), 16100000.0);
    EXPECT_EQ(*calc::ReadOscillatorHz("0.0161e3"), 16100000.0);
}

// The crystals engineers list are read as before, bit for bit, so every row
// and figure the window shows for them stays as it was.
TEST(ReadOscillatorHz, ListedCrystalsAsBefore) {
    for (const char* text : {"20", "16", "8", "4", "10", "11.0592", "12", "14.7456", "18.432", "22.1184", "24", "25",
                             "40", "7.3728", "3.6864", "1.8432"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(*calc::ReadOscillatorHz(text), calc::ReadNumber(text) * calc::OscillatorScale);
    }
}

// 16.1 MHz makes 1006.25 kbps exactly with 8 TQ at Brp 1.
TEST(ReadOscillatorHz, ExactRowsAtADecimalCrystal) {
    const auto request = calc::MakeTimingRequest("1006.25", "16.1", "1", false, false);
    ASSERT_TRUE(request.has_value());
    const auto rows = calc::FindTimings(*request);
    ASSERT_FALSE(rows.empty());
    for (const calc::TimingResult& r : rows) EXPECT_EQ(r.RateError, 0.0);
}

}  // namespace
