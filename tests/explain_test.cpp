#include "explain.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace {
// The bus the window assumes with its boxes empty: 0 m, 150 ns, usual sample point.
const calc::BusRequest kBus{};
}  // namespace

namespace {

using calc::DescribeSetting;
using calc::ExplainNoResults;
using calc::FindTimings;
using calc::Language;
using calc::RecommendedIndex;
using calc::TimingRequest;
using calc::TimingResult;
using calc::ToleranceLimit;

struct Params {
    const char* rate;  // kbps text
    const char* osc;   // MHz text
    const char* sjw = "1";
    bool three = false;
    bool tolerance = false;
};

TimingRequest Request(const Params& p) {
    auto request = calc::MakeTimingRequest(p.rate, p.osc, p.sjw, p.three, p.tolerance);
    EXPECT_TRUE(request.has_value()) << p.rate << " " << p.osc << " " << p.sjw;
    return request.value_or(TimingRequest{});
}

std::string Describe(const Params& p) {
    return std::string(p.rate) + " kbps, " + p.osc + " MHz, SJW " + p.sjw + (p.three ? ", 3 samples" : "") +
           (p.tolerance ? ", tolerance" : "");
}

// The result with a given Brp and split; fails the test when it is missing.
TimingResult Find(const std::vector<TimingResult>& results, int brp, int propSeg, int phaseSeg1, int phaseSeg2) {
    for (const auto& r : results) {
        if (r.Brp == brp && r.PropSeg == propSeg && r.PhaseSeg1 == phaseSeg1 && r.PhaseSeg2 == phaseSeg2) {
            return r;
        }
    }
    ADD_FAILURE() << "no result Brp " << brp << " " << propSeg << ":" << phaseSeg1 << ":" << phaseSeg2;
    return results.empty() ? TimingResult{} : results.front();
}

// ------------------------------------------------------------ DescribeSetting

struct DetailsCase {
    Params params;
    int brp, propSeg, phaseSeg1, phaseSeg2;
    double tqNs, bitUs;
    int nbt;
    double phaseTolerance, sjwTolerance;
    ToleranceLimit limit;
};

// Worked by hand: TQ = 2 x Brp / oscillator, df1 = min(PS1, PS2) / (2 x (13 x
// Nbt - PS2)), df2 = SJW / (20 x Nbt).
TEST(DescribeSetting, HandCheckedSettings) {
    const DetailsCase cases[] = {
        // 8 / 16 MHz = 500 ns; df2 = 1/320 = 0.3125 % < df1 = 7/402.
        {{"125", "16"}, 4, 1, 7, 7, 500.0, 8.0, 16, 7.0 / 402, 1.0 / 320, ToleranceLimit::Sjw},
        // The last default row, 8:4:1:2: df1 = 1/(2 x 102) = 0.4902 % < df2 = 1/160.
        {{"125", "16"}, 8, 4, 1, 2, 1000.0, 8.0, 8, 1.0 / 204, 1.0 / 160, ToleranceLimit::PhaseSegments},
        // SJW 4 at 16 MHz, 16:1:7:7: df2 = 4/320 = 1.25 % < df1 = 7/402.
        {{"125", "16", "4"}, 4, 1, 7, 7, 500.0, 8.0, 16, 7.0 / 402, 4.0 / 320, ToleranceLimit::Sjw},
        // 16.16 MHz: TQ = 10 / 16.16 us, not a whole number of ns.
        {{"125", "16.16", "1", false, true},
         5,
         1,
         6,
         5,
         1e10 / 16.16e6,
         1.3e8 / 16.16e6,
         13,
         5.0 / 328,
         1.0 / 260,
         ToleranceLimit::Sjw},
        // The heavy request's pick, 19:8:8:2 at Brp 40: TQ 5 us, bit 95 us.
        {{"10.5", "16", "1", false, true}, 40, 8, 8, 2, 5000.0, 95.0, 19, 2.0 / 490, 1.0 / 380, ToleranceLimit::Sjw},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Describe(c.params));
        const TimingRequest request = Request(c.params);
        const auto results = FindTimings(request);
        const TimingResult result = Find(results, c.brp, c.propSeg, c.phaseSeg1, c.phaseSeg2);
        const auto d = DescribeSetting(request, result);
        EXPECT_EQ(d.Brp, c.brp);
        EXPECT_EQ(d.TimeQuantumNs, c.tqNs);
        EXPECT_EQ(d.BitTimeUs, c.bitUs);
        EXPECT_EQ(d.Sync, 1);
        EXPECT_EQ(d.PropSeg, c.propSeg);
        EXPECT_EQ(d.PhaseSeg1, c.phaseSeg1);
        EXPECT_EQ(d.PhaseSeg2, c.phaseSeg2);
        EXPECT_EQ(d.Sjw, request.Sjw);
        EXPECT_EQ(d.Nbt, c.nbt);
        EXPECT_EQ(d.Cnf1, result.Cnf1);
        EXPECT_EQ(d.Cnf2, result.Cnf2);
        EXPECT_EQ(d.Cnf3, result.Cnf3);
        EXPECT_EQ(d.SamplePoint, result.SamplePoint);
        EXPECT_EQ(d.PhaseToleranceFraction, c.phaseTolerance);
        EXPECT_EQ(d.SjwToleranceFraction, c.sjwTolerance);
        EXPECT_EQ(d.ToleranceFraction, std::min(c.phaseTolerance, c.sjwTolerance));
        EXPECT_EQ(d.LimitedBy, c.limit);
    }
}

