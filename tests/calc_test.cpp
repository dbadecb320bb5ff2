#include "timing.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using calc::FindTimings;
using calc::FormatResultRow;
using calc::MakeTimingRequest;
using calc::ReadNumber;
using calc::RequestError;
using calc::TimingRequest;
using calc::TimingResult;

constexpr double kInf = std::numeric_limits<double>::infinity();

TimingRequest Request(const char* rate, const char* osc, const char* sjw, bool three = false, bool tolerance = false) {
    auto request = MakeTimingRequest(rate, osc, sjw, three, tolerance);
    EXPECT_TRUE(request.has_value()) << rate << " " << osc << " " << sjw;
    return request.value_or(TimingRequest{});
}

// ---------------------------------------------------------------- ReadNumber

struct ReadCase {
    const char* text;
    double value;
};

TEST(ReadNumber, ReadsTheNumberATextBeginsWith) {
    const ReadCase cases[] = {
        {"125", 125},
        {"125k", 125},
        {" 125", 125},
        {"1,000", 1},
        {"", 0},
        {"abc", 0},
        {"1 2\t5\n", 125},
        {"\n\t 16.16", 16.16},
        {"16.16", 16.16},
        {"-2.5", -2.5},
        {"+.5", 0.5},
        {"5.", 5},
        {".", 0},
        {"-", 0},
        {"- 3", -3},
        {"1e3", 1000},
        {"1E+3", 1000},
        {"2e-1", 0.2},
        {"2 e - 1", 0.2},
        {"5e", 5},
        {"5e+", 5},
        {"5e-x", 5},
        {"5ee3", 5},
        {"1.2.3", 1.2},
        {"0.1", 0.1},
        {"007", 7},
        {"0x10", 0},
        {"1e400", kInf},
        {"-1e400", -kInf},
        {"1e-400", 0},
        {"1.8e305", 1.8e305},
        {"1e99999999999999999999", kInf},
        {"0e99999999", 0},
        {"0.000001e-99999999999", 0},
        {"１２", 0},  // full-width digits are not digits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadNumber(c.text), c.value);
    }
}

TEST(ReadNumber, LongDigitStringsRoundCorrectly) {
    // 400 digits overflow; the same digits behind a point are an ordinary number.
    const std::string ones(400, '1');
    EXPECT_EQ(ReadNumber(ones), kInf);
    EXPECT_EQ(ReadNumber("0." + ones), 0.11111111111111111);
    // Just above the halfway point between 1 and the next double.
    EXPECT_EQ(ReadNumber("1.00000000000000011102230246251565404236316680908203126"), std::nextafter(1.0, 2.0));
    EXPECT_EQ(ReadNumber("1.00000000000000011102230246251565404236316680908203125"), 1.0);
}

TEST(ReadNumber, IgnoresTheLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
        std::setlocale(LC_NUMERIC, "C");
    }
    EXPECT_EQ(ReadNumber("16.16"), 16.16);
    EXPECT_EQ(ReadNumber("16,16"), 16);
    std::setlocale(LC_ALL, saved.c_str());
}

// ---------------------------------------------------------- MakeTimingRequest

TEST(MakeTimingRequest, ScalesTheRateAndTheOscillator) {
    struct Case {
        const char* rate;
        const char* osc;
        double targetRate;
        double oscillatorHz;
    };
    const Case cases[] = {
        {"125", "16", 125000, 16000000},  {"666", "16.16", 666000, 16160000},
        {"125k", "20", 125000, 20000000}, {"1,000", "8", 1000, 8000000},
        {"", "16", 0, 16000000},          {"125", "", 125000, 0},
        {"-0", "16", 0, 16000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rate) + " / " + c.osc);
        const TimingRequest r = Request(c.rate, c.osc, "1");
        EXPECT_EQ(r.TargetRate, c.targetRate);
        EXPECT_EQ(r.OscillatorHz, c.oscillatorHz);
    }
}

TEST(MakeTimingRequest, RoundsSjwHalfToEven) {
    const std::pair<const char*, int> cases[] = {
        {"2.5", 2},    {"3.5", 4},    {"1", 1},    {"0.6", 1}, {"4.5", 4}, {"0.5001", 1},
        {"1.4999", 1}, {"1.5001", 2}, {"4abc", 4}, {" 3 ", 3}, {"1.5", 2}, {"4.4999", 4},
    };
    for (const auto& [text, sjw] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Request("125", "16", text).Sjw, sjw);
    }
}

