// quillon-calc --controller: each controller's table, formats and decode,
// and the refusals, as a script meets them (arguments in, texts and exit
// code out), in English.
#include "quillon_calc.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace {

struct CalcRun {
    int code;
    std::string out;
    std::string err;
};

CalcRun Calc(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = cli::RunQuillonCalc(args, out, err, calc::Language::English);
    return {code, out.str(), err.str()};
}

struct Case {
    const char* what;
    std::vector<std::string> args;
    int code;
    std::vector<std::string> outHas;  // each found in standard output
    std::string errHas;               // found in standard error ("" for any)
};

class ControllerCli : public ::testing::TestWithParam<Case> {};

TEST_P(ControllerCli, PrintsAndEndsAsAScriptExpects) {
    const Case& c = GetParam();
    const CalcRun run = Calc(c.args);
    EXPECT_EQ(run.code, c.code) << run.err;
    for (const std::string& text : c.outHas)
        EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
    if (!c.errHas.empty()) {
        EXPECT_NE(run.err.find(c.errHas), std::string::npos) << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ControllerCli,
    ::testing::Values(
        Case{"sja1000_decode_word",
             {"--controller", "sja1000", "--decode", "001C", "--osc", "16"},
             0,
             {"0x001C", "500.00", "87.50%", "BTR1 0x1C: SAM 0, TSEG2 1, TSEG1 12"},
             ""},
        Case{"sja1000_decode_bytes",
             {"--controller", "sja1000", "--decode", "00 1C", "--osc", "16"},
             0,
             {"Sample point 87.50 %"},
             ""},
        Case{
            "sja1000_table_marks",
            {"--controller", "sja1000", "--osc", "16", "--rate", "500"},
            0,
            {"0x001C    1    125          16:13:2    1        87.50%            500.00  0.0000%        ±0.3125%  * recommended",
             "! propagation segment short of the bus"},
            ""},
        Case{"sja1000_c",
             {"--controller", "sja1000", "--osc", "16", "--rate", "500", "--format", "c"},
             0,
             {"#define SJA1000_BTR0 0x00\n#define SJA1000_BTR1 0x1C\n", "#define SJA1000_BTR0BTR1 0x001C\n"},
             ""},
        Case{"sja1000_iplink",
             {"--controller", "sja1000", "--osc", "16", "--rate", "500", "--format", "iplink"},
             0,
             {"kernel clock 8000000 Hz",
              "ip link set dev can0 type can tq 125 prop-seg 3 phase-seg1 10 phase-seg2 2 sjw 1\n"},
             ""},
        Case{"sja1000_three_samples",
             {"--controller", "sja1000", "--osc", "16", "--rate", "125", "--samples", "3", "--format", "iplink"},
             0,
             {" triple-sampling on\n"},
             ""},
        Case{"twai_c",
             {"--controller", "twai", "--osc", "80", "--rate", "500", "--format", "c"},
             0,
             {"80 MHz APB clock", "#define ESP32_TWAI_BUS_TIMING_0_REG 0x04\n",
              "{.brp = 10, .tseg_1 = 13, .tseg_2 = 2, .sjw = 1, .triple_sampling = false}"},
             ""},
        Case{"twai_no_linux",
             {"--controller", "twai", "--osc", "80", "--rate", "500", "--format", "iplink"},
             0,
             {"# Linux has no driver for the ESP32 TWAI: no ip link command.\n"},
             ""},
        Case{"bxcan_bytes",
             {"--controller", "bxcan", "--osc", "36", "--rate", "500", "--format", "bytes"},
             0,
             {"0x00180005\n"},
             ""},
        Case{"bxcan_iplink",
             {"--controller", "bxcan", "--osc", "36", "--rate", "500", "--format", "iplink"},
             0,
             {"tq 167 prop-seg 2 phase-seg1 7 phase-seg2 2 sjw 1\n"},
             ""},
        Case{"bxcan_silent_mode",
             {"--controller", "bxcan", "--decode", "0x803C0003", "--osc", "36"},
             1,
             {"CAN_BTR 0x803C0003: SILM 1"},
             "SILM is 1, not the 0 this program writes"},
        Case{"bxcan_rate_missed",
             {"--controller", "bxcan", "--decode", "003C0003", "--osc", "36", "--rate", "250"},
             1,
             {},
             "not the target 250 kbps"},
        // TSEG1 of 1 TQ: the chip holds it, the kernel's driver takes 2 ~ 256.
        Case{
            "mcp251xfd_kernel_refuses",
            {"--controller", "mcp251xfd", "--decode", "00000600", "--osc", "40", "--format", "iplink"},
            0,
            {"# No exact ip link command for this row: prop-seg + phase-seg1 is 1 TQ, where the kernel takes 2 ~ 256."},
            "nominal"},
        Case{"mcp251xfd_reset_value",
             {"--controller", "mcp251xfd", "--decode", "003E0F0F", "--osc", "40"},
             0,
             {"80:63:16", "80.00%", "500.00"},
             ""},
        Case{"no_three_samples",
             {"--controller", "bxcan", "--osc", "36", "--rate", "500", "--samples", "3"},
             2,
             {},
             "samples once per bit"},
        Case{"sjw_range",
             {"--controller", "sja1000", "--osc", "16", "--rate", "500", "--sjw", "5"},
             2,
             {},
             "SJW must be a whole number of 1 ~ 4"},
        Case{"mcp251xfd_sjw_range",
             {"--controller", "mcp251xfd", "--osc", "40", "--rate", "125", "--sjw", "16"},
             0,
             {"  16  "},
             ""},
        Case{"nothing_found",
             {"--controller", "sja1000", "--osc", "16", "--rate", "333", "--format", "json"},
             1,
             {"[]\n"},
             "No SJA1000 setting gives 333 kbps at a 16 MHz clock; --tolerance allows ±1 %."},
        Case{"bad_values",
             {"--controller", "sja1000", "--decode", "00 1C 01", "--osc", "16"},
             64,
             {},
             "is not a SJA1000 register value"},
        Case{"value_too_wide", {"--controller", "sja1000", "--decode", "100 1C", "--osc", "16"}, 64, {}, ""},
        Case{"unknown_controller", {"--controller", "sja", "--rate", "500"}, 64, {}, ""},
        Case{"not_with_nodes",
             {"--controller", "sja1000", "--rate", "500", "--node", "a=16"},
             64,
             {},
             "cannot go with --node"},
        // 333 kbps at 16 MHz only within ±1 %: 16 MHz / (2 x 2 x 12) = 333.33 kbps.
        Case{"sja1000_tolerance",
             {"--controller", "sja1000", "--osc", "16", "--rate", "333", "--tolerance", "--format", "csv"},
             0,
             {"10,0x0109,2,250,12:10:1,1,91.67%,333.33,0.1001%,±0.3226%\r\n"},
             ""},
        Case{"not_with_decode_file",
             {"--controller", "bxcan", "--decode-file", "-", "--osc", "36"},
             64,
             {},
             "cannot go with --decode-file"},
        Case{"row_beyond",
             {"--controller", "sja1000", "--osc", "16", "--rate", "500", "--row", "15"},
             64,
             {},
             "--row 15 is beyond the 14 results."}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

// The done-when check: every legal BTR0/BTR1 setting as JSON, 0x001C among
// them and recommended, with the generic timing and the registers by name.
TEST(ControllerCliJson, Sja1000FiveHundredAtSixteen) {
    const CalcRun run = Calc({"--controller", "sja1000", "--osc", "16", "--rate", "500", "--format", "json"});
    ASSERT_EQ(run.code, 0);
    const auto rows = nlohmann::json::parse(run.out);
    ASSERT_EQ(rows.size(), 14U);
    int recommended = 0;
    for (const auto& row : rows) {
        for (const char* key : {"brp", "tq_ns", "tseg1", "phase_seg2", "sjw", "sample_point", "actual_rate_bps",
                                "rate_error", "oscillator_tolerance", "registers", "covers_bus", "fit_for_bus"}) {
            EXPECT_TRUE(row.contains(key)) << key;
        }
        if (row["recommended"].get<bool>()) {
            ++recommended;
            EXPECT_EQ(row["registers"], nlohmann::json({{"BTR0", 0}, {"BTR1", 28}}));
            EXPECT_EQ(row["registers_text"], "0x001C");
            EXPECT_EQ(row["sample_point"], 0.875);
            EXPECT_EQ(row["fit_for_bus"], true);
        }
    }
    EXPECT_EQ(recommended, 1);
}

TEST(ControllerCliJson, BxcanWordByName) {
    const CalcRun run = Calc({"--controller", "bxcan", "--decode", "0x003C0003", "--osc", "36", "--format", "json"});
    ASSERT_EQ(run.code, 0) << run.err;
    const auto rows = nlohmann::json::parse(run.out);
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0]["registers"], nlohmann::json({{"CAN_BTR", 3932163}}));
    EXPECT_EQ(rows[0]["actual_rate_bps"], 500000.0);
    EXPECT_EQ(rows[0]["linux_tq_ns"], 111);
    EXPECT_EQ(rows[0]["broken_rules"].size(), 0U);
}

// The MCP2515 stays as it was: --controller mcp2515 changes nothing.
TEST(ControllerCliJson, Mcp2515AsBefore) {
    for (const char* format : {"table", "json", "c", "iplink"}) {
        SCOPED_TRACE(format);
        const CalcRun plain = Calc({"--rate", "125", "--format", format});
        const CalcRun named = Calc({"--controller", "mcp2515", "--rate", "125", "--format", format});
        EXPECT_EQ(plain.code, named.code);
        EXPECT_EQ(plain.out, named.out);
        EXPECT_EQ(plain.err, named.err);
    }
}

}  // namespace

namespace {

// The MCP2515's JSON rows keep every field and carry the registers by name
// as the other controllers' rows do, decoded bytes too.
TEST(ControllerCliJson, Mcp2515RowsCarryTheirRegistersByName) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--rate", "125", "--format", "json"},
          std::vector<std::string>{"--decode", "03 BC 01", "--format", "json"}}) {
        const CalcRun run = Calc(args);
        ASSERT_EQ(run.code, 0) << run.err;
        for (const auto& row : nlohmann::json::parse(run.out)) {
            EXPECT_EQ(row["registers"],
                      nlohmann::json({{"CNF1", row["cnf1"]}, {"CNF2", row["cnf2"]}, {"CNF3", row["cnf3"]}}));
        }
    }
}

}  // namespace
