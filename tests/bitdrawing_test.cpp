// The drawing of a bit: what it shows for hand-drawn settings and decoded
// bytes, that its shapes stay in proportion and inside their box at every
// width and in both languages, and the SVG written from it.
#include "bitdrawing.h"
#include "choices.h"
#include "decode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using calc::BitDrawing;
using calc::BusRequest;
using calc::Language;
using calc::Segment;

calc::TimingRequest Request(const char* rate, const char* sjw = "1", bool three = false) {
    return *calc::MakeTimingRequest(rate, "16", sjw, three, false);
}

// The row with a split "NN:P:P1:P2" in a request's results.
calc::TimingResult Row(const calc::TimingRequest& request, const std::string& split) {
    for (const calc::TimingResult& r : calc::FindTimings(request)) {
        if (calc::FormatResultRow(1, r)[4] == split) return r;
    }
    ADD_FAILURE() << "no row " << split;
    return {};
}

struct BandShape {
    int start;
    int length;
    std::size_t faults;
};

std::vector<BandShape> Shapes(const BitDrawing& d) {
    std::vector<BandShape> shapes;
    for (const calc::DrawnBand& b : d.Bands) shapes.push_back({b.StartTq, b.LengthTq, b.Faults.size()});
    return shapes;
}

void ExpectBands(const BitDrawing& d, const std::vector<BandShape>& expected) {
    const auto shapes = Shapes(d);
    ASSERT_EQ(shapes.size(), expected.size());
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE("band " + std::to_string(i));
        EXPECT_EQ(shapes[i].start, expected[i].start);
        EXPECT_EQ(shapes[i].length, expected[i].length);
        EXPECT_EQ(shapes[i].faults, expected[i].faults);
    }
}

// 125 kbps at 16 MHz, 16:5:8:2, drawn by hand: TQ 500 ns; Sync 0+1, Prop
// 1+5, PS1 6+8, PS2 14+2; sampled after 14 TQ; SJW 1 either side; round
// trip 2 x 150 ns = 300 ns = 0.6 TQ within the 2500 ns propagation segment.
TEST(BitDrawing, RecommendedRowAt125Kbps) {
    const auto request = Request("125");
    const BitDrawing d = calc::DescribeBitDrawing(request, BusRequest{}, Row(request, "16:5:8:2"), Language::English);
    EXPECT_EQ(d.Nbt, 16);
    EXPECT_DOUBLE_EQ(d.TimeQuantumNs, 500.0);
    EXPECT_EQ(d.Title, "Bit time 8 µs = 16 TQ, TQ = 500 ns");
    ExpectBands(d, {{0, 1, 0}, {1, 5, 0}, {6, 8, 0}, {14, 2, 0}});
    EXPECT_EQ(d.Bands[1].Legend, "Propagation segment 5 TQ = 2500 ns");
    EXPECT_EQ(d.SamplePointTq, 14);
    EXPECT_EQ(d.SamplesTq, std::vector<double>{14.0});
    EXPECT_EQ(d.SampleLabel, "Sample point 87.5 % (after 14 TQ)");
    EXPECT_EQ(d.SamplesLabel, "");
    EXPECT_EQ(d.SjwLabel, "SJW 1 TQ: a resynchronisation moves the sample point by up to ±500 ns");
    EXPECT_FALSE(d.SjwFault);
    EXPECT_DOUBLE_EQ(d.RoundTripNs, 300.0);
    EXPECT_DOUBLE_EQ(d.RoundTripTq, 0.6);
    EXPECT_TRUE(d.RoundTripCovered);
    EXPECT_EQ(d.RoundTripLabel, "Round trip 2 × (0 m × 5 ns/m + 150 ns) = 300 ns ≤ PropSeg 2500 ns");
    EXPECT_FALSE(d.BitTooShort);
    EXPECT_TRUE(d.OtherFaults.empty());

    const BitDrawing zh = calc::DescribeBitDrawing(request, BusRequest{}, Row(request, "16:5:8:2"), Language::Chinese);
    EXPECT_EQ(zh.Title, "位时间 8 µs = 16 TQ，TQ = 500 ns");
    EXPECT_EQ(zh.Bands[2].Legend, "相位段1 8 TQ = 4000 ns");
    EXPECT_EQ(zh.RoundTripLabel, "往返 2 × (0 m × 5 ns/m + 150 ns) = 300 ns ≤ 传播段 2500 ns");
}