TEST(MakeTimingRequest, CopiesTheSampleChoice) {
    EXPECT_TRUE(Request("125", "16", "1", true).ThreeSamples);
    EXPECT_FALSE(Request("125", "16", "1", false).ThreeSamples);
}

TEST(MakeTimingRequest, ToleranceFactorsAreSinglePrecision) {
    const TimingRequest on = Request("125", "16", "1", false, true);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(on.Tolerance), 0x3C23D70Au);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(on.LowFactor), 0x3F7D70A4u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(on.HighFactor), 0x3F8147AEu);
    EXPECT_EQ(static_cast<double>(on.LowFactor), 0.9900000095367432);
    EXPECT_EQ(static_cast<double>(on.HighFactor), 1.0099999904632568);
    EXPECT_EQ(calc::FormatFixed(on.LowFactor * 125000.0, 10), "123750.0011920929");
    EXPECT_EQ(calc::FormatFixed(on.HighFactor * 125000.0, 10), "126249.9988079071");

    const TimingRequest off = Request("125", "16", "1", false, false);
    EXPECT_EQ(off.Tolerance, 0.0f);
    EXPECT_EQ(off.LowFactor, 1.0f);
    EXPECT_EQ(off.HighFactor, 1.0f);
}

TEST(MakeTimingRequest, RefusesWhatCannotBeComputed) {
    struct Case {
        const char* rate;
        const char* osc;
        const char* sjw;
        RequestError error;
    };
    const Case cases[] = {
        // SJW outside the 2-bit field of CNF1, an unreadable SJW reading as 0.
        {"125", "16", "0", RequestError::SjwOutOfRange},
        {"125", "16", "", RequestError::SjwOutOfRange},
        {"125", "16", "abc", RequestError::SjwOutOfRange},
        {"125", "16", "0.5", RequestError::SjwOutOfRange},
        {"125", "16", "-1", RequestError::SjwOutOfRange},
        {"125", "16", "5", RequestError::SjwOutOfRange},
        {"125", "16", "4.5001", RequestError::SjwOutOfRange},
        {"125", "16", "40000", RequestError::SjwOutOfRange},
        {"125", "16", "-32769", RequestError::SjwOutOfRange},
        {"125", "16", "1e400", RequestError::SjwOutOfRange},
        {"125", "16", "-1e400", RequestError::SjwOutOfRange},
        // Negative or overflowing rates and oscillators.
        {"-125", "16", "1", RequestError::RateOutOfRange},
        {"-1e-300", "16", "1", RequestError::RateOutOfRange},
        {"1e306", "16", "1", RequestError::RateOutOfRange},
        {"-1e306", "16", "1", RequestError::RateOutOfRange},
        {"1e400", "16", "1", RequestError::RateOutOfRange},
        {"125", "-16", "1", RequestError::OscillatorOutOfRange},
        {"125", "1e303", "1", RequestError::OscillatorOutOfRange},
        {"125", "-1e400", "1", RequestError::OscillatorOutOfRange},
        // So small that a time quantum in ns overflows.
        {"6.25e-314", "1e-315", "1", RequestError::OscillatorOutOfRange},
        {"1e-310", "1e-304", "1", RequestError::OscillatorOutOfRange},
        {"-125", "-16", "1", RequestError::RateOutOfRange},
        {"0", "0", "1", RequestError::ZeroRateAndOscillator},
        {"", "abc", "1", RequestError::ZeroRateAndOscillator},
        {"-0", "0", "1", RequestError::ZeroRateAndOscillator},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rate) + " / " + c.osc + " / " + c.sjw);
        const auto request = MakeTimingRequest(c.rate, c.osc, c.sjw, false, true);
        ASSERT_FALSE(request.has_value());
        EXPECT_EQ(request.error(), c.error);
    }
    // Just inside the limits everything is computed.
    EXPECT_TRUE(MakeTimingRequest("1.7e305", "1.7e302", "4", false, true).has_value());
    EXPECT_TRUE(MakeTimingRequest("1e-310", "1e-303", "1", false, true).has_value());
    EXPECT_TRUE(MakeTimingRequest("-0", "16", "1", false, false).has_value());
    EXPECT_TRUE(MakeTimingRequest("0", "16", "1", false, false).has_value());
    EXPECT_TRUE(MakeTimingRequest("125", "0", "1", false, false).has_value());
}

