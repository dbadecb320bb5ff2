// The one table calculation every front end shows: refusals in their order
// and wording, the table against the functions it gathers, and a row's
// explanation in its order.

#include "table.h"

#include "bus.h"
#include "explain.h"
#include "export.h"
#include "messages.h"
#include "reading.h"
#include "timing.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace {

using calc::Language;
using calc::RefusalWording;
using calc::TableBoxes;

TableBoxes Boxes(std::string_view rate, std::string_view oscillator = "16", std::string_view sjw = "1") {
    TableBoxes boxes;
    boxes.Rate = rate;
    boxes.Oscillator = oscillator;
    boxes.Sjw = sjw;
    return boxes;
}

// Which boxes a refusal names: 0 the rate box, 1 the timing boxes, 2 the bus boxes.
struct RefusalCase {
    const char* name;
    TableBoxes boxes;
    RefusalWording wording;
    std::size_t refused;
    std::string message;
};

std::vector<RefusalCase> RefusalCases() {
    const auto en = Language::English;
    TableBoxes badSjwAndBus = Boxes("125", "16", "9");
    badSjwAndBus.BusLength = "-1";
    TableBoxes badRateAndSjw = Boxes("abc", "16", "9");
    TableBoxes badBus = Boxes("125");
    badBus.SamplePoint = "40";
    TableBoxes badLoop = Boxes("125");
    badLoop.LoopDelay = "x";
    return {
        {"window refuses an unusable rate first", badRateAndSjw, RefusalWording::Quoting, 0,
         *calc::RateRefusalMessage("abc", en)},
        {"window refuses a rate of 0", Boxes("0"), RefusalWording::Quoting, 0, *calc::RateRefusalMessage("0", en)},
        {"short wording leaves the rate to the timing boxes", badRateAndSjw, RefusalWording::Short, 1,
         std::string(calc::RequestErrorMessage(calc::RequestError::SjwOutOfRange, en))},
        {"timing boxes before the bus boxes", badSjwAndBus, RefusalWording::Quoting, 1,
         std::string(calc::RequestErrorMessage(calc::RequestError::SjwOutOfRange, en))},
        {"rate and oscillator both 0", Boxes("0", "0"), RefusalWording::Short, 1,
         std::string(calc::RequestErrorMessage(calc::RequestError::ZeroRateAndOscillator, en))},
        {"oscillator below 0", Boxes("125", "-1"), RefusalWording::Quoting, 1,
         std::string(calc::RequestErrorMessage(calc::RequestError::OscillatorOutOfRange, en))},
        {"bus refusal, short", badBus, RefusalWording::Short, 2,
         std::string(calc::BusErrorMessage(calc::BusError::SamplePointOutOfRange, en))},
        {"bus refusal quotes the box", badBus, RefusalWording::Quoting, 2,
         calc::BusRefusalMessage(calc::BusError::SamplePointOutOfRange, "", "", "40", en)},
        {"loop delay refusal quotes the box", badLoop, RefusalWording::Quoting, 2,
         calc::BusRefusalMessage(calc::BusError::LoopDelayOutOfRange, "", "x", "", en)},
    };
}

TEST(TableTest, RefusesInOrderAndInTheWordingAskedFor) {
    for (const RefusalCase& c : RefusalCases()) {
        SCOPED_TRACE(c.name);
        const calc::TableCalculation calculation = calc::CalculateTable(c.boxes, c.wording, Language::English);
        ASSERT_FALSE(calculation.Result.has_value());
        EXPECT_EQ(calculation.Result.error().Error.index(), c.refused);
        EXPECT_EQ(calculation.Result.error().Message, c.message);
    }
}

TEST(TableTest, ShortWordingCalculatesARateThatIsNotANumber) {
    const auto calculation = calc::CalculateTable(Boxes("abc"), RefusalWording::Short, Language::English);
    ASSERT_TRUE(calculation.Result.has_value());
    EXPECT_TRUE(calculation.Result->Empty());
    const auto request = *calc::MakeTimingRequest("abc", "16", "1", false, false);
    EXPECT_EQ(calculation.Result->WhyNothingFits(Language::English),
              std::vector<std::string>{calc::ExplainNoResults(request, "abc", "16", Language::English)});
}

struct TableCase {
    const char* rate;
    const char* oscillator;
    const char* sjw;
    bool threeSamples;
    bool tolerance;
    const char* busLength;
    const char* samplePoint;
};