// SAM: the chip samples twice more, half a TQ apart, before the end of
// phase segment 1, the last sample at the sample point.
TEST(BitDrawing, ThreeSamplesEndAtTheSamplePoint) {
    const auto request = Request("125", "1", true);
    const BitDrawing d = calc::DescribeBitDrawing(request, BusRequest{}, Row(request, "16:1:7:7"), Language::English);
    EXPECT_EQ(d.SamplePointTq, 9);
    EXPECT_EQ(d.SamplesTq, (std::vector<double>{8.0, 8.5, 9.0}));
    EXPECT_EQ(d.SamplesLabel, "3 samples at 8, 8.5 and 9 TQ, majority taken");
    const calc::BitPicture p = calc::LayOutBitDrawing(d, 400, false);
    // One mark for each sample on the bar, one in the legend.
    EXPECT_EQ(p.Circles.size(), 4u);
}

// 1000 kbps, 08:1:4:2: TQ 125 ns, so the 300 ns round trip is 2.4 TQ
// against a propagation segment of 1 TQ: 1.4 TQ beyond it, drawn hatched.
TEST(BitDrawing, UncoveredRoundTripIsHatchedBeyondThePropagationSegment) {
    const auto request = Request("1000");
    const BitDrawing d = calc::DescribeBitDrawing(request, BusRequest{}, Row(request, "08:1:4:2"), Language::English);
    EXPECT_FALSE(d.RoundTripCovered);
    EXPECT_DOUBLE_EQ(d.RoundTripTq, 2.4);
    EXPECT_EQ(d.RoundTripLabel, "Round trip 2 × (0 m × 5 ns/m + 150 ns) = 300 ns > PropSeg 125 ns: not covered");

    const calc::BitPicture p = calc::LayOutBitDrawing(d, 216, false);  // 25 units per TQ
    std::vector<calc::DrawRect> trip;
    for (const calc::DrawRect& r : p.Rects) {
        if (r.Role.starts_with("roundtrip")) trip.push_back(r);
    }
    ASSERT_EQ(trip.size(), 2u);
    EXPECT_DOUBLE_EQ(trip[0].X, 8 + 25.0);
    EXPECT_DOUBLE_EQ(trip[0].W, 25.0);
    EXPECT_FALSE(trip[0].Hatched);
    EXPECT_DOUBLE_EQ(trip[1].X, 8 + 50.0);
    EXPECT_NEAR(trip[1].W, 1.4 * 25.0, 1e-9);
    EXPECT_TRUE(trip[1].Hatched);

    // A round trip longer than the bit stops at its end.
    BusRequest far;
    far.LengthM = 1000;
    const calc::BitPicture cut = calc::LayOutBitDrawing(
        calc::DescribeBitDrawing(request, far, Row(request, "08:1:4:2"), Language::English), 216, false);
    for (const calc::DrawRect& r : cut.Rects) {
        if (r.Role.starts_with("roundtrip")) {
            EXPECT_LE(r.X + r.W, 8 + 8 * 25.0 + 1e-9);
        }
    }
}

// A listed row can only break SJW <= PS1 (1000 kbps, SJW 2, 08:3:1:3).
TEST(BitDrawing, SjwBeyondPhaseSegment1MarksIt) {
    const auto request = Request("1000", "2");
    const BitDrawing d = calc::DescribeBitDrawing(request, BusRequest{}, Row(request, "08:3:1:3"), Language::English);
    EXPECT_TRUE(d.SjwFault);
    ExpectBands(d, {{0, 1, 0}, {1, 3, 0}, {4, 1, 1}, {5, 3, 0}});
    EXPECT_EQ(d.Bands[2].Faults[0], "SJW 2 is longer than phase segment 1 (1 TQ): CAN requires SJW ≤ phase segment 1");
}

