// The one decimal-to-double conversion: nearest double, the range's ends and
// the literals it refuses, whichever C++ library provides the conversion.

#include "decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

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
    testing::Values(
        Case{"125", 125.0}, Case{"125e3", 125000.0}, Case{"0.1", 0.1}, Case{"-0.5", -0.5},
        Case{"-0", -0.0}, Case{"1.", 1.0}, Case{".5", 0.5}, Case{"83333e-3", 83.333},
        // An exact tie between two doubles goes to the even one.
        Case{"9007199254740993", 9007199254740992.0},
        Case{"9007199254740995", 9007199254740996.0},
        Case{"17976931348623157e292", std::numeric_limits<double>::max()},
        Case{"4e-324", std::numeric_limits<double>::denorm_min()},
        Case{"1e-310", 1e-310},
        Case{"0e999999", 0.0}, Case{"0.000", 0.0},
        // Beyond the range.
        Case{"1e309", std::nullopt}, Case{"-1e309", std::nullopt}, Case{"2e-324", std::nullopt},
        // Not of the form.
        Case{"", std::nullopt}, Case{"-", std::nullopt}, Case{".", std::nullopt},
        Case{"1e", std::nullopt}, Case{"+1", std::nullopt}, Case{" 1", std::nullopt},
        Case{"1 ", std::nullopt}, Case{"0x10", std::nullopt}, Case{"inf", std::nullopt},
        Case{"nan", std::nullopt}, Case{"1,5", std::nullopt}, Case{"1e+-5", std::nullopt}));

}  // namespace