// Over every result of several searches: the allowed tolerance is the smaller
// condition and the named limit is the one that gives it.
TEST(DescribeSetting, ToleranceIsTheSmallerCondition) {
    const Params requests[] = {
        {"125", "16", "1"},
        {"125", "16", "2"},
        {"125", "16", "3"},
        {"125", "16", "4"},
        {"10.5", "16", "1", false, true},
        {"1000", "16"},
    };
    for (const auto& p : requests) {
        SCOPED_TRACE(Describe(p));
        const TimingRequest request = Request(p);
        int phaseLimited = 0;
        for (const auto& r : FindTimings(request)) {
            const auto d = DescribeSetting(request, r);
            EXPECT_NE(d.PhaseToleranceFraction, d.SjwToleranceFraction);
            if (d.LimitedBy == ToleranceLimit::Sjw) {
                EXPECT_LT(d.SjwToleranceFraction, d.PhaseToleranceFraction);
                EXPECT_EQ(d.ToleranceFraction, d.SjwToleranceFraction);
            } else {
                ++phaseLimited;
                EXPECT_LT(d.PhaseToleranceFraction, d.SjwToleranceFraction);
                EXPECT_EQ(d.ToleranceFraction, d.PhaseToleranceFraction);
            }
        }
        // Short phase segments limit some settings of every one of these.
        EXPECT_GT(phaseLimited, 0);
    }
}

// --------------------------------------------------------------- SettingLines

TEST(SettingLines, FirstDefaultResultInChinese) {
    const TimingRequest request = Request({"125", "16"});
    const auto results = FindTimings(request);
    const std::vector<std::string> expected = {
        "TQ = 500.00 ns (BRP 4)",
        "位时间 8.000 µs = 16 TQ",
        "同步 1 + 传播 1 + 相位1 7 + 相位2 7 = 16 TQ, SJW 1",
        "采样点 56.25 %, 单次采样",
        "CNF1 0x03: SJW 0 (1 TQ), BRP 3 (4)",
        "CNF2 0xB0: BTLMODE 1, SAM 0, PHSEG1 6 (7 TQ), PRSEG 0 (1 TQ)",
        "CNF3 0x06: SOF 0, WAKFIL 0, PHSEG2 6 (7 TQ)",
        "振荡器容差 ±0.3125 % (SJW 限制)",
    };
    EXPECT_EQ(calc::SettingLines(request, results.front(), calc::Language::Chinese), expected);
}

TEST(SettingLines, PhaseLimitedThreeSamplesInEnglish) {
    const TimingRequest request = Request({"125", "16", "1", true});
    const auto results = FindTimings(request);
    const std::vector<std::string> expected = {
        "TQ = 1000.00 ns (BRP 8)",
        "Bit time 8.000 µs = 8 TQ",
        "Sync 1 + Prop 4 + Phase1 1 + Phase2 2 = 8 TQ, SJW 1",
        "Sample point 75.00 %, 3 samples",
        "CNF1 0x07: SJW 0 (1 TQ), BRP 7 (8)",
        "CNF2 0xC3: BTLMODE 1, SAM 1, PHSEG1 0 (1 TQ), PRSEG 3 (4 TQ)",
        "CNF3 0x01: SOF 0, WAKFIL 0, PHSEG2 1 (2 TQ)",
        "Oscillator tolerance ±0.4902 % (phase segment limit)",
    };
    EXPECT_EQ(calc::SettingLines(request, results.back(), Language::English), expected);
}

