// Register bytes back to their timing: reading the texts engineers have them
// in, decoding them, the rules they break, and the round trip from every row
// the search lists.
#include "choices.h"
#include "decode.h"
#include "export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using calc::BrokenRule;
using calc::Language;
using calc::RegisterTextProblem;

// Every row of every list entry decodes back to exactly that row.
TEST(Decode, EveryListedRowComesBack) {
    std::size_t rows = 0;
    for (std::string_view rate : calc::RateChoices) {
        for (std::string_view osc : calc::OscillatorChoices) {
            for (std::string_view sjw : calc::SjwChoices) {
                for (bool three : {false, true}) {
                    for (bool tolerance : {false, true}) {
                        const auto request = calc::MakeTimingRequest(rate, osc, sjw, three, tolerance);
                        ASSERT_TRUE(request.has_value());
                        for (const calc::TimingResult& r : calc::FindTimings(*request)) {
                            SCOPED_TRACE(std::string(rate) + " kbps " + std::string(osc) + " MHz SJW " +
                                         std::string(sjw) + " row " + calc::FormatResultRow(1, r)[4]);
                            const calc::DecodedSetting d = calc::Decode({r.Cnf1, r.Cnf2, r.Cnf3}, request->OscillatorHz,
                                                                        request->TargetRate, calc::BusRequest{});
                            const calc::TimingResult& b = d.Result;
                            ASSERT_EQ(
                                std::tie(b.Brp, b.PropSeg, b.PhaseSeg1, b.PhaseSeg2, b.Nbt, b.Cnf1, b.Cnf2, b.Cnf3),
                                std::tie(r.Brp, r.PropSeg, r.PhaseSeg1, r.PhaseSeg2, r.Nbt, r.Cnf1, r.Cnf2, r.Cnf3));
                            // Bit for bit: the same doubles.
                            ASSERT_EQ(std::bit_cast<std::uint64_t>(b.ActualRate),
                                      std::bit_cast<std::uint64_t>(r.ActualRate));
                            ASSERT_EQ(std::bit_cast<std::uint64_t>(b.SamplePoint),
                                      std::bit_cast<std::uint64_t>(r.SamplePoint));
                            ASSERT_EQ(std::bit_cast<std::uint64_t>(b.RateError),
                                      std::bit_cast<std::uint64_t>(r.RateError));
                            ASSERT_EQ(d.Request.Sjw, request->Sjw);
                            ASSERT_EQ(d.Request.ThreeSamples, request->ThreeSamples);
                            ASSERT_EQ(calc::FormatResultRow(7, b), calc::FormatResultRow(7, r));
                            // The search lists only rows within the segment rules;
                            // SJW > PS1 is the one rule it does not apply.
                            for (BrokenRule rule : d.Broken) ASSERT_EQ(rule, BrokenRule::SjwAbovePhase1);
                            ++rows;
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(rows, 5000u);
}

// Hand-decoded bytes at 16 MHz (TQ = 125 ns x Brp).
TEST(Decode, FieldsRulesAndInformation) {
    struct Case {
        const char* what;
        calc::mcp2515::Registers bytes;
        const char* split;  // NBT:PS:PS1:PS2 as the table shows it
        int sjw;
        std::vector<BrokenRule> broken;
        const char* firstLine;  // in English
    };
    const Case cases[] = {
        // CNF1 03: SJW 1, Brp 4; CNF2 BC: BTLMODE 1, PHSEG1 7, PRSEG 4; CNF3 01.
        {"valid 125 kbps", {0x03, 0xBC, 0x01}, "16:5:8:2", 1, {}, "Rate 125.00 kbps"},
        // CNF2 3C: BTLMODE 0, so phase segment 2 = max(8, 2) = 8 TQ whatever PHSEG2.
        {"BTLMODE 0", {0x03, 0x3C, 0x05}, "22:5:8:8", 1, {}, "Rate 90.91 kbps"},
        // BTLMODE 0 with PHSEG1 0: PS2 is the 2 TQ information processing time.
        {"BTLMODE 0, short phase 1", {0x00, 0x05, 0x00}, "10:6:1:2", 1, {}, "Rate 800.00 kbps"},
        // CNF1 43: SJW 2; CNF2 B0: PHSEG1 6 (7), PRSEG 0 (1); CNF3 06: PS2 7. Fine.
        // CNF1 C3: SJW 4 with CNF2 80: PS1 1, PS 1, and CNF3 07: PS2 8: 11 TQ,
        // PropSeg + PS1 = 2 < 8, SJW 4 > PS1 1.
        {"SJW above PS1 and PS2 beyond the first part",
         {0xC3, 0x80, 0x07},
         "11:1:1:8",
         4,
         {BrokenRule::Phase2BeyondFirstPart, BrokenRule::SjwAbovePhase1},
         "Propagation + phase segment 1 (2 TQ) is shorter than phase segment 2 (8 TQ): the chip "
         "needs PropSeg + PS1 ≥ PS2"},
        // CNF1 83: SJW 3; CNF3 02: PS2 3 = SJW.
        {"PS2 not longer than SJW",
         {0x83, 0xBC, 0x02},
         "17:5:8:3",
         3,
         {BrokenRule::Phase2NotLongerThanSjw},
         "Phase segment 2 (3 TQ) is not longer than SJW 3: a resynchronisation could shorten it "
         "to nothing"},
        // CNF2 88: PS1 2, PS 1; CNF3 01: PS2 2: 6 TQ.
        {"bit time below 8 TQ",
         {0x00, 0x88, 0x01},
         "06:1:2:2",
         1,
         {BrokenRule::BitTimeTooShort},
         "The bit time of 6 TQ is shorter than 8 TQ: the chip needs 8 ~ 25 TQ"},
        // CNF3 00 with BTLMODE 1: phase segment 2 of 1 TQ, which is not longer
        // than SJW 1 either.
        {"PHSEG2 0",
         {0x03, 0xBC, 0x00},
         "15:5:8:1",
         1,
         {BrokenRule::Phase2TooShort, BrokenRule::Phase2NotLongerThanSjw},
         "PHSEG2 is 0: phase segment 2 of 1 TQ, where the chip needs 2 ~ 8 TQ"},
        // CNF3 29: bits 5-3 = 101, PS2 2.
        {"unimplemented bits",
         {0x03, 0xBC, 0x29},
         "16:5:8:2",
         1,
         {BrokenRule::UnimplementedBitsSet},
         "CNF3 bits 5–3 are not implemented and must be 0; here they are 101"},
        // CNF3 C1: SOF and WAKFIL on, PS2 2: information, nothing broken.
        {"SOF and WAKFIL", {0x03, 0xBC, 0xC1}, "16:5:8:2", 1, {}, "Rate 125.00 kbps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const calc::DecodedSetting d = calc::Decode(c.bytes, 16e6, std::nullopt, calc::BusRequest{});
        EXPECT_EQ(calc::FormatResultRow(1, d.Result)[4], c.split);
        EXPECT_EQ(d.Request.Sjw, c.sjw);
        EXPECT_EQ(d.Broken, c.broken);
        const auto lines = calc::DecodedLines(d, calc::BusRequest{}, Language::English);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), c.firstLine);
        const auto has = [&](std::string_view text) {
            return std::any_of(lines.begin(), lines.end(),
                               [&](const std::string& line) { return line.starts_with(text); });
        };
        EXPECT_EQ(has("BTLMODE 0: phase segment 2 is the larger"), !(c.bytes.cnf2 & 0x80));
        EXPECT_EQ(has("SOF 1: the CLKOUT pin"), (c.bytes.cnf3 & 0x80) != 0);
        EXPECT_EQ(has("WAKFIL 1: the wake-up filter is on"), (c.bytes.cnf3 & 0x40) != 0);
        EXPECT_TRUE(has("TQ = "));
        EXPECT_TRUE(has("Propagation segment "));
        EXPECT_FALSE(calc::DecodedLines(d, calc::BusRequest{}, Language::Chinese).empty());
    }
}

TEST(Decode, TargetRateGivesTheError) {
    // 03 BC 01 at 16.16 MHz against 125 kbps: 126.25 kbps, +1 %.
    const calc::DecodedSetting d = calc::Decode({0x03, 0xBC, 0x01}, 16.16e6, 125000.0, {});
    EXPECT_TRUE(d.HasTarget);
    EXPECT_EQ(calc::FormatResultRow(1, d.Result)[7], "1.0000%");
    EXPECT_EQ(calc::DecodedLines(d, {}, Language::English).front(),
              "Rate 126.25 kbps, error +1.0000 % (target 125 kbps)");
}

// The target must be at least 1 bit/s, so the error against it stays finite;
// the smallest doubles and what rounds to them are refused, not read as 0.
TEST(ReadDecodeAt, RefusesATargetBelowOneBitPerSecond) {
    struct Case {
        const char* oscillator;
        const char* rate;
        std::optional<calc::RequestError> error;  // none: read
    };
    const Case cases[] = {
        {"16", "", std::nullopt},
        {"16", "0.001", std::nullopt},  // exactly 1 bit/s
        {"16", "125", std::nullopt},
        {"16", "0.000999", calc::RequestError::RateBelowLowest},
        {"16", "0.0001", calc::RequestError::RateBelowLowest},
        {"16", "1e-320", calc::RequestError::RateBelowLowest},
        {"16", "4.9e-324", calc::RequestError::RateBelowLowest},
        {"16", "0", calc::RequestError::RateOutOfRange},
        {"16", "-125", calc::RequestError::RateOutOfRange},
        {"16", "1e400", calc::RequestError::RateOutOfRange},
        {"0", "125", calc::RequestError::OscillatorOutOfRange},
        {"1e-320", "125", calc::RequestError::OscillatorOutOfRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.oscillator) + " MHz, " + c.rate + " kbps");
        const auto at = calc::ReadDecodeAt(c.oscillator, c.rate);
        if (c.error) {
            ASSERT_FALSE(at.has_value());
            EXPECT_EQ(at.error(), *c.error);
        } else {
            ASSERT_TRUE(at.has_value());
            EXPECT_GE(at->TargetRate.value_or(1.0), 1.0);
        }
    }
    // At the bound the error is a number, not "inf%".
    const auto at = calc::ReadDecodeAt("16", "0.001");
    ASSERT_TRUE(at.has_value());
    const calc::DecodedSetting d = calc::Decode({0x03, 0xBC, 0x01}, at->OscillatorHz, at->TargetRate, {});
    EXPECT_EQ(calc::FormatResultRow(1, d.Result)[7], "12499900.0000%");
}

TEST(ReadRegisterText, ReadsWhatQuillonAndFirmwareWrite) {
    struct Case {
        const char* what;
        const char* text;
    };
    const Case cases[] = {
        {"blanks", "03 BC 01"},
        {"copied bytes", "0x03, 0xBC, 0x01"},
        {"one word", "03BC01"},
        {"lower case, braces, trailing comma", " {0x03,0xbc,0x1,}\n"},
        {"line breaks", "03\nbc\r\n01"},
        {"Quillon's C",
         "/* MCP2515: 125 kbps, 16 MHz oscillator, SJW 1, 1 sample; 16:5:8:2, sample "
         "point 87.50%, 125.00 kbps, error 0.0000% */\n#define MCP2515_CNF1 0x03\n"
         "#define MCP2515_CNF2 0xBC\n#define MCP2515_CNF3 0x01\n"},
        {"any order, decimal, comments, other defines",
         "#ifndef CAN_CFG_H\n#define CAN_CFG_H\n#define CAN_CNF3 1 // PS2 2 TQ\n"
         "#define CAN_CNF1   (3U)  /* BRP 4 */\n#define CAN_BAUD 125000\n"
         "  #define CAN_CNF2 188\n#endif\n"},
        {"a comment over lines",
         "/* bit timing\n   for 125 kbps */\n#define CNF1 0x03\n"
         "#define CNF2 0xBC\n#define CNF3 0x01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto bytes = calc::ReadRegisterText(c.text);
        ASSERT_TRUE(bytes.has_value()) << calc::RegisterTextErrorMessage(bytes.error(), c.text, Language::English);
        EXPECT_EQ(bytes->cnf1, 0x03);
        EXPECT_EQ(bytes->cnf2, 0xBC);
        EXPECT_EQ(bytes->cnf3, 0x01);
    }
}

TEST(ReadRegisterText, RefusesWhatItCannotReadAndSaysWhere) {
    struct Case {
        const char* what;
        const char* text;
        RegisterTextProblem problem;
        const char* english;
    };
    const Case cases[] = {
        {"empty", "  \n", RegisterTextProblem::Empty,
         "Enter the three register bytes, for example 03 BC 01, 0x03, 0xBC, 0x01, or defines "
         "such as #define MCP2515_CNF1 0x03."},
        {"not hexadecimal", "03 BG 01", RegisterTextProblem::UnexpectedText,
         "Reading stopped at character 5 (\"G\"): expected a byte in hexadecimal (03 or 0xBC), "
         "separated by blanks or commas."},
        {"two bytes", "03 BC", RegisterTextProblem::WrongCount, "Found 2 bytes; expected three: CNF1, CNF2, CNF3."},
        {"four bytes", "03 BC 01 00", RegisterTextProblem::WrongCount,
         "Found 4 bytes; expected three: CNF1, CNF2, CNF3."},
        {"more than a byte", "03 1BC 01", RegisterTextProblem::ByteTooLarge,
         "Reading stopped at character 4: 1BC is more than one byte (at most 0xFF)."},
        {"two commas", "03,,BC,01", RegisterTextProblem::UnexpectedText,
         "Reading stopped at character 4 (\",\"): expected a byte in hexadecimal (03 or 0xBC), "
         "separated by blanks or commas."},
        {"a word after the six digits", "03BC01 ff", RegisterTextProblem::UnexpectedText,
         "Reading stopped at character 8 (\"f\"): expected a byte in hexadecimal (03 or 0xBC), "
         "separated by blanks or commas."},
        {"decimal is not guessed", "3, 188, 1", RegisterTextProblem::ByteTooLarge,
         "Reading stopped at character 4: 188 is more than one byte (at most 0xFF)."},
        {"a define missing", "#define MCP2515_CNF1 0x03\n#define MCP2515_CNF2 0xBC\n",
         RegisterTextProblem::MissingRegister,
         "CNF3 of MCP2515 is not defined: a set is three #define lines whose names hold CNF1, "
         "CNF2 and CNF3 (or CFG1 ~ CFG3) and are otherwise the same."},
        {"a value beyond a byte", "#define CNF1 0x103\n#define CNF2 0xBC\n#define CNF3 1",
         RegisterTextProblem::BadValue, "Line 1: CNF1 is not a byte 0 ~ 255: its value is more than 255."},
        {"an expression beyond the operators read", "#define CNF1 (1 ? 1 : 2)\n#define CNF2 0xBC\n#define CNF3 1",
         RegisterTextProblem::BadValue,
         "Line 1: CNF1 is not a byte 0 ~ 255: its value is an expression of more than numbers, names "
         "and the operators | ^ & << >> + - * / % ~."},
        {"an octal digit beyond 7", "#define CNF1 09\n#define CNF2 0xBC\n#define CNF3 1", RegisterTextProblem::BadValue,
         "Line 1: CNF1 is not a byte 0 ~ 255: its value is not an integer as C writes one (a digit "
         "beyond its base, or an unknown suffix)."},
        {"a floating-point value", "#define CNF1 3.0\n#define CNF2 0xBC\n#define CNF3 1", RegisterTextProblem::BadValue,
         "Line 1: CNF1 is not a byte 0 ~ 255: its value is not an integer."},
        {"no value", "#define X_CNF1\n#define X_CNF2 0xBC\n#define X_CNF3 1", RegisterTextProblem::BadValue,
         "Line 1: X_CNF1 is not a byte 0 ~ 255: it has no value."},
        {"a name the text does not define", "#define CNF1 BRP_4\n#define CNF2 0xBC\n#define CNF3 1",
         RegisterTextProblem::BadValue,
         "Line 1: CNF1 is not a byte 0 ~ 255: its value names a define the text does not hold."},
        {"text among defines leaves a set incomplete", "#define CNF1 3\nCNF2 == 0xBC;\n#define CNF3 1",
         RegisterTextProblem::MissingRegister,
         "CNF2 is not defined: expected #define lines whose names hold CNF1, CNF2 and CNF3 (or CFG1 "
         "~ CFG3)."},
        {"several sets where one is wanted",
         "#define CNF1_500K 0\n#define CNF2_500K 0xF0\n#define CNF3_500K 0x86\n"
         "#define CNF1_250K 1\n#define CNF2_250K 0xF0\n#define CNF3_250K 0x86\n",
         RegisterTextProblem::ManySets, "The text holds 2 sets of register values; only one can be checked here."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto bytes = calc::ReadRegisterText(c.text);
        ASSERT_FALSE(bytes.has_value());
        EXPECT_EQ(bytes.error().Problem, c.problem);
        EXPECT_EQ(calc::RegisterTextErrorMessage(bytes.error(), c.text, Language::English), c.english);
        EXPECT_FALSE(calc::RegisterTextErrorMessage(bytes.error(), c.text, Language::Chinese).empty());
    }
}

}  // namespace

namespace {

// The warnings DecodedLines begins with: the broken rules, then the bus.
TEST(DecodedWarningCount, CountsTheRulesAndTheBus) {
    struct Case {
        calc::mcp2515::Registers bytes;
        const char* length;  // m
        std::size_t warnings;
    };
    const Case cases[] = {
        {{0x03, 0xBC, 0x01}, "0", 0},
        {{0xC3, 0x80, 0x07}, "0", 2},   // PropSeg + PS1 < PS2, SJW > PS1; 1000 ns covers 0 m
        {{0x00, 0x91, 0x01}, "20", 1},  // 1000 kbps, PropSeg 250 ns: not even 0 m
        {{0x00, 0x91, 0x01}, "0", 1},
        {{0x00, 0x9A, 0x01}, "20", 1},  // PropSeg 375 ns covers 7.5 m, not 20 m
        {{0x00, 0x9A, 0x01}, "5", 0},
        {{0xC0, 0x80, 0xF8}, "0", 6},  // five rules and the bus
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bytes.cnf1) + " " + std::to_string(c.bytes.cnf2) + " at " + c.length);
        const calc::BusRequest bus = *calc::MakeBusRequest(c.length, "", "");
        const calc::DecodedSetting d = calc::Decode(c.bytes, 16e6, std::nullopt, bus);
        EXPECT_EQ(calc::DecodedWarningCount(d), c.warnings);
        const std::vector<std::string> lines = calc::DecodedLines(d, bus, Language::English);
        ASSERT_GT(lines.size(), c.warnings);
        // What follows the warnings is the rate, information.
        EXPECT_TRUE(lines[c.warnings].starts_with("Rate")) << lines[c.warnings];
    }
}

// Show in table: the rate as the table shows it, the tolerance when the
// row needs it, and the row's index in the search.
TEST(TableEntryFor, TypesTheRateAsTheTableShowsIt) {
    struct Case {
        calc::mcp2515::Registers bytes;
        const char* oscillator;
        bool toleranceOn;
        const char* rate;
        bool tolerance;
        bool added;
    };
    const Case cases[] = {
        {{0x03, 0xBC, 0x01}, "16", false, "125", false, false},
        {{0x43, 0xF0, 0x06}, "8", false, "62.5", false, false},
        {{0xC3, 0x87, 0x05}, "20", false, "156.25", false, false},
        // 16 MHz / (22 x 8) = 90.909090... kbps
        {{0x03, 0x3C, 0x05}, "16", false, "90.91", true, true},
        {{0x03, 0x3C, 0x05}, "16", true, "90.91", true, false},
        // Brp 31, 8 TQ: 32.258064... kbps
        {{0x1E, 0x90, 0x02}, "16", false, "32.26", true, true},
        // Brp 64, 25 TQ at 0.1 MHz: 0.03125 kbps, too small for two decimals.
        {{0x3F, 0xBF, 0x07}, "0.1", false, "0.03125", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.oscillator) + " MHz, " + c.rate);
        const auto oscillator = calc::ReadDecodeAt(c.oscillator, {});
        ASSERT_TRUE(oscillator.has_value());
        const calc::DecodedSetting d = calc::Decode(c.bytes, oscillator->OscillatorHz, std::nullopt, {});
        const auto entry = calc::TableEntryFor(d, c.oscillator, c.toleranceOn);
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->RateText, c.rate);
        EXPECT_EQ(entry->Tolerance, c.tolerance);
        EXPECT_EQ(entry->ToleranceAdded, c.added);
        EXPECT_EQ(entry->SjwText, std::to_string(d.Request.Sjw));
        const auto request = calc::MakeTimingRequest(entry->RateText, c.oscillator, entry->SjwText, entry->ThreeSamples,
                                                     entry->Tolerance);
        const std::vector<calc::TimingResult> results = calc::FindTimings(*request);
        ASSERT_LT(entry->Row, results.size());
        EXPECT_TRUE(calc::SameTiming(results[entry->Row], d.Result));
        const calc::TimingResult& listed = results[entry->Row];
        EXPECT_EQ(entry->RowBytes.cnf1, listed.Cnf1);
        EXPECT_EQ(entry->RowBytes.cnf2, listed.Cnf2);
        EXPECT_EQ(entry->RowBytes.cnf3, listed.Cnf3);
    }
    // Bytes no row of the table keeps.
    const calc::DecodedSetting broken = calc::Decode({0x00, 0x88, 0x01}, 16e6, std::nullopt, {});
    EXPECT_EQ(calc::TableEntryFor(broken, "16", false).error(), calc::TableEntryProblem::BreaksSearchRule);
}

// What Show in table reports, the same sentence in the window and on the
// page: the tolerance only when it was ticked for the row, and the row's
// other bytes with every reason that applies, in the reasons' order.
TEST(ShownInTableText, SaysWhatWasTypedAndWhyTheBytesDiffer) {
    const struct {
        calc::mcp2515::Registers bytes;
        calc::Language language;
        const char* text;
    } cases[] = {
        {{0x03, 0xBC, 0x01},
         calc::Language::English,
         "Calculated for 125 kbps, SJW 1, samples 1; row 20 of the table is selected."},
        // BTLMODE 0: phase segment 2 follows phase segment 1; the row sets
        // BTLMODE and writes it in CNF3.
        {{0x03, 0x3C, 0x05},
         calc::Language::English,
         "Calculated for 90.91 kbps, SJW 1, samples 1; row 1 of the table is selected. The achieved "
         "rate is 90.909091 kbps: -1%~1% ticked. Its bytes are 03 BC 07, not 03 3C 05: the same "
         "timing; the table's rows use BTLMODE 1 (PS2 in CNF3)."},
        {{0x03, 0x3C, 0x45},
         calc::Language::Chinese,
         "已按 90.91 Kbps、SJW 1、采样 1 次计算，并在表中选中第 1 行。实际波特率为 90.909091 Kbps，"
         "故勾选了 -1%~1%。该行字节为 03 BC 07 (输入的是 03 3C 45)，时序相同：表中各行用 BTLMODE 1，"
         "由 CNF3 给出相位段 2；表中各行不设 SOF 和 WAKFIL。"},
        {{0x03, 0xBC, 0x81},
         calc::Language::English,
         "Calculated for 125 kbps, SJW 1, samples 1; row 20 of the table is selected. Its bytes are "
         "03 BC 01, not 03 BC 81: the same timing; SOF and WAKFIL off."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const calc::DecodedSetting d = calc::Decode(c.bytes, 16e6, std::nullopt, {});
        const auto entry = calc::TableEntryFor(d, "16", false);
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(calc::ShownInTableText(d, *entry, entry->Row + 1, c.language), c.text);
    }
    // Nothing listed: the window and the page each say what stayed as it was.
    EXPECT_EQ(calc::TableEntryProblemText(calc::TableEntryProblem::BreaksSearchRule, calc::Msg::UnchangedMainWindow,
                                          calc::Language::English),
              "No row of the table shows these bytes: they break a rule every row keeps (above). "
              "The main window is unchanged.");
    EXPECT_EQ(calc::TableEntryProblemText(calc::TableEntryProblem::NotListed, calc::Msg::UnchangedTable,
                                          calc::Language::Chinese),
              "波特率框中输入的任何值都不会在表中列出这一行。表格未改变。");
}

}  // namespace