// Decoded bytes: each broken rule beside the band it concerns.
TEST(BitDrawing, DecodedBytesPlaceEachBrokenRule) {
    const struct {
        calc::mcp2515::Registers bytes;
        std::vector<BandShape> bands;
        bool tooShort;
        std::size_t otherFaults;
    } cases[] = {
        // SJW 4, 1:1:8: PropSeg + PS1 < PS2 on PS2, SJW > PS1 on PS1.
        {{0xC3, 0x80, 0x07}, {{0, 1, 0}, {1, 1, 0}, {2, 1, 1}, {3, 8, 1}}, false, 0},
        // PHSEG2 0 with BTLMODE 1: PS2 of 1 TQ, also not longer than SJW 1.
        {{0x03, 0xBC, 0x00}, {{0, 1, 0}, {1, 5, 0}, {6, 8, 0}, {14, 1, 2}}, false, 0},
        // 1:1:2 is a bit of 5 TQ: the whole bit is outlined.
        {{0x00, 0x80, 0x01}, {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 2, 0}}, true, 1},
        // CNF3 bits 5 ... 3 set: no band, said beneath.
        {{0x03, 0xBC, 0x09}, {{0, 1, 0}, {1, 5, 0}, {6, 8, 0}, {14, 2, 0}}, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(calc::FormatHexByte(c.bytes.cnf1) + " " + calc::FormatHexByte(c.bytes.cnf2) + " " +
                     calc::FormatHexByte(c.bytes.cnf3));
        for (Language language : {Language::English, Language::Chinese}) {
            const calc::DecodedSetting setting = calc::Decode(c.bytes, 16e6, 125000, BusRequest{});
            const BitDrawing d = calc::DescribeBitDrawing(setting, BusRequest{}, language);
            ExpectBands(d, c.bands);
            EXPECT_EQ(d.BitTooShort, c.tooShort);
            EXPECT_EQ(d.OtherFaults.size(), c.otherFaults);
            // Every broken rule is drawn somewhere and said in the lines.
            std::size_t drawn = d.OtherFaults.size();
            for (const calc::DrawnBand& b : d.Bands) drawn += b.Faults.size();
            EXPECT_EQ(drawn, setting.Broken.size());
            const auto lines = d.Lines();
            for (calc::BrokenRule rule : setting.Broken) {
                const std::string text = calc::BrokenRuleText(setting, rule, language);
                EXPECT_NE(std::find(lines.begin(), lines.end(), text), lines.end()) << text;
            }
            // Faulty bands are hatched and outlined in the fault ink; the others not.
            const calc::BitPicture p = calc::LayOutBitDrawing(d, 400, false);
            std::size_t band = 0;
            for (const calc::DrawRect& r : p.Rects) {
                if (!r.Role.starts_with("band")) continue;
                const bool fault = !d.Bands[band++].Faults.empty();
                EXPECT_EQ(r.Hatched, fault);
                EXPECT_EQ(r.Stroke == calc::Ink::Fault, fault);
            }
            const bool outlined = std::any_of(p.Rects.begin(), p.Rects.end(),
                                              [](const auto& r) { return r.Role == "fault" && !r.Filled; });
            EXPECT_EQ(outlined, c.tooShort);
        }
    }
}

// The settings a layout must hold: the shortest and longest bits, a 1-TQ
// sync band beside 8-TQ ones, three samples, faults that wrap.
std::vector<BitDrawing> Drawings(Language language) {
    std::vector<BitDrawing> drawings;
    const auto request = Request("125", "1", true);
    for (const char* split : {"16:5:8:2", "16:1:7:7"}) {
        drawings.push_back(calc::DescribeBitDrawing(request, BusRequest{}, Row(request, split), language));
    }
    const auto fast = Request("1000", "2");
    drawings.push_back(calc::DescribeBitDrawing(fast, BusRequest{}, Row(fast, "08:3:1:3"), language));
    const auto slow = *calc::MakeTimingRequest("40", "20", "1", false, false);
    drawings.push_back(calc::DescribeBitDrawing(slow, BusRequest{}, Row(slow, "25:8:8:8"), language));
    BusRequest far;
    far.LengthM = 12345.5;
    far.LoopDelayNs = 987.25;
    drawings.push_back(
        calc::DescribeBitDrawing(calc::Decode({0xC3, 0x80, 0x3F}, 16e6, std::nullopt, far), far, language));
    // The longest bus the boxes take: its length is a number of over 300
    // digits, cut where it reaches the edge.
    BusRequest longest;
    longest.LengthM = 1e306;
    drawings.push_back(calc::DescribeBitDrawing(fast, longest, Row(fast, "08:3:1:3"), language));
    return drawings;
}

double Left(const calc::DrawText& t) {
    const double w = calc::EstimatedTextWidth(t.Text, t.Size, t.Bold);
    return t.Align == calc::Anchor::Start ? t.X : t.Align == calc::Anchor::Middle ? t.X - w / 2 : t.X - w;
}