// Phase segment 1 and 2 differ (1 and 2 TQ), so a line that swaps them in
// one language shows.
TEST(SettingLines, SegmentsLineNamesEachSegmentInBothLanguages) {
    const TimingRequest request = Request({"125", "16", "1", true});
    const TimingResult last = FindTimings(request).back();
    ASSERT_NE(last.PhaseSeg1, last.PhaseSeg2);
    EXPECT_EQ(calc::SettingLines(request, last, Language::Chinese)[2],
              "同步 1 + 传播 4 + 相位1 1 + 相位2 2 = 8 TQ, SJW 1");
    EXPECT_EQ(calc::SettingLines(request, last, Language::English)[2],
              "Sync 1 + Prop 4 + Phase1 1 + Phase2 2 = 8 TQ, SJW 1");
}

struct LineCase {
    Params params;
    int brp, propSeg, phaseSeg1, phaseSeg2;
    std::size_t line;
    const char* text;
};

// The register fields are read back from the bytes: every bit of the SJW and
// BRP fields, padding to two digits, and the tolerance and time lines.
TEST(SettingLines, RegisterAndToleranceLines) {
    const LineCase cases[] = {
        {{"125", "16", "4"}, 4, 1, 7, 7, 4, "CNF1 0xC3: SJW 3 (4 TQ), BRP 3 (4)"},
        {{"125", "16", "3"}, 4, 1, 7, 7, 4, "CNF1 0x83: SJW 2 (3 TQ), BRP 3 (4)"},
        {{"500", "16"}, 1, 5, 8, 2, 4, "CNF1 0x00: SJW 0 (1 TQ), BRP 0 (1)"},
        {{"10.5", "16", "2", false, true}, 40, 8, 7, 3, 4, "CNF1 0x67: SJW 1 (2 TQ), BRP 39 (40)"},
        {{"5", "16"}, 64, 8, 8, 8, 4, "CNF1 0x3F: SJW 0 (1 TQ), BRP 63 (64)"},
        {{"5", "16"}, 64, 8, 8, 8, 5, "CNF2 0xBF: BTLMODE 1, SAM 0, PHSEG1 7 (8 TQ), PRSEG 7 (8 TQ)"},
        {{"5", "16"}, 64, 8, 8, 8, 6, "CNF3 0x07: SOF 0, WAKFIL 0, PHSEG2 7 (8 TQ)"},
        {{"5", "16", "1", true}, 64, 8, 8, 8, 5, "CNF2 0xFF: BTLMODE 1, SAM 1, PHSEG1 7 (8 TQ), PRSEG 7 (8 TQ)"},
        {{"5", "16"}, 64, 8, 8, 8, 0, "TQ = 8000.00 ns (BRP 64)"},
        {{"5", "16"}, 64, 8, 8, 8, 1, "位时间 200.000 µs = 25 TQ"},
        // 16.16 MHz: 618.8118... ns and 8.04455... us.
        {{"125", "16.16", "1", false, true}, 5, 1, 6, 5, 0, "TQ = 618.81 ns (BRP 5)"},
        {{"125", "16.16", "1", false, true}, 5, 1, 6, 5, 1, "位时间 8.045 µs = 13 TQ"},
        // 1/260 = 0.384615... %.
        {{"125", "16.16", "1", false, true}, 5, 1, 6, 5, 7, "振荡器容差 ±0.3846 % (SJW 限制)"},
        // min(1, 2) / (2 x (104 - 2)) in the 1000 kbps set: 0.490196... %.
        {{"1000", "16"}, 1, 4, 1, 2, 7, "振荡器容差 ±0.4902 % (相位段限制)"},
        // 4 / (20 x 16) = 1.25 %.
        {{"125", "16", "4"}, 4, 1, 7, 7, 7, "振荡器容差 ±1.2500 % (SJW 限制)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Describe(c.params) + ", line " + std::to_string(c.line));
        const TimingRequest request = Request(c.params);
        const auto results = FindTimings(request);
        const auto lines = calc::SettingLines(request, Find(results, c.brp, c.propSeg, c.phaseSeg1, c.phaseSeg2),
                                              calc::Language::Chinese);
        ASSERT_GT(lines.size(), c.line);
        EXPECT_EQ(lines[c.line], c.text);
    }
}

// ------------------------------------------------------------- Recommendation

TEST(RecommendedSamplePoint, StepsAt500And800Kbps) {
    const std::pair<double, double> cases[] = {
        {10500, 0.875}, {125000, 0.875}, {500000, 0.875}, {500001, 0.80},
        {800000, 0.80}, {800001, 0.75},  {1000000, 0.75},
    };
    for (const auto& [rate, point] : cases) {
        SCOPED_TRACE(rate);
        EXPECT_EQ(calc::RecommendedSamplePoint(rate), point);
    }
}

struct PickCase {
    Params params;
    std::size_t index;
    int brp, propSeg, phaseSeg1, phaseSeg2;
};

// Expected rows worked out from the rule by hand (indexes from 0, search
// order), on the default bus: 0 m and a loop delay of 150 ns, so the
// propagation segment needs 300 ns.
TEST(RecommendedIndex, PicksTheRowAnEngineerWould) {
    const PickCase cases[] = {
        // All errors 0. 87.5 % = 14/16 at Brp 4 (TQ 500 ns) needs PS2 2 and
        // PS + PS1 13: 5:8, 6:7, 7:6, 8:5, all SJW-limited at 1/320; the longest
        // propagation segment, 8 x 500 ns, allows the longest bus (370 m): the
        // last row of Brp 4.
        {{"125", "16"}, 36, 4, 8, 5, 2},
        {{"250", "16"}, 36, 2, 8, 5, 2},
        {{"500", "16"}, 36, 1, 8, 5, 2},
        // 80 % = 8/10 at Brp 1 (TQ 125 ns): PS2 2, PS + PS1 7, PS >= 3 to cover
        // 300 ns. PS1 1 is phase-limited (1/256 < 1/200); of 3:4, 4:3, 5:2 the
        // longest bus: 5:2:2 (625 ns, 32.5 m).
        {{"800", "16"}, 13, 1, 5, 2, 2},
        // 75 % = 6/8, PS >= 3: 3:2:2 (1/160) before 4:1:2 (phase-limited 1/204).
        // 1:4:2 (125 ns) and 2:3:2 (250 ns) do not cover the round trip.
        {{"1000", "16"}, 5, 1, 3, 2, 2},
        // 75 % both at 12/16 (Brp 1, 1/320) and 6/8 (Brp 2, 1/160): the shorter
        // bit allows the larger tolerance and wins over search order.
        {{"1000", "32"}, 42, 2, 3, 2, 2},
        // 75 % of 10 TQ (TQ 100 ns, PS >= 3) falls between 7/10 and 8/10: the one
        // below, PS2 3; 3:3:3 and 4:2:3 tie at 1/200, 4:2:3 covers 10 m.
        {{"1000", "20"}, 10, 1, 4, 2, 3},
        // SJW 2 at 500 kbps: PS2 >= 3, so 13/16 (81.25 %) at best: 4:8 ... 8:4,
        // all SJW-limited at 1/160; 8:4:3 allows the longest bus.
        {{"500", "16", "2"}, 32, 1, 8, 4, 3},
        // -1%~1% at 666 kbps: 26 rows, all Brp 1 x 12; 80 % of 12 TQ is 9.6:
        // the latest at or below is 9/12 (PS2 3, PS + PS1 8); 7:1:3 is
        // phase-limited; of 3:5, 4:4, 5:3, 6:2 the longest bus, 6:2:3.
        {{"666", "16", "1", false, true}, 21, 1, 6, 2, 3},
        // -1%~1% at 10.5 kbps: Brp x Nbt 760 has the smallest error +0.2506 %
        // (762 has no Brp <= 64 with Nbt 8 ~ 25). Of 38 x 20 and 40 x 19,
        // 17/19 (89.47 %) is nearer 87.5 % but later; 17/20 (85 %) is the
        // latest at or below: 38 x 20, 8:8:3.
        {{"10.5", "16", "1", false, true}, 44, 38, 8, 8, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Describe(c.params));
        const TimingRequest request = Request(c.params);
        const auto results = FindTimings(request);
        const auto index = RecommendedIndex(request, kBus, results);
        ASSERT_TRUE(index.has_value());
        EXPECT_EQ(*index, c.index);
        ASSERT_LT(*index, results.size());
        const TimingResult& r = results[*index];
        EXPECT_EQ(r.Brp, c.brp);
        EXPECT_EQ(r.PropSeg, c.propSeg);
        EXPECT_EQ(r.PhaseSeg1, c.phaseSeg1);
        EXPECT_EQ(r.PhaseSeg2, c.phaseSeg2);
    }
}

TEST(RecommendedIndex, NoneForNoResults) {
    const TimingRequest request = Request({"666", "16"});
    EXPECT_EQ(RecommendedIndex(request, kBus, FindTimings(request)), std::nullopt);
}

// Made-up rows at 125 kbps (87.5 % recommended): errors compare as the error
// column shows them, 0.0001 % apart or not at all.
TEST(RecommendedIndex, ErrorsCompareAtTheShownResolution) {
    const TimingRequest request = Request({"125", "16"});
    const auto row = [](double error, int propSeg, int phaseSeg1, int phaseSeg2) {
        TimingResult r{};
        r.Brp = 1;
        r.PropSeg = propSeg;
        r.PhaseSeg1 = phaseSeg1;
        r.PhaseSeg2 = phaseSeg2;
        r.Nbt = 1 + propSeg + phaseSeg1 + phaseSeg2;
        r.SamplePoint = static_cast<double>(1 + propSeg + phaseSeg1) / r.Nbt;
        r.RateError = error;
        return r;
    };
    struct Case {
        const char* what;
        std::vector<TimingResult> rows;
        std::size_t index;
    };
    const Case cases[] = {
        {"both read 0.1000 %: the sample point decides", {row(0.00100004, 1, 7, 7), row(-0.00099996, 5, 8, 2)}, 1},
        {"0.1000 % beats 0.1001 % whatever the sample point", {row(0.00100049, 1, 7, 7), row(-0.00100051, 5, 8, 2)}, 0},
        {"0.00006 % reads 0.0001 %, above 0.0000 %", {row(0.0000006, 5, 8, 2), row(0.00000049, 1, 7, 7)}, 1},
        {"2.0000 % beats 10.0000 %: by value, not by text", {row(0.10, 5, 8, 2), row(-0.02, 1, 7, 7)}, 1},
        {"equal in every key: the first", {row(0.0, 5, 8, 2), row(0.0, 5, 8, 2)}, 0},
    };
    // Every made-up row covers a 0 m bus once the loop delay is 0.
    const calc::BusRequest bus{.LengthM = 0.0, .LoopDelayNs = 0.0, .NetworkSamplePointPercent = {}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RecommendedIndex(request, bus, c.rows), c.index);
    }
}