TEST(MakeTimingRequest, EveryRefusalHasItsOwnMessageInBothLanguages) {
    const RequestError errors[] = {RequestError::SjwOutOfRange, RequestError::RateOutOfRange,
                                   RequestError::OscillatorOutOfRange, RequestError::ZeroRateAndOscillator,
                                   RequestError::RateBelowLowest};
    for (calc::Language language : {calc::Language::Chinese, calc::Language::English}) {
        std::vector<std::string_view> seen;
        for (RequestError e : errors) {
            const std::string_view message = calc::RequestErrorMessage(e, language);
            EXPECT_FALSE(message.empty());
            for (std::string_view other : seen) EXPECT_NE(message, other);
            seen.push_back(message);
        }
    }
    // Each names the range an engineer can type.
    EXPECT_NE(calc::RequestErrorMessage(RequestError::SjwOutOfRange, calc::Language::Chinese).find("1 ~ 4"),
              std::string_view::npos);
    EXPECT_NE(calc::RequestErrorMessage(RequestError::SjwOutOfRange, calc::Language::English).find("1 ~ 4"),
              std::string_view::npos);
    EXPECT_NE(calc::RequestErrorMessage(RequestError::RateOutOfRange, calc::Language::Chinese).find("Kbps"),
              std::string_view::npos);
    EXPECT_NE(calc::RequestErrorMessage(RequestError::OscillatorOutOfRange, calc::Language::Chinese).find("MHz"),
              std::string_view::npos);
}

// ---------------------------------------------------------------- FindTimings

struct Config {
    int brp, propSeg, phaseSeg1, phaseSeg2, cnf1, cnf2, cnf3;
};