TEST(BitDrawing, LayoutKeepsProportionAndFitsItsBox) {
    for (Language language : {Language::English, Language::Chinese}) {
        for (const BitDrawing& d : Drawings(language)) {
            for (double width : {160.0, 343.0, 400.0, 560.0}) {
                for (bool compact : {false, true}) {
                    SCOPED_TRACE(d.Title + " at " + std::to_string(width) + (compact ? " compact" : ""));
                    const calc::BitPicture p = calc::LayOutBitDrawing(d, width, compact);
                    const double unit = (width - 16) / d.Nbt;
                    // One rect per band, in order, end to end, in proportion.
                    std::vector<calc::DrawRect> bands;
                    for (const auto& r : p.Rects) {
                        if (r.Role.starts_with("band")) bands.push_back(r);
                    }
                    ASSERT_EQ(bands.size(), 4u);
                    double x = 8;
                    for (std::size_t i = 0; i < 4; ++i) {
                        EXPECT_NEAR(bands[i].X, x, 1e-9);
                        EXPECT_NEAR(bands[i].W, d.Bands[i].LengthTq * unit, 1e-9);
                        x += bands[i].W;
                    }
                    EXPECT_NEAR(x, width - 8, 1e-9);
                    // Every text inside the box; each band's label inside its band.
                    for (const calc::DrawText& t : p.Texts) {
                        SCOPED_TRACE(t.Text);
                        const double left = Left(t);
                        const double right = left + calc::EstimatedTextWidth(t.Text, t.Size, t.Bold);
                        EXPECT_GE(left, 0.0);
                        EXPECT_LE(right, p.Width);
                        EXPECT_LE(t.Y, p.Height);
                        if (t.Colour == calc::Ink::OnBand) {
                            const auto in = std::find_if(bands.begin(), bands.end(),
                                                         [&](const auto& b) { return t.X > b.X && t.X < b.X + b.W; });
                            ASSERT_NE(in, bands.end());
                            EXPECT_LE(right - left, in->W) << "label wider than its band";
                        }
                    }
                    for (const calc::DrawRect& r : p.Rects) {
                        EXPECT_GE(r.X, 0.0);
                        EXPECT_LE(r.X + r.W, p.Width + 1e-9);
                        EXPECT_LE(r.Y + r.H, p.Height + 1e-9);
                    }
                    // The register check leaves a strip of about 80 units
                    // (a bus of 1e306 m may take more).
                    if (compact && width >= 560 && d.RoundTripNs < 1e12) {
                        EXPECT_LE(p.Height, 80.0);
                    }
                }
            }
        }
    }
}

TEST(BitDrawing, LinesSayEverythingDrawn) {
    const auto request = Request("125", "1", true);
    const BitDrawing d = calc::DescribeBitDrawing(request, BusRequest{}, Row(request, "16:5:8:2"), Language::English);
    const std::vector<std::string> lines = d.Lines();
    const std::vector<std::string> expected = {
        d.Title,       d.Bands[0].Legend, d.Bands[1].Legend, d.Bands[2].Legend, d.Bands[3].Legend,
        d.SampleLabel, d.SamplesLabel,    d.SjwLabel,        d.RoundTripLabel,
    };
    EXPECT_EQ(lines, expected);
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(BitDrawing, SvgHasOneRectPerBandATitleAndEscapedText) {
    const auto request = Request("1000");
    const BitDrawing d = calc::DescribeBitDrawing(request, BusRequest{}, Row(request, "08:1:4:2"), Language::English);
    calc::BitPicture p = calc::LayOutBitDrawing(d, 400, false);
    const std::string svg = calc::BitDrawingSvg(p, "row");
    EXPECT_TRUE(svg.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 400 "));
    EXPECT_EQ(Count(svg, "<rect class=\"band "), 4u);
    // 384 units for 8 TQ: the 1-TQ propagation segment from 8 + 48.
    EXPECT_EQ(Count(svg, "<rect class=\"band prop\" x=\"56\" y="), 1u);
    EXPECT_NE(svg.find("<title id=\"row-title\">Bit time 1 µs = 8 TQ, TQ = 125 ns</title>"), std::string::npos);
    EXPECT_NE(svg.find("fill=\"url(#row-hatch)\""), std::string::npos);  // the uncovered trip
    EXPECT_NE(svg.find("= 300 ns &gt; PropSeg"), std::string::npos);
    EXPECT_EQ(svg.find("= 300 ns > PropSeg"), std::string::npos);
    EXPECT_TRUE(svg.ends_with("</svg>\n"));

    p.Title = "a < b & \"c\"";
    const std::string escaped = calc::BitDrawingSvg(p, "x");
    EXPECT_NE(escaped.find(">a &lt; b &amp; &quot;c&quot;</title>"), std::string::npos);
}

TEST(BitDrawing, TextWidthEstimate) {
    EXPECT_DOUBLE_EQ(calc::EstimatedTextWidth("PS1", 10), 20.8);
    EXPECT_DOUBLE_EQ(calc::EstimatedTextWidth("PS1", 10, true), 22.88);
    EXPECT_DOUBLE_EQ(calc::EstimatedTextWidth("相位1", 10), 26.4);
    EXPECT_DOUBLE_EQ(calc::EstimatedTextWidth("", 10), 0.0);
}

}  // namespace