struct ReasonCase {
    Params params;
    Language language;
    const char* text;
};

TEST(RecommendationReason, SaysWhyInBothLanguages) {
    const ReasonCase cases[] = {
        // The key that decided comes first, the other clauses after it.
        {{"125", "16"},
         Language::Chinese,
         "推荐：总线最长：传播段 4000 ns 覆盖 0 m 总线 (最长 370 m)，误差 0.0000 %，"
         "采样点 87.50 % 不高于且最接近 500 Kbps 及以下的常用值 87.5 %，振荡器容差 ±0.3125 %"},
        {{"125", "16"},
         Language::English,
         "Recommended: the longest bus: propagation segment 4000 ns covers the 0 m bus (up to 370 m), "
         "error 0.0000 %, sample point 87.50 % nearest at or below the usual 87.5 % up to 500 kbps, "
         "oscillator tolerance ±0.3125 %"},
        {{"800", "16"},
         Language::English,
         "Recommended: the longest bus: propagation segment 625 ns covers the 0 m bus (up to 32.5 m), "
         "error 0.0000 %, sample point 80.00 % nearest at or below the usual 80.0 % above 500 kbps, "
         "oscillator tolerance ±0.5000 %"},
        {{"1000", "16"},
         Language::Chinese,
         "推荐：振荡器容差最大 (±0.6250 %)，误差 0.0000 %，采样点 75.00 % 不高于且最接近 800 Kbps "
         "以上的常用值 75.0 %，传播段 375 ns 覆盖 0 m 总线 (最长 7.5 m)"},
        {{"10.5", "16", "1", false, true},
         Language::English,
         "Recommended: sample point 85.00 % nearest at or below the usual 87.5 % up to 500 kbps, "
         "error +0.2506 %, oscillator tolerance ±0.2500 %, propagation segment 38000 ns covers the "
         "0 m bus (up to 3770 m)"},
        {{"666", "16", "1", false, true},
         Language::English,
         "Recommended: the longest bus: propagation segment 750 ns covers the 0 m bus (up to 45 m), "
         "error +0.1001 %, sample point 75.00 % nearest at or below the usual 80.0 % above 500 kbps, "
         "oscillator tolerance ±0.4167 %"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Describe(c.params));
        const TimingRequest request = Request(c.params);
        const auto results = FindTimings(request);
        const auto pick = calc::Recommend(request, kBus, results);
        ASSERT_TRUE(pick.has_value());
        EXPECT_EQ(calc::RecommendationReason(request, kBus, results[pick->Index], pick->DecidedBy, c.language), c.text);
    }
}