struct SearchCase {
    const char* name;
    const char* rate;
    const char* osc;
    const char* sjw;
    bool three;
    bool tolerance;
    std::size_t count;
    std::optional<Config> first;
    std::optional<Config> last;
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class Search : public testing::TestWithParam<SearchCase> {};

void ExpectConfig(const TimingResult& r, const Config& c) {
    EXPECT_EQ(r.Brp, c.brp);
    EXPECT_EQ(r.PropSeg, c.propSeg);
    EXPECT_EQ(r.PhaseSeg1, c.phaseSeg1);
    EXPECT_EQ(r.PhaseSeg2, c.phaseSeg2);
    EXPECT_EQ(r.Nbt, 1 + c.propSeg + c.phaseSeg1 + c.phaseSeg2);
    EXPECT_EQ(r.Cnf1, c.cnf1);
    EXPECT_EQ(r.Cnf2, c.cnf2);
    EXPECT_EQ(r.Cnf3, c.cnf3);
}

TEST_P(Search, FindsTheExpectedConfigurations) {
    const SearchCase& c = GetParam();
    const auto results = FindTimings(Request(c.rate, c.osc, c.sjw, c.three, c.tolerance));
    ASSERT_EQ(results.size(), c.count);
    if (c.first) {
        SCOPED_TRACE("first");
        ExpectConfig(results.front(), *c.first);
    }
    if (c.last) {
        SCOPED_TRACE("last");
        ExpectConfig(results.back(), *c.last);
    }
    // Search order: Brp, PropSeg, PhaseSeg1, PhaseSeg2, strictly ascending.
    for (std::size_t i = 1; i < results.size(); ++i) {
        const auto& a = results[i - 1];
        const auto& b = results[i];
        EXPECT_LT(std::tie(a.Brp, a.PropSeg, a.PhaseSeg1, a.PhaseSeg2),
                  std::tie(b.Brp, b.PropSeg, b.PhaseSeg1, b.PhaseSeg2));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Search,
    testing::Values(
        SearchCase{"Defaults", "125", "16", "1", false, false, 44, Config{4, 1, 7, 7, 0x03, 0xB0, 0x06},
                   Config{8, 4, 1, 2, 0x07, 0x83, 0x01}},
        SearchCase{"ThreeSamples", "125", "16", "1", true, false, 44, Config{4, 1, 7, 7, 0x03, 0xF0, 0x06},
                   Config{8, 4, 1, 2, 0x07, 0xC3, 0x01}},
        SearchCase{"Rate1000", "1000", "16", "1", false, false, 7, Config{1, 1, 3, 3, 0x00, 0x90, 0x02}, std::nullopt},
        SearchCase{"Rate666", "666", "16", "1", false, false, 0, std::nullopt, std::nullopt},
        SearchCase{"Rate666Tolerance", "666", "16", "1", false, true, 26, std::nullopt, std::nullopt},
        SearchCase{"BandEdge16_16MHz", "125", "16.16", "1", false, true, 33, std::nullopt, std::nullopt},
        SearchCase{"Sjw4", "125", "16", "4", false, false, 22, Config{4, 1, 7, 7, 0xC3, 0xB0, 0x06}, std::nullopt},
        SearchCase{"OscillatorZero", "125", "0", "1", false, true, 0, std::nullopt, std::nullopt},
        SearchCase{"TargetZero", "0", "16", "1", false, true, 0, std::nullopt, std::nullopt},
        SearchCase{"Unreadable", "abc", "16", "1", false, true, 0, std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FindTimings, DefaultsSplitIntoTwoPrescalers) {
    const auto results = FindTimings(Request("125", "16", "1"));
    ASSERT_EQ(results.size(), 44u);
    for (std::size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& r = results[i];
        EXPECT_EQ(r.Brp, i < 37 ? 4 : 8);
        EXPECT_EQ(r.Nbt, i < 37 ? 16 : 8);
        EXPECT_EQ(r.ActualRate, 125000.0);
        EXPECT_EQ(r.RateError, 0.0);
        EXPECT_EQ(r.SamplePoint, static_cast<double>(1 + r.PropSeg + r.PhaseSeg1) / r.Nbt);
    }
    EXPECT_EQ(results.front().SamplePoint, 0.5625);
    EXPECT_EQ(results.back().SamplePoint, 0.75);
}

TEST(FindTimings, ThreeSamplesOnlyRaisesCnf2) {
    const auto one = FindTimings(Request("125", "16", "1", false));
    const auto three = FindTimings(Request("125", "16", "1", true));
    ASSERT_EQ(one.size(), three.size());
    for (std::size_t i = 0; i < one.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(three[i].Cnf2, one[i].Cnf2 + 0x40);
        EXPECT_EQ(three[i].Cnf1, one[i].Cnf1);
        EXPECT_EQ(three[i].Cnf3, one[i].Cnf3);
        EXPECT_EQ(three[i].Brp, one[i].Brp);
        EXPECT_EQ(three[i].PhaseSeg2, one[i].PhaseSeg2);
    }
}

TEST(FindTimings, SjwBoundsPhaseSeg2AndFillsTheTopBitsOfCnf1) {
    struct Case {
        const char* sjw;
        int minPhaseSeg2;
        int cnf1;  // at Brp 4
    };
    const Case cases[] = {{"1", 2, 0x03}, {"2", 3, 0x43}, {"3", 4, 0x83}, {"4", 5, 0xC3}};
    const auto sjw1 = FindTimings(Request("125", "16", "1"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sjw);
        const auto results = FindTimings(Request("125", "16", c.sjw));
        std::size_t expected = 0;
        for (const auto& r : sjw1) expected += r.PhaseSeg2 >= c.minPhaseSeg2;
        EXPECT_EQ(results.size(), expected);
        for (const auto& r : results) {
            EXPECT_GE(r.PhaseSeg2, c.minPhaseSeg2);
            EXPECT_GE(r.Cnf1, 0);
            EXPECT_LE(r.Cnf1, 0xFF);
            if (r.Brp == 4) {
                EXPECT_EQ(r.Cnf1, c.cnf1);
            }
        }
    }
}

TEST(FindTimings, ToleranceBandFollowsTheSinglePrecisionFactors) {
    // 16.16 MHz / 128 = 126250 bit/s, +1 % exactly: above the upper bound.
    const auto edge = FindTimings(Request("125", "16.16", "1", false, true));
    ASSERT_EQ(edge.size(), 33u);
    for (const auto& r : edge) {
        EXPECT_EQ(r.Brp, 5);
        EXPECT_EQ(r.Nbt, 13);
        EXPECT_EQ(calc::FormatFixed(r.RateError * 100.0, 4), "-0.5538");
    }

    const auto near666 = FindTimings(Request("666", "16", "1", false, true));
    ASSERT_EQ(near666.size(), 26u);
    for (const auto& r : near666) {
        EXPECT_EQ(r.Brp, 1);
        EXPECT_EQ(r.Nbt, 12);
        EXPECT_EQ(r.ActualRate, 16000000.0 / 24);
        EXPECT_EQ(calc::FormatFixed(r.RateError * 100.0, 4), "0.1001");
    }

    const auto fast = FindTimings(Request("1000", "16", "1"));
    for (const auto& r : fast) {
        EXPECT_EQ(r.Brp, 1);
        EXPECT_EQ(r.Nbt, 8);
        EXPECT_EQ(r.Cnf1, 0);
    }
}

// ------------------------------------------------------------------ Row texts

TEST(FormatResultRow, RendersTheDefaultRows) {
    const auto results = FindTimings(Request("125", "16", "1"));
    ASSERT_EQ(results.size(), 44u);
    using Row = std::array<std::string, 8>;
    EXPECT_EQ(FormatResultRow(1, results.front()),
              (Row{"1", "3", "B0", "6", "16:1:7:7", "56.25%", "125.00", "0.0000%"}));
    EXPECT_EQ(FormatResultRow(44, results.back()),
              (Row{"44", "7", "83", "1", "08:4:1:2", "75.00%", "125.00", "0.0000%"}));
}

TEST(FormatResultRow, RendersEachColumn) {
    struct Case {
        const char* name;
        TimingResult result;
        std::array<std::string, 8> texts;
    };
    const Case cases[] = {
        {"Nbt25 and a 1000 kbps rate",
         {1, 8, 8, 8, 25, 1000000.0, 17.0 / 25, 0.0, 0, 0xBF, 7},
         {"7", "0", "BF", "7", "25:8:8:8", "68.00%", "1000.00", "0.0000%"}},
        {"Seven twelfths and 5 kbps",
         {1, 3, 3, 5, 12, 5000.0, 7.0 / 12, 0.001001001001001001, 0x103, 0x92, 4},
         {"12", "103", "92", "4", "12:3:3:5", "58.33%", "5.00", "0.1001%"}},
        {"Negative CNF1 and a negative error",
         {5, 1, 7, 4, 13, 16160000.0 / 130, 9.0 / 13, (16160000.0 / 130 - 125000) / 125000, -61, 0xB0, 3},
         {"33", "-3D", "B0", "3", "13:1:7:4", "69.23%", "124.31", "-0.5538%"}},
        {"Exact half of a kbps rounds up",
         {32, 1, 7, 7, 16, 15625.0, 0.5625, 0.0, 31, 0xB0, 6},
         {"2560", "1F", "B0", "6", "16:1:7:7", "56.25%", "15.63", "0.0000%"}},
        {"Error that rounds to zero has no sign",
         {1, 1, 7, 7, 16, 125000.0, 0.5625, -4.9e-7, 0, 0xB0, 6},
         {"-1", "0", "B0", "6", "16:1:7:7", "56.25%", "125.00", "0.0000%"}},
        {"A 9 TQ bit is padded to two digits",
         {1, 1, 4, 3, 9, 1000000.0, 6.0 / 9, 0.0, 0, 0x98, 2},
         {"3", "0", "98", "2", "09:1:4:3", "66.67%", "1000.00", "0.0000%"}},
        {"A 10 TQ bit needs no padding",
         {1, 1, 4, 4, 10, 800000.0, 0.6, 0.0, 0, 0x98, 3},
         {"4", "0", "98", "3", "10:1:4:4", "60.00%", "800.00", "0.0000%"}},
    };
    const int numbers[] = {7, 12, 33, 2560, -1, 3, 4};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(FormatResultRow(numbers[i], cases[i].result), cases[i].texts);
    }
}

TEST(FormatResultRow, NineTqBitsOfARealSearchArePadded) {
    // 18 MHz / (9 x 2) = 1000 kbps: every row is a 9 TQ bit at Brp 1.
    const auto results = FindTimings(Request("1000", "18", "1"));
    ASSERT_FALSE(results.empty());
    for (const auto& r : results) {
        ASSERT_EQ(r.Nbt, 9);
        EXPECT_EQ(FormatResultRow(1, r)[4].substr(0, 3), "09:");
    }
}

TEST(FormatResultRow, ExactHalfOfARealSearchRoundsAwayFromZero) {
    // 16 MHz / (16 x 64) = 15625 bit/s: 15.625 kbps.
    const auto results = FindTimings(Request("15.625", "16", "1"));
    ASSERT_FALSE(results.empty());
    for (const auto& r : results) EXPECT_EQ(FormatResultRow(1, r)[6], "15.63");
}

TEST(FormatFixed, RoundsTheExactBinaryValue) {
    struct Case {
        double value;
        int decimals;
        std::string text;
    };
    const Case cases[] = {
        {15.625, 2, "15.63"},
        {-15.625, 2, "-15.63"},
        {0.125, 2, "0.13"},
        {0.375, 2, "0.38"},
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {99.5, 0, "100"},
        {-99.5, 0, "-100"},
        {9.75, 1, "9.8"},
        {0.03125, 4, "0.0313"},
        {0.00005, 4, "0.0001"},
        {-0.00005, 4, "-0.0001"},
        {1.005, 2, "1.00"},
        {2.675, 2, "2.67"},
        {0.045, 2, "0.04"},
        {-0.00001, 4, "0.0000"},
        {-0.0, 2, "0.00"},
        {-0.004, 2, "0.00"},
        {0.0, 4, "0.0000"},
        {125.0, 2, "125.00"},
        {666.6666666666666, 2, "666.67"},
        {56.25, 2, "56.25"},
        {1e20, 2, "100000000000000000000.00"},
        {562949953421312.125, 2, "562949953421312.13"},
        {5e-324, 4, "0.0000"},
        {-5e-324, 4, "0.0000"},
        {0.99995, 4, "1.0000"},
        {1844674407370955.0, 4, "1844674407370955.0000"},
        {9007199254740993.0, 2, "9007199254740992.00"},
        {-125.0, 2, "-125.00"},
        // Past 2^64 once scaled, halves still round away from zero.
        {8589934591.5, 10, "8589934591.5000000000"},
        {0.5, 19, "0.5000000000000000000"},
        {1.0000000000000002220446049250313, 16, "1.0000000000000002"},
        {6.103515625e-05, 13, "0.0000610351563"},             // 2^-14, an exact half at 13 decimals
        {1152921504606846976.0, 1, "1152921504606846976.0"},  // 2^60: printed exactly
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(calc::FormatFixed(c.value, c.decimals), c.text);
    }
}

// Against the standard library's correct rounding, which differs from ours
// only at exact halves (to even there, away from zero here).
TEST(FormatFixed, AgreesWithCorrectRoundingExceptAtHalves) {
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    int halves = 0;
    for (int i = 0; i < 200000; ++i) {
        const int decimals = (i % 2 == 0) ? 2 : 4;
        double value;
        if (i % 4 < 2) {
            // Random doubles between 1e-9 and 1e13, both signs.
            const double magnitude = std::ldexp(static_cast<double>(next() >> 11), -53);
            value = magnitude * std::pow(10.0, static_cast<double>(next() % 23) - 9.0);
        } else {
            // Values on or near a half: k / 2^(decimals + 1), nudged.
            const double k = static_cast<double>(next() % 2000000);
            value = std::ldexp(k, -(decimals + 1));
            if (next() % 3 == 0) value = std::nextafter(value, next() % 2 ? 1e300 : -1e300);
        }
        if (next() % 2) value = -value;

        char exact[128];
        char* end = std::to_chars(exact, exact + sizeof exact, value, std::chars_format::fixed, decimals + 1).ptr;
        char longer[160];
        char* longEnd =
            std::to_chars(longer, longer + sizeof longer, value, std::chars_format::fixed, decimals + 30).ptr;
        const std::string_view tail(longer + (end - exact), longEnd - longer - (end - exact));
        const bool half = end[-1] == '5' && tail.find_first_not_of('0') == std::string_view::npos &&
                          std::string_view(longer, end - exact) == std::string_view(exact, end - exact);

        char nearest[128];
        char* nearestEnd =
            std::to_chars(nearest, nearest + sizeof nearest, value, std::chars_format::fixed, decimals).ptr;
        std::string expected(nearest, nearestEnd);
        if (expected.find_first_not_of("-0.") == std::string::npos && expected[0] == '-') {
            expected.erase(0, 1);
        }
        const std::string actual = calc::FormatFixed(value, decimals);
        if (half) {
            ++halves;
            // Away from zero: drop the 5 and add one unit to the magnitude.
            std::string away(exact, end - 1);
            std::size_t at = away.size();
            while (at-- > 0) {
                if (away[at] == '.') continue;
                if (away[at] == '-') {
                    away.insert(at + 1, 1, '1');
                    break;
                }
                if (away[at] != '9') {
                    ++away[at];
                    break;
                }
                away[at] = '0';
                if (at == 0) away.insert(0, 1, '1');
            }
            ASSERT_EQ(actual, away) << std::string(exact, end);
        } else {
            ASSERT_EQ(actual, expected) << std::string(longer, longEnd);
        }
    }
    EXPECT_GT(halves, 1000);
}

TEST(FormatHex, UpperCaseMagnitudeWithSign) {
    const std::pair<long long, const char*> cases[] = {
        {0, "0"},     {3, "3"},   {0xB0, "B0"},          {0x103, "103"},
        {-61, "-3D"}, {-1, "-1"}, {-2097213, "-20003D"}, {std::numeric_limits<long long>::min(), "-8000000000000000"},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(calc::FormatHex(value), text);
    }
}

// The headers as the grid's format string writes them, and the English ones.
TEST(ResultHeaders, EightHeadersInEachLanguage) {
    const auto joined = [](calc::Language language) {
        std::string out;
        for (std::string_view h : calc::ResultHeadersIn(language)) {
            if (!out.empty()) out += '|';
            out += h;
        }
        return out;
    };
    EXPECT_EQ(joined(calc::Language::Chinese),
              "序号|CNF1 (Hex)|CNF2 (Hex)|CNF3 (Hex)|NBT:PS:PS1:PS2|"
              "采样点位置 Sampling`Points|实际波特率 Kbps|误差");
    EXPECT_EQ(joined(calc::Language::English),
              "No.|CNF1 (Hex)|CNF2 (Hex)|CNF3 (Hex)|NBT:PS:PS1:PS2|Sample point|"
              "Actual rate kbps|Error");
}

}  // namespace

namespace {

// A rate the window cannot calculate for is named as typed, with why and the
// range; a rate it can is not refused, whatever follows the number.
TEST(RateRefusal, QuotesTheTextSaysWhyAndNamesTheRange) {
    struct Case {
        const char* text;
        calc::Language language;
        std::optional<std::string> message;
    };
    const std::string range = "The bit rate must be a positive number of kbps, for example 125.";
    const Case cases[] = {
        {"125", calc::Language::English, std::nullopt},
        {" 83,333", calc::Language::English, std::nullopt},
        {"0.001k", calc::Language::English, std::nullopt},
        {"abc", calc::Language::English,
         "The bit rate \"abc\" cannot be used: it does not begin with a number. " + range},
        {"", calc::Language::English, "The bit rate \"\" cannot be used: it does not begin with a number. " + range},
        {" 0 ", calc::Language::English, "The bit rate \"0\" cannot be used: it is 0. " + range},
        {"-0", calc::Language::English, "The bit rate \"-0\" cannot be used: it is 0. " + range},
        {"-125", calc::Language::English, "The bit rate \"-125\" cannot be used: it is below 0. " + range},
        {"1e306", calc::Language::English,
         "The bit rate \"1e306\" cannot be used: it is too large to calculate with. " + range},
        {"abc", calc::Language::Chinese,
         "波特率值“abc”无法使用：不以数字开头。波特率值须为正数 (单位 Kbps，例如 125)。"},
        {"0", calc::Language::Chinese, "波特率值“0”无法使用：为 0。波特率值须为正数 (单位 Kbps，例如 125)。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(calc::RateRefusalMessage(c.text, c.language), c.message);
    }
}

}  // namespace
