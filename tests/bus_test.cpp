// The bus figures, the recommendation among the rows fit for the bus and the
// explanation when none is, checked against figures worked out by hand.
#include "bus.h"
#include "explain.h"
#include "export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using calc::BusRequest;
using calc::Language;
using calc::TimingRequest;
using calc::TimingResult;

TimingRequest Request(const char* rate, const char* osc, const char* sjw = "1") {
    auto request = calc::MakeTimingRequest(rate, osc, sjw, false, false);
    EXPECT_TRUE(request.has_value());
    return request.value_or(TimingRequest{});
}

BusRequest Bus(const char* length, const char* loop, const char* samplePoint) {
    auto bus = calc::MakeBusRequest(length, loop, samplePoint);
    EXPECT_TRUE(bus.has_value()) << length << " " << loop << " " << samplePoint;
    return bus.value_or(BusRequest{});
}

const TimingResult& Find(const std::vector<TimingResult>& results, int propSeg, int phaseSeg1, int phaseSeg2) {
    const auto it = std::find_if(results.begin(), results.end(), [&](const TimingResult& r) {
        return r.PropSeg == propSeg && r.PhaseSeg1 == phaseSeg1 && r.PhaseSeg2 == phaseSeg2;
    });
    EXPECT_NE(it, results.end());
    return it == results.end() ? results.front() : *it;
}

// 1000 kbps at 16 MHz: seven rows of Brp 1 (TQ 125 ns) and 8 TQ. With the
// default loop delay of 150 ns the round trip takes 300 ns, and the longest
// bus is (PropSeg x 125 / 2 - 150) / 5 m.
TEST(DescribeBus, TheSevenRowsAt1000Kbps) {
    struct Case {
        int propSeg, phaseSeg1, phaseSeg2;
        double propagationNs;
        std::optional<double> longestBusM;
    };
    const Case cases[] = {
        {1, 3, 3, 125, std::nullopt}, {1, 4, 2, 125, std::nullopt}, {2, 2, 3, 250, std::nullopt},
        {2, 3, 2, 250, std::nullopt}, {3, 1, 3, 375, 7.5},          {3, 2, 2, 375, 7.5},
        {4, 1, 2, 500, 20.0},
    };
    const TimingRequest request = Request("1000", "16");
    const auto results = calc::FindTimings(request);
    ASSERT_EQ(results.size(), std::size(cases));
    for (std::size_t i = 0; i < results.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::to_string(c.propSeg) + ":" + std::to_string(c.phaseSeg1) + ":" + std::to_string(c.phaseSeg2));
        EXPECT_EQ(results[i].PropSeg, c.propSeg);
        const calc::BusFigures f = calc::DescribeBus(request, BusRequest{}, results[i]);
        EXPECT_EQ(f.PropagationNs, c.propagationNs);
        EXPECT_EQ(f.LongestBusM, c.longestBusM);
        EXPECT_EQ(f.CoversBus, c.longestBusM.has_value());
        EXPECT_TRUE(f.SjwWithinPhase1);
        // A 10 m bus needs 2 x (50 + 150) = 400 ns: only 4:1:2 covers it.
        EXPECT_EQ(calc::DescribeBus(request, Bus("10", "", ""), results[i]).CoversBus, c.propSeg == 4);
    }
    EXPECT_EQ(calc::BusLine(request, BusRequest{}, results[4], Language::Chinese),
              "传播段 375 ns：总线最长 7.5 m（环路延迟 150 ns）");
    EXPECT_EQ(calc::BusLine(request, BusRequest{}, results[0], Language::English),
              "Propagation segment 125 ns: shorter than the round trip of the 150 ns loop delay, "
              "covers no bus");
    EXPECT_EQ(calc::BusFaultLines(request, BusRequest{}, results[1], Language::English),
              std::vector<std::string>{"Propagation segment 125 ns is shorter than the round trip "
                                       "300 ns (2 × (0 m × 5 ns/m + 150 ns))"});
    EXPECT_TRUE(calc::BusFaultLines(request, BusRequest{}, results[5], Language::English).empty());
}