// 1000 kbps on 10 m: every row has the error 0, and one row alone covers the
// bus; that is what the headline says.
TEST(RecommendationReason, TheOnlyFitRowSaysSo) {
    const TimingRequest request = Request({"1000", "16"});
    const auto results = FindTimings(request);
    const calc::BusRequest bus{.LengthM = 10.0, .LoopDelayNs = 150.0, .NetworkSamplePointPercent = {}};
    const auto pick = calc::Recommend(request, bus, results);
    ASSERT_TRUE(pick.has_value());
    EXPECT_EQ(pick->DecidedBy, calc::Decider::OnlyRow);
    const auto lines =
        calc::RecommendationReasonLines(request, bus, results[pick->Index], pick->DecidedBy, Language::English);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Recommended: the only row fit for the bus");
    EXPECT_EQ(lines[1], "error 0.0000 %");
}

// ------------------------------------------------------------ ExplainNoResults

struct EmptyCase {
    Params params;
    Language language;
    const char* text;
};

// Nearest rates and counts worked out from the search's own arithmetic:
// rate = 16 MHz / (2 x Brp x Nbt), band [target x 0.99000001, target x
// 1.00999999].
TEST(ExplainNoResults, SaysWhyTheTableIsEmpty) {
    const EmptyCase cases[] = {
        // 8 MHz / 12 and 8 MHz / 13; with -1%~1% the 26 splits of 12 TQ.
        {{"666", "16"},
         Language::Chinese,
         "没有分频与位时间的组合能精确得到 666 Kbps：最接近的是 666.67 Kbps (+0.1001 %) 和 "
         "615.38 Kbps (-7.5999 %)。勾选 -1%~1% 可得到 26 个结果。"},
        {{"666", "16"},
         Language::English,
         "No prescaler and bit time reach 666 kbps exactly: the nearest rates are 666.67 kbps "
         "(+0.1001 %) and 615.38 kbps (-7.5999 %). Ticking -1%~1% gives 26 results."},
        // 8 MHz / 240 above; 241 is prime, so 8 MHz / 242 (11 x 22) below.
        {{"33.3", "16"},
         Language::English,
         "No prescaler and bit time reach 33.3 kbps exactly: the nearest rates are 33.33 kbps "
         "(+0.1001 %) and 33.06 kbps (-0.7272 %). Ticking -1%~1% gives 254 results."},
        // 8 MHz / 96 is 0.0004 % above; 97 is prime, 98 = 7 x 14 below.
        {{"83.333", "16"},
         Language::Chinese,
         "没有分频与位时间的组合能精确得到 83.333 Kbps：最接近的是 83.3333 Kbps (+0.0004 %) 和 "
         "81.63 Kbps (-2.0404 %)。勾选 -1%~1% 可得到 73 个结果。"},
        // With the band on: 8 MHz / 9 and / 8 both more than 1 % away.
        {{"940", "16", "1", false, true},
         Language::English,
         "No prescaler and bit time come within ±1 % of 940 kbps: the nearest rates are "
         "888.89 kbps (-5.4374 %) and 1000.00 kbps (+6.3830 %)."},
        {{"940", "16", "1", false, true},
         Language::Chinese,
         "没有分频与位时间的组合能使波特率落在 940 Kbps 的 ±1 % 之内：最接近的是 888.89 Kbps "
         "(-5.4374 %) 和 1000.00 Kbps (+6.3830 %)。"},
        // 16.16 MHz / 16 is exactly 1 % above 1000 kbps: outside the band.
        {{"1000", "16.16", "1", false, true},
         Language::English,
         "No prescaler and bit time come within ±1 % of 1000 kbps: the nearest rates are "
         "1010.00 kbps (+1.0000 %, just outside ±1 %) and 897.78 kbps (-10.2222 %)."},
        {{"1000", "16.16"},
         Language::Chinese,
         "没有分频与位时间的组合能精确得到 1000 Kbps：最接近的是 1010.00 Kbps (+1.0000 %，略超出 "
         "±1 %) 和 897.78 Kbps (-10.2222 %)。勾选 -1%~1% 也没有结果。"},
        // Above oscillator / 16; within 1 % of it, so the band helps.
        {{"1005", "16"},
         Language::Chinese,
         "1005 Kbps 高于 16 MHz 晶振可达的最高波特率 1000.00 Kbps (晶振 / 16)。"
         "勾选 -1%~1% 可得到 7 个结果。"},
        {{"1011", "16", "1", false, true},
         Language::English,
         "1011 kbps is above the highest rate 16 MHz gives, 1000.00 kbps (oscillator / 16)."},
        // SJW 4 needs PS2 >= 5 and so at least 11 TQ: 16 MHz / 22.
        {{"1000", "16", "4"},
         Language::Chinese,
         "1000 Kbps 高于 16 MHz 晶振可达的最高波特率 727.27 Kbps (晶振 / 22)：SJW 4 时位时间至少 "
         "11 TQ。勾选 -1%~1% 也没有结果。"},
        {{"1000", "16", "4"},
         Language::English,
         "1000 kbps is above the highest rate 16 MHz gives, 727.27 kbps (oscillator / 22): with "
         "SJW 4 a bit needs at least 11 TQ. Ticking -1%~1% gives none either."},
        // Below oscillator / 3200 = 5 kbps: 4.96 x 1.01 reaches it, 4.9 x 1.01 not.
        {{"4.9", "16"},
         Language::Chinese,
         "4.9 Kbps 低于 16 MHz 晶振可达的最低波特率 5.00 Kbps (晶振 / 3200)。勾选 -1%~1% "
         "也没有结果。"},
        {{"4.96", "16"},
         Language::English,
         "4.96 kbps is below the lowest rate 16 MHz gives, 5.00 kbps (oscillator / 3200). "
         "Ticking -1%~1% gives 1 result."},
        {{"0.001", "8", "1", false, true},
         Language::English,
         "0.001 kbps is below the lowest rate 8 MHz gives, 2.50 kbps (oscillator / 3200)."},
        {{"0.0000001", "16", "1", false, true},
         Language::English,
         "0.0000001 kbps is below the lowest rate 16 MHz gives, 5.00 kbps (oscillator / 3200)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Describe(c.params));
        const TimingRequest request = Request(c.params);
        ASSERT_TRUE(FindTimings(request).empty());
        EXPECT_EQ(ExplainNoResults(request, c.params.rate, c.params.osc, c.language), c.text);
    }
}

// The counts offered for ticking -1%~1% are those the search then finds.
TEST(ExplainNoResults, OfferedCountIsWhatTheSearchFinds) {
    const Params cases[] = {{"666", "16"},  {"33.3", "16"},  {"83.333", "16"},  {"1005", "16"},
                            {"4.96", "16"}, {"123.4", "20"}, {"777", "16", "3"}};
    for (const auto& p : cases) {
        SCOPED_TRACE(Describe(p));
        const TimingRequest request = Request(p);
        ASSERT_TRUE(FindTimings(request).empty());
        Params wide = p;
        wide.tolerance = true;
        const std::size_t count = FindTimings(Request(wide)).size();
        const std::string text = ExplainNoResults(request, p.rate, p.osc, Language::English);
        const std::string offer =
            count == 0 ? "Ticking -1%~1% gives none either."
                       : "Ticking -1%~1% gives " + std::to_string(count) + (count == 1 ? " result." : " results.");
        EXPECT_TRUE(text.ends_with(offer)) << text;
    }
}

struct ZeroCase {
    const char* rate;
    const char* osc;
    Language language;
    const char* text;
};

TEST(ExplainNoResults, NamesTheBoxThatReadsZero) {
    const ZeroCase cases[] = {
        {"abc", "16", Language::Chinese, "波特率值 “abc” 不以数字开头，读作 0 Kbps：请输入目标波特率，例如 125。"},
        {"", "16", Language::English,
         "The bit rate \"\" does not begin with a number and reads as 0 kbps: enter the target "
         "rate, for example 125."},
        {"0", "16", Language::Chinese, "波特率值 “0” 为 0 Kbps：请输入目标波特率，例如 125。"},
        {" -0.0e9", "16", Language::English,
         "The bit rate \" -0.0e9\" is 0 kbps: enter the target rate, for example 125."},
        {".k", "16", Language::English,
         "The bit rate \".k\" does not begin with a number and reads as 0 kbps: enter the target "
         "rate, for example 125."},
        {"125", "MHz16", Language::Chinese,
         "控制器晶振频率 “MHz16” 不以数字开头，读作 0 MHz：请输入晶振频率，例如 16。"},
        {"125", "0.000", Language::English,
         "The oscillator \"0.000\" is 0 MHz: enter the oscillator frequency, for example 16."},
        // A long paste is cut after 24 characters.
        {"速率一二三四五六七八九十一二三四五六七八九十一二三四五", "16", Language::Chinese,
         "波特率值 “速率一二三四五六七八九十一二三四五六七八九十一二…” 不以数字开头，读作 0 "
         "Kbps：请输入目标波特率，例如 125。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rate) + " / " + c.osc);
        const TimingRequest request = Request({c.rate, c.osc});
        ASSERT_TRUE(FindTimings(request).empty());
        EXPECT_EQ(ExplainNoResults(request, c.rate, c.osc, c.language), c.text);
    }
}

TEST(ExplainNoResults, EmptyWhenTheSearchFindsResults) {
    const Params cases[] = {{"125", "16"}, {"666", "16", "1", false, true}, {"10.5", "16", "1", false, true}};
    for (const auto& p : cases) {
        SCOPED_TRACE(Describe(p));
        EXPECT_EQ(ExplainNoResults(Request(p), p.rate, p.osc, calc::Language::Chinese), "");
    }
}

TEST(BeginsWithNumber, AsReadNumberReadsIt) {
    const std::pair<const char*, bool> cases[] = {
        {"0", true},   {"-0", true},    {" + 0", true},  {".5", true},  {"5.", true},
        {"0e5", true}, {"1 25k", true}, {"", false},     {"-", false},  {".", false},
        {"e5", false}, {"-.e1", false}, {"k125", false}, {"０", false}, {"\t\n", false},
    };
    for (const auto& [text, begins] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(calc::BeginsWithNumber(text), begins);
    }
}

// ------------------------------------------------------------- Column texts

TEST(ColumnDescription, EveryColumnInBothLanguages) {
    for (int column = 0; column < 8; ++column) {
        SCOPED_TRACE(column);
        EXPECT_FALSE(calc::ColumnDescription(column, Language::Chinese).empty());
        EXPECT_FALSE(calc::ColumnDescription(column, Language::English).empty());
        EXPECT_NE(calc::ColumnDescription(column, Language::Chinese),
                  calc::ColumnDescription(column, Language::English));
    }
    EXPECT_EQ(calc::ColumnDescription(4, Language::English),
              "Bit time : propagation segment : phase segment 1 : phase segment 2, in TQ; the bit "
              "time is 1 (sync segment) + propagation + phase 1 + phase 2");
    EXPECT_TRUE(calc::ColumnDescription(4, calc::Language::Chinese)
                    .starts_with("位时间 : 传播段 : 相位段1 : 相位段2，单位 TQ"));
    EXPECT_TRUE(calc::ColumnDescription(1, calc::Language::Chinese).starts_with("CNF1 寄存器"));
    EXPECT_EQ(calc::ColumnDescription(-1, calc::Language::Chinese), "");
    EXPECT_EQ(calc::ColumnDescription(8, Language::English), "");
}

TEST(StaleResultsHint, BothLanguages) {
    EXPECT_EQ(calc::StaleResultsHint(calc::Language::Chinese), "参数已更改，按 计算 更新");
    EXPECT_EQ(calc::StaleResultsHint(Language::English), "Parameters changed: press Calculate to update");
}

}  // namespace