class TableAgainstParts : public testing::TestWithParam<TableCase> {};

// The table gives what each function it gathers gives on its own.
TEST_P(TableAgainstParts, RowsRecommendationAndHintsAreTheFunctionsOwn) {
    const TableCase& c = GetParam();
    TableBoxes boxes = Boxes(c.rate, c.oscillator, c.sjw);
    boxes.ThreeSamples = c.threeSamples;
    boxes.Tolerance = c.tolerance;
    boxes.BusLength = c.busLength;
    boxes.SamplePoint = c.samplePoint;
    for (const Language language : {Language::Chinese, Language::English}) {
        const auto calculation = calc::CalculateTable(boxes, RefusalWording::Short, language);
        ASSERT_TRUE(calculation.Result.has_value());
        const calc::Table& table = *calculation.Result;
        const auto request = *calc::MakeTimingRequest(c.rate, c.oscillator, c.sjw, c.threeSamples, c.tolerance);
        const auto bus = *calc::MakeBusRequest(c.busLength, "", c.samplePoint);
        const auto results = calc::FindTimings(request);
        ASSERT_EQ(table.Size(), results.size());
        const auto recommended = calc::Recommend(request, bus, results);
        ASSERT_EQ(table.Recommended().has_value(), recommended.has_value());
        if (recommended) {
            EXPECT_EQ(table.Recommended()->Index, recommended->Index);
            EXPECT_EQ(table.Recommended()->DecidedBy, recommended->DecidedBy);
            EXPECT_EQ(table.Reason(language), calc::RecommendationReason(request, bus, results[recommended->Index],
                                                                         recommended->DecidedBy, language));
        } else {
            EXPECT_EQ(table.Reason(language), "");
        }
        // Asked for out of order, as a sorted view asks.
        for (std::size_t k = 0; k < results.size(); ++k) {
            const std::size_t i = (k * 7 + 3) % results.size();
            SCOPED_TRACE(i);
            EXPECT_EQ(table.Texts(i), calc::FormatResultRow(static_cast<int>(i + 1), results[i]));
            EXPECT_EQ(table.FitsBus(i), calc::DescribeBus(request, bus, results[i]).FitsBus());
            EXPECT_EQ(table.Mark(i, language),
                      calc::RowMark(request, bus, results[i], recommended && recommended->Index == i, language));
        }
        const std::vector<calc::RowTexts> rows = table.Rows();
        ASSERT_EQ(rows.size(), results.size());
        if (!rows.empty()) {
            EXPECT_EQ(table.Rows(rows.size() - 1), std::vector<calc::RowTexts>{rows.back()});
        }
        std::vector<std::string> why;
        if (results.empty()) {
            why = {calc::ExplainNoResults(request, c.rate, c.oscillator, language)};
        } else if (!recommended) {
            why = calc::ExplainNoRowFitsBusLines(request, bus, results, false, language);
        }
        EXPECT_EQ(table.WhyNothingFits(language), why);
        // The hint: how the boxes were read, then why nothing fits.
        std::vector<std::string> hint = calc::ReadingNotes({.Rate = c.rate,
                                                            .Oscillator = c.oscillator,
                                                            .Sjw = c.sjw,
                                                            .BusLength = c.busLength,
                                                            .LoopDelay = "",
                                                            .SamplePoint = c.samplePoint},
                                                           language);
        EXPECT_EQ(calculation.Notes(), hint);
        hint.insert(hint.end(), why.begin(), why.end());
        EXPECT_EQ(calculation.HintLines(language), hint);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, TableAgainstParts,
    testing::Values(TableCase{"125", "16", "1", false, false, "", ""},         // recommended by sample point
                    TableCase{"10.5", "16", "1", false, true, "40", "80"},     // hundreds of rows, the network's point
                    TableCase{"1000", "16", "4", true, false, "", ""},         // rows unfit for the bus
                    TableCase{"1000", "16", "1", false, false, "100", ""},     // no row fits the bus
                    TableCase{"666", "16", "1", false, false, "", ""},         // nothing found
                    TableCase{"83,333", "8", "1.5", false, true, "", "auto"},  // read in part
                    TableCase{"abc", "16", "2", false, false, "", ""}));       // read as 0: nothing found

// What would help names another oscillator only where the oscillator can change.
TEST(TableTest, WhyNothingFitsBusFollowsAFixedOscillator) {
    for (const bool fixed : {false, true}) {
        SCOPED_TRACE(fixed);
        TableBoxes boxes = Boxes("1000");
        boxes.BusLength = "100";
        boxes.OscillatorFixed = fixed;
        const auto calculation = calc::CalculateTable(boxes, RefusalWording::Short, Language::English);
        const auto request = *calc::MakeTimingRequest("1000", "16", "1", false, false);
        const auto bus = *calc::MakeBusRequest("100", "", "");
        EXPECT_EQ(calculation.Result->WhyNothingFits(Language::English),
                  calc::ExplainNoRowFitsBusLines(request, bus, calc::FindTimings(request), fixed, Language::English));
    }
}

// A refused request still says how the boxes were read.
TEST(TableTest, RefusedTimingBoxesKeepTheirNotes) {
    const auto calculation = calc::CalculateTable(Boxes("125", "16", "9x"), RefusalWording::Quoting, Language::English);
    ASSERT_FALSE(calculation.Result.has_value());
    const auto note = calc::ReadingNote(calc::Box::Sjw, "9x", Language::English);
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(calculation.BoxNotes[static_cast<std::size_t>(calc::Box::Sjw)], note);
    EXPECT_FALSE(calculation.BoxNotes[static_cast<std::size_t>(calc::Box::Rate)].has_value());
    EXPECT_EQ(calculation.HintLines(Language::English), std::vector<std::string>{*note});
}

// The explanation's lines, part by part, in the order every front end shows them.
TEST(TableTest, ExplanationHoldsEveryPartInOrder) {
    using Part = calc::ExplanationPart;
    const std::vector<std::string> hints = {"first hint", "second hint"};
    for (const auto& [rate, sjw] : {std::pair{"125", "4"}, std::pair{"1000", "1"}}) {
        const auto calculation = calc::CalculateTable(Boxes(rate, "16", sjw), RefusalWording::Short, Language::English);
        const calc::Table& table = *calculation.Result;
        const auto& request = table.Request();
        const auto& bus = table.Bus();
        for (std::size_t i = 0; i < table.Size(); ++i) {
            SCOPED_TRACE(testing::Message() << rate << " row " << i + 1);
            for (const bool stale : {false, true}) {
                const calc::TimingResult& result = table.Results()[i];
                std::vector<calc::ExplanationLine> expected;
                for (const auto& line : calc::BusFaultLines(request, bus, result, Language::English)) {
                    expected.push_back({Part::Fault, line});
                }
                for (const auto& line : hints) expected.push_back({Part::Hint, line});
                if (stale) expected.push_back({Part::Stale, calc::StaleResultsHint(Language::English)});
                if (table.RecommendedIndex() == i) {
                    for (const auto& line : calc::RecommendationReasonLines(
                             request, bus, result, table.Recommended()->DecidedBy, Language::English)) {
                        expected.push_back({Part::Reason, line});
                    }
                }
                for (const auto& line : calc::SettingLines(request, result, Language::English)) {
                    expected.push_back({Part::Setting, line});
                }
                expected.push_back({Part::Bus, calc::BusLine(request, bus, result, Language::English)});
                EXPECT_EQ(table.Explanation(i, hints, stale, Language::English), expected);
            }
        }
        // Some rows of 1000 kbps are unfit for the bus: their faults come first.
        if (std::string_view(rate) == "1000") {
            bool unfit = false;
            for (std::size_t i = 0; i < table.Size(); ++i) {
                if (!table.FitsBus(i)) {
                    unfit = true;
                    EXPECT_EQ(table.Explanation(i, {}, false, Language::English).front().Part, Part::Fault);
                }
            }
            EXPECT_TRUE(unfit);
        }
    }
}

// A recommendation beyond the rows is none, as a model given stale parts keeps it.
TEST(TableTest, ARecommendationBeyondTheRowsIsNone) {
    const auto request = *calc::MakeTimingRequest("125", "16", "1", false, false);
    const calc::Table table(request, {}, calc::FindTimings(request),
                            calc::Recommendation{.Index = 44, .DecidedBy = calc::Decider::Error});
    EXPECT_FALSE(table.Recommended().has_value());
    EXPECT_EQ(table.Reason(Language::English), "");
}

}  // namespace