// The recommendation takes only rows fit for the bus; hand-worked keys in the
// comments (SJW 1, no tolerance).
TEST(Recommend, PicksAFitRowAndSaysWhatDecided) {
    struct Case {
        const char* what;
        const char* rate;
        const char* osc;
        BusRequest bus;
        int propSeg, phaseSeg1, phaseSeg2;
        calc::Decider decidedBy;
        const char* reasonLine;  // the sample point clause, in English
    };
    const Case cases[] = {
        // 3:1:3 (62.5 %), 3:2:2 and 4:1:2 (75 %) cover 300 ns; 3:2:2 allows
        // 1/160 against 4:1:2's phase-limited 1/204.
        {"1000 kbps", "1000", "16", BusRequest{}, 3, 2, 2, calc::Decider::Tolerance,
         "sample point 75.00 % nearest at or below the usual 75.0 % above 800 kbps"},
        // 80 % of 10 TQ: 3:4:2, 4:3:2, 5:2:2 (1/200) and 6:1:2 (1/256); PropSeg 5
        // allows 32.5 m.
        {"800 kbps", "800", "16", BusRequest{}, 5, 2, 2, calc::Decider::BusLength,
         "sample point 80.00 % nearest at or below the usual 80.0 % above 500 kbps"},
        // The network's 80 % at 125 kbps: 13/16 (81.25 %) is nearest, 4:8:3 ...
        // 8:4:3 all allow 1/320; 8:4:3 the longest bus. The usual 87.5 % would
        // have given 16:8:5:2.
        {"125 kbps, network 80 %", "125", "16", Bus("", "", "80"), 8, 4, 3, calc::Decider::BusLength,
         "sample point 81.25 % nearest the network's 80 %"},
        {"125 kbps, usual point", "125", "16", BusRequest{}, 8, 5, 2, calc::Decider::BusLength,
         "sample point 87.50 % nearest at or below the usual 87.5 % up to 500 kbps"},
        // A 10 m bus at 1000 kbps: only 4:1:2 (500 ns, 20 m) covers 400 ns.
        {"1000 kbps, 10 m", "1000", "16", Bus("10", "", ""), 4, 1, 2, calc::Decider::OnlyRow,
         "sample point 75.00 % nearest at or below the usual 75.0 % above 800 kbps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TimingRequest request = Request(c.rate, c.osc);
        const auto results = calc::FindTimings(request);
        const auto pick = calc::Recommend(request, c.bus, results);
        ASSERT_TRUE(pick.has_value());
        const TimingResult& r = results[pick->Index];
        EXPECT_EQ(r.PropSeg, c.propSeg);
        EXPECT_EQ(r.PhaseSeg1, c.phaseSeg1);
        EXPECT_EQ(r.PhaseSeg2, c.phaseSeg2);
        EXPECT_GE(r.PropSeg * 2e9 / request.OscillatorHz * r.Brp, 2 * (c.bus.LengthM * 5 + c.bus.LoopDelayNs));
        EXPECT_EQ(pick->DecidedBy, c.decidedBy);
        const auto lines = calc::RecommendationReasonLines(request, c.bus, r, pick->DecidedBy, Language::English);
        // The key that decided heads them; the error and the sample point follow.
        const bool ownClause =
            pick->DecidedBy == calc::Decider::OnlyRow || pick->DecidedBy == calc::Decider::SearchOrder;
        ASSERT_EQ(lines.size(), ownClause ? 5u : 4u);
        EXPECT_TRUE(lines[0].starts_with("Recommended: "));
        EXPECT_EQ(lines[1], "error 0.0000 %");
        EXPECT_EQ(lines[2], c.reasonLine);
    }
}

// SJW 2 at 5 kbps and 4 MHz: 16:7:1:7 keeps the segment rules but its phase
// segment 1 is shorter than SJW.
TEST(DescribeBus, MarksAnSjwLongerThanPhaseSegment1) {
    const TimingRequest request = Request("5", "4", "2");
    const auto results = calc::FindTimings(request);
    const TimingResult& r = Find(results, 7, 1, 7);
    const calc::BusFigures f = calc::DescribeBus(request, BusRequest{}, r);
    EXPECT_TRUE(f.CoversBus);
    EXPECT_FALSE(f.SjwWithinPhase1);
    EXPECT_FALSE(f.FitsBus());
    EXPECT_EQ(calc::BusFaultLines(request, BusRequest{}, r, Language::Chinese),
              std::vector<std::string>{"SJW 2 长于相位段1 (1 TQ)：CAN 要求 SJW ≤ 相位段1"});
    EXPECT_TRUE(calc::DescribeBus(request, BusRequest{}, Find(results, 6, 2, 7)).FitsBus());
    // Never the recommendation.
    const auto pick = calc::Recommend(request, BusRequest{}, results);
    ASSERT_TRUE(pick.has_value());
    EXPECT_GE(results[pick->Index].PhaseSeg1, 2);
}

TEST(ExplainNoRowFitsBus, SaysWhyAndWhatWouldHelp) {
    struct Case {
        const char* what;
        const char* rate;
        const char* osc;
        const char* sjw;
        BusRequest bus;
        bool oscillatorFixed;
        const char* english;
    };
    const Case cases[] = {
        // 100 m needs 2 x (500 + 150) = 1300 ns. At 1000 kbps the longest
        // propagation segment is 4 x 125 ns (20 m). 800 kbps (10 TQ of 125 ns)
        // and 500 kbps (16 x 125 or 8 x 250 ns) reach 1000 ns at most, 666 kbps
        // is not exact; 400 kbps has Brp 2 x 10 TQ of 250 ns, PropSeg 6 =
        // 1500 ns. At 20 MHz a 1000 kbps bit has 10 TQ of 100 ns; 8 MHz none.
        {"1000 kbps on 100 m, chip", "1000", "16", "1", Bus("100", "", ""), false,
         "No row's propagation segment covers a 100 m bus (loop delay 150 ns): the longest bus of "
         "these rows is 20 m. At 16 MHz the highest listed rate with a row fit for this bus is "
         "400 kbps. No listed oscillator gives one at this rate either."},
        {"1000 kbps on 100 m, module", "1000", "16", "1", Bus("100", "", ""), true,
         "No row's propagation segment covers a 100 m bus (loop delay 150 ns): the longest bus of "
         "these rows is 20 m. At 16 MHz the highest listed rate with a row fit for this bus is "
         "400 kbps."},
        // A loop delay of 300 ns needs 600 ns: 1000 kbps at 16 MHz has 500 at
        // most; at 20 MHz 10 TQ of 100 ns allow PropSeg 6 = 600 ns.
        {"1000 kbps, 300 ns loop delay", "1000", "16", "1", Bus("0", "300", ""), false,
         "No row's propagation segment covers a 0 m bus (loop delay 300 ns): none of these rows "
         "covers any bus. At 16 MHz the highest listed rate with a row fit for this bus is "
         "800 kbps. A 20 MHz oscillator gives one at this rate."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TimingRequest request = Request(c.rate, c.osc, c.sjw);
        const auto results = calc::FindTimings(request);
        ASSERT_FALSE(results.empty());
        EXPECT_EQ(calc::Recommend(request, c.bus, results), std::nullopt);
        EXPECT_EQ(calc::ExplainNoRowFitsBus(request, c.bus, results, c.oscillatorFixed, Language::English), c.english);
        EXPECT_FALSE(calc::ExplainNoRowFitsBus(request, c.bus, results, c.oscillatorFixed, Language::Chinese).empty());
        // A sentence a line for a tooltip: why, the rate, and the oscillator
        // unless it is fixed.
        const auto lines =
            calc::ExplainNoRowFitsBusLines(request, c.bus, results, c.oscillatorFixed, Language::English);
        ASSERT_EQ(lines.size(), c.oscillatorFixed ? 2u : 3u);
        std::string joined;
        for (const std::string& line : lines) joined += (joined.empty() ? "" : " ") + line;
        EXPECT_EQ(joined, c.english);
    }
    // Nothing to explain when a row is fit.
    const TimingRequest request = Request("1000", "16");
    EXPECT_EQ(calc::ExplainNoRowFitsBus(request, BusRequest{}, calc::FindTimings(request), false, Language::English),
              "");
}

// A longest bus is a limit: its text is truncated to 0.1 m, and typed back as
// a bus length it is never more than the length it shows, even where
// metres x 10 rounds up to a whole number in double precision.
TEST(FormatBusLength, TruncatesAndNeverShowsMoreThanTheLength) {
    struct Case {
        double metres;
        const char* shown;
    };
    const Case cases[] = {
        {7.5, "7.5"},
        {20.0, "20"},
        {12.39, "12.3"},
        {0.0, "0"},
        {0.3, "0.3"},                           // the double 0.3 is a little below 0.3, as typed
        {0.8999999999999999, "0.8"},            // x 10 rounds to 9.0, yet 0.9 is more
        {std::nextafter(223.2, 0.0), "223.1"},  // the double below 223.2
        {223.2, "223.2"},
        {10000.0, "10000"},
        {9999.99, "9999.9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metres);
        const std::string shown = calc::FormatBusLength(c.metres);
        EXPECT_EQ(shown, c.shown);
        EXPECT_LE(calc::ReadNumber(shown), c.metres);
    }
    // Every tenth up to 10 km, and the double just below it.
    for (int tenths = 0; tenths <= 100000; ++tenths) {
        const double metres = tenths / 10.0;
        const double below = std::nextafter(metres, -1.0);
        ASSERT_LE(calc::ReadNumber(calc::FormatBusLength(metres)), metres) << metres;
        ASSERT_EQ(calc::ReadNumber(calc::FormatBusLength(metres)), metres) << metres;
        if (tenths > 0) {
            ASSERT_LE(calc::ReadNumber(calc::FormatBusLength(below)), below) << below;
        }
    }
}

TEST(MakeBusRequest, ReadsTheBoxesAndRefusesWhatIsNotABus) {
    struct Case {
        const char* length;
        const char* loop;
        const char* samplePoint;
        std::optional<calc::BusError> error;
        double lengthM = 0;
        double loopNs = 150;
        std::optional<double> percent = std::nullopt;
    };
    const Case cases[] = {
        {"", "", "", std::nullopt},
        {"  ", "\t", " 自动 ", std::nullopt},
        {"40", "210", "80", std::nullopt, 40, 210, 80},
        {"12.5 m", "100ns", "87.5 %", std::nullopt, 12.5, 100, 87.5},
        {"0", "0", "AUTO", std::nullopt, 0, 0},
        {"", "", "50", std::nullopt, 0, 150, 50},
        {"", "", "100", std::nullopt, 0, 150, 100},
        // At most 10 km: a CAN bus runs a few km at the lowest rates.
        {"10000 m", "", "", std::nullopt, 10000},
        {"10000.0001", "", "", calc::BusError::LengthOutOfRange},
        {"1e9", "", "", calc::BusError::LengthOutOfRange},
        {"-1", "", "", calc::BusError::LengthOutOfRange},
        {"m", "", "", calc::BusError::LengthOutOfRange},
        {"1e999", "", "", calc::BusError::LengthOutOfRange},
        {"", "-0.5", "", calc::BusError::LoopDelayOutOfRange},
        {"", "fast", "", calc::BusError::LoopDelayOutOfRange},
        // Finite, but the round trip 2 x (length x 5 ns/m + loop delay) is not.
        {"1e308", "", "", calc::BusError::LengthOutOfRange},
        {"", "9e307", "", calc::BusError::LoopDelayOutOfRange},
        {"10000", "1.7e308", "", calc::BusError::LoopDelayOutOfRange},
        {"", "", "49.99", calc::BusError::SamplePointOutOfRange},
        {"", "", "100.01", calc::BusError::SamplePointOutOfRange},
        {"", "", "auto 80", calc::BusError::SamplePointOutOfRange},
        {"", "", "0.8", calc::BusError::SamplePointOutOfRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.length) + " | " + c.loop + " | " + c.samplePoint);
        const auto bus = calc::MakeBusRequest(c.length, c.loop, c.samplePoint);
        if (c.error) {
            ASSERT_FALSE(bus.has_value());
            EXPECT_EQ(bus.error(), *c.error);
            continue;
        }
        ASSERT_TRUE(bus.has_value());
        EXPECT_EQ(bus->LengthM, c.lengthM);
        EXPECT_EQ(bus->LoopDelayNs, c.loopNs);
        EXPECT_EQ(bus->NetworkSamplePointPercent, c.percent);
    }
    EXPECT_NE(calc::BusErrorMessage(calc::BusError::SamplePointOutOfRange, Language::English).find("50 ~ 100 %"),
              std::string_view::npos);
    EXPECT_NE(calc::BusErrorMessage(calc::BusError::LengthOutOfRange, Language::Chinese).find("m"),
              std::string_view::npos);
}

}  // namespace

// The window's refusal names the box, what was typed there, why and the range.
TEST(BusRefusalMessage, NamesWhatWasTypedAndWhy) {
    struct Case {
        const char* length;
        const char* loop;
        const char* samplePoint;
        const char* said;  // after the box's name, in English
    };
    const Case cases[] = {
        {"-1", "", "", "The bus length \"-1\" cannot be used: it is below 0. "},
        {" abc ", "", "", "The bus length \"abc\" cannot be used: it does not begin with a number. "},
        {"1e999", "", "", "The bus length \"1e999\" cannot be used: it is too large to calculate with. "},
        {"10000.1", "", "", "The bus length \"10000.1\" cannot be used: it is longer than any CAN bus. "},
        {"0", "-5", "", "The loop delay \"-5\" cannot be used: it is below 0. "},
        {"10000", "1.7e308", "", "The loop delay \"1.7e308\" cannot be used: it is too large to calculate with. "},
        {"", "", "101", "The network's sample point \"101\" cannot be used: it is outside 50 ~ 100 %. "},
        {"", "", "-60", "The network's sample point \"-60\" cannot be used: it is outside 50 ~ 100 %. "},
        {"", "", "often", "The network's sample point \"often\" cannot be used: it does not begin with a number. "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.length) + " / " + c.loop + " / " + c.samplePoint);
        const auto bus = calc::MakeBusRequest(c.length, c.loop, c.samplePoint);
        ASSERT_FALSE(bus.has_value());
        const std::string english =
            calc::BusRefusalMessage(bus.error(), c.length, c.loop, c.samplePoint, Language::English);
        EXPECT_EQ(english, c.said + std::string(calc::BusErrorMessage(bus.error(), Language::English)));
        const std::string chinese =
            calc::BusRefusalMessage(bus.error(), c.length, c.loop, c.samplePoint, Language::Chinese);
        EXPECT_TRUE(chinese.ends_with(calc::BusErrorMessage(bus.error(), Language::Chinese)));
    }
}
