// Reading register sets from the texts engineers have: driver headers in
// several naming styles, C literals as C reads them, tables of triples, and
// what the names claim.
#include "registertext.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using calc::Language;
using calc::RegisterSet;

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(QUILLON_TEST_HEADERS) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Expected {
    const char* name;
    int cnf1;
    int cnf2;
    int cnf3;
    bool addresses;
    std::optional<double> oscillatorHz;
    std::optional<double> rate;
};

constexpr auto none = std::nullopt;

void ExpectSets(const std::string& text, const std::vector<Expected>& expected) {
    const auto sets = calc::ReadRegisterSets(text);
    ASSERT_TRUE(sets.has_value()) << calc::RegisterTextErrorMessage(sets.error(), text, Language::English);
    ASSERT_EQ(sets->size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const RegisterSet& s = (*sets)[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(s.Name, e.name);
        EXPECT_EQ(s.Bytes.cnf1, e.cnf1);
        EXPECT_EQ(s.Bytes.cnf2, e.cnf2);
        EXPECT_EQ(s.Bytes.cnf3, e.cnf3);
        EXPECT_EQ(s.Addresses, e.addresses);
        EXPECT_EQ(s.ClaimedOscillatorHz, e.oscillatorHz);
        EXPECT_EQ(s.ClaimedRate, e.rate);
    }
}

TEST(ReadRegisterSets, FindsEverySetOfEachNamingStyle) {
    struct Case {
        const char* file;
        std::vector<Expected> sets;
    };
    const Case cases[] = {
        {"mcp_cfg_names.h",
         {
             {"MCP", 0x2A, 0x29, 0x28, true, none, none},
             {"MCP_16MHz_1000kBPS", 0x00, 0xD0, 0x82, false, 16e6, 1000e3},
             {"MCP_16MHz_500kBPS", 0x00, 0xF0, 0x86, false, 16e6, 500e3},
             {"MCP_16MHz_33k3BPS", 0x4E, 0xF1, 0x85, false, 16e6, 33.3 * 1000},
             {"MCP_16MHz_5kBPS", 0x3F, 0xBF, 0x07, false, 16e6, 5e3},
             {"MCP_8MHz_1000kBPS", 0x00, 0x80, 0x80, false, 8e6, 1000e3},
             {"MCP_8MHz_125kBPS", 0x01, 0xB1, 0x85, false, 8e6, 125e3},
             {"MCP_20MHz_50kBPS", 0x18, 0xB6, 0x04, false, 20e6, 50e3},
         }},
        {"cnf_suffix_names.h",
         {
             {"125K", 0x03, 0xF0, 0x86, false, none, 125e3},
             {"250K", 0x41, 0xF1, 0x85, false, none, 250e3},
             {"33K3", 0x4E, 0xF1, 0x85, false, none, 33.3 * 1000},
         }},
        {"can_value_names.h",
         {
             {"REG", 0x2A, 0x29, 0x28, true, none, none},
             {"CAN_VALUE", 0x03, 0xB0, 0x06, false, none, none},
         }},
        {"setting_names.h",
         {
             {"SETTING_16M_1MBPS", 0x00, 0xD0, 0x82, false, 16e6, 1e6},
             {"SETTING_16M_83K3BPS", 0x05, 0xB0, 0x06, false, 16e6, 83.3 * 1000},
             {"SETTING_MHZ_8_500KBPS", 0x00, 0x90, 0x82, false, 8e6, 500e3},
             {"SETTING_16M_1000KBPS", 0xC0, 0xBF, 0x00, false, 16e6, 1000e3},
         }},
        {"timing_table.c",
         {
             {"(long)16E6, (long)500E3", 0x00, 0xF0, 0x86, false, 16e6, 500e3},
             {"(long)16E6, (long)250E3", 0x41, 0xF1, 0x85, false, 16e6, 250e3},
             {"(long)8E6, (long)1000E3", 0x00, 0x80, 0x80, false, 8e6, 1000e3},
             {"20 MHz 500 kbps", 0x00, 0xFA, 0x87, false, 20e6, 500e3},
             {"20 MHz, 50 kbps", 0x18, 0xB6, 0x04, false, 20e6, 50e3},
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ExpectSets(Fixture(c.file), c.sets);
    }
}

TEST(ReadRegisterSets, ReadsLiteralsAsCDoes) {
    struct Case {
        const char* literal;
        int value;
    };
    const Case cases[] = {
        {"010", 8},
        {"0x1F", 31},
        {"0X1f", 31},
        {"0b1010", 10},
        {"0B11", 3},
        {"255", 255},
        {"0", 0},
        {"00", 0},
        {"0x00UL", 0},
        {"7u", 7},
        {"7LU", 7},
        {"7ull", 7},
        {"7LL", 7},
        {"(7)", 7},
        {"((uint8_t)0x07)", 7},
        {"(unsigned char)7", 7},
        {"(uint8_t)(0x7)", 7},
        {"0b1111'0000", 0xF0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.literal);
        const std::string text = std::string("#define X_CNF1 ") + c.literal + "\n#define X_CNF2 0\n#define X_CNF3 0\n";
        const auto bytes = calc::ReadRegisterText(text);
        ASSERT_TRUE(bytes.has_value()) << calc::RegisterTextErrorMessage(bytes.error(), text, Language::English);
        EXPECT_EQ(bytes->cnf1, c.value);
    }
}

TEST(ReadRegisterSets, NamesTheRegisterWordAnywhereInAnyCase) {
    struct Case {
        const char* names[3];
        const char* set;
    };
    const Case cases[] = {
        {{"MCP2515_CNF1", "MCP2515_CNF2", "MCP2515_CNF3"}, "MCP2515"},
        {{"cnf1_500k", "cnf2_500k", "cnf3_500k"}, "500k"},
        {{"CAN_Cnf1_VALUE", "CAN_Cnf2_VALUE", "CAN_Cnf3_VALUE"}, "CAN_VALUE"},
        {{"CNF1", "CNF2", "CNF3"}, ""},
        {{"BUS_CFG1", "BUS_CFG2", "BUS_CFG3"}, "BUS"},
        // A set named after a register (as the planner names node CNF1's):
        // the word that changes from define to define is the register.
        {{"CNF1_MCP2515_CNF1", "CNF1_MCP2515_CNF2", "CNF1_MCP2515_CNF3"}, "CNF1_MCP2515"},
        {{"CFG2_MCP2515_CNF1", "CFG2_MCP2515_CNF2", "CFG2_MCP2515_CNF3"}, "CFG2_MCP2515"},
        {{"CNF1_CFG3_A", "CNF2_CFG3_A", "CNF3_CFG3_A"}, "CFG3_A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        std::string text;
        for (int i = 0; i < 3; ++i) text += std::string("#define ") + c.names[i] + " 0x0" + char('1' + i) + "\n";
        const auto sets = calc::ReadRegisterSets(text);
        ASSERT_TRUE(sets.has_value());
        ASSERT_EQ(sets->size(), 1u);
        EXPECT_EQ(sets->front().Name, c.set);
        EXPECT_EQ(sets->front().Bytes.cnf1, 1);
        EXPECT_EQ(sets->front().Bytes.cnf2, 2);
        EXPECT_EQ(sets->front().Bytes.cnf3, 3);
    }
    // Sets named after each register: the names end in theirs.
    std::string named;
    for (int set = 1; set <= 3; ++set) {
        for (int reg = 1; reg <= 3; ++reg) {
            named += "#define CNF" + std::to_string(set) + "_MCP2515_CNF" + std::to_string(reg) + " 0x" +
                     std::to_string(set) + std::to_string(reg) + "\n";
        }
    }
    const auto three = calc::ReadRegisterSets(named);
    ASSERT_TRUE(three.has_value());
    ASSERT_EQ(three->size(), 3u);
    for (int set = 1; set <= 3; ++set) {
        SCOPED_TRACE(set);
        const calc::RegisterSet& s = (*three)[static_cast<std::size_t>(set - 1)];
        EXPECT_EQ(s.Name, "CNF" + std::to_string(set) + "_MCP2515");
        EXPECT_EQ(s.Bytes.cnf1, 0x10 * set + 1);
        EXPECT_EQ(s.Bytes.cnf2, 0x10 * set + 2);
        EXPECT_EQ(s.Bytes.cnf3, 0x10 * set + 3);
    }
    // A word that only begins with the register's name is another define.
    const auto bits = calc::ReadRegisterSets(
        "#define CNF2_BTLMODE 0x80\n#define CNF3_PHSEG2_MASK 0x07\n#define CNF1X 1\n"
        "#define CNF1 3\n#define CNF2 0xBC\n#define CNF3 1\n");
    ASSERT_TRUE(bits.has_value());
    ASSERT_EQ(bits->size(), 1u);
    EXPECT_EQ(bits->front().Bytes.cnf2, 0xBC);
}

TEST(ReadRegisterSets, BracesInTheOrderTheirCommentsName) {
    ExpectSets("static const uint8_t cfg[] = {\n  0x86, /* cnf3 */\n  0xF0, /* cnf2 */\n  0x00  /* cnf1 */\n};\n",
               {{"cfg", 0x00, 0xF0, 0x86, false, none, none}});
    // Comments that name no order leave CNF1, CNF2, CNF3.
    ExpectSets("// 16MHz 500k\n{ 0x00, // first\n  0xF0,\n  0x86 }\n",
               {{"16MHz 500k", 0x00, 0xF0, 0x86, false, 16e6, 500e3}});
    // Designated initialisers name their registers.
    ExpectSets("const struct can_timing t_16mhz_500k = { .cnf3 = 0x86, .cnf1 = 0x00, .cnf2 = 0xF0 };\n",
               {{"t_16mhz_500k", 0x00, 0xF0, 0x86, false, 16e6, 500e3}});
    // Three other fields are not a set; nor is an enum or a call.
    const auto nothing = calc::ReadRegisterSets(
        "struct seg s = { .prop = 1, .ps1 = 7, .ps2 = 7 };\n"
        "enum { A = 1, B = 2, C = 3 };\nvoid f(void) { g(1, 2, 3); }\n");
    EXPECT_FALSE(nothing.has_value());
    // Bytes alone keep their form: hexadecimal, one set without a name.
    ExpectSets("{03, F0, 86}", {{"", 0x03, 0xF0, 0x86, false, none, none}});
    ExpectSets("0b0301", {{"", 0x0B, 0x03, 0x01, false, none, none}});
    // C's binary among bytes in braces is C.
    ExpectSets("{0b00000011, 0b11110000, 0x86}", {{"", 0x03, 0xF0, 0x86, false, none, none}});
}

TEST(ReadRegisterSets, SetsInConditionalBranchesAndAliases) {
    ExpectSets(
        "#if F_OSC == 16\n#define CNF1 0x00\n#define CNF2 0xF0\n#define CNF3 0x86\n#else\n"
        "#define CNF1 0x01\n#define CNF2 0xF0\n#define CNF3 0x86\n#endif\n",
        {{"", 0x00, 0xF0, 0x86, false, none, none}, {"", 0x01, 0xF0, 0x86, false, none, none}});
    ExpectSets(
        "#define MCP_16MHz_500kBPS_CFG1 0x00\n#define MCP_16MHz_500kBPS_CFG2 0xF0\n"
        "#define MCP_16MHz_500kBPS_CFG3 0x86\n#define CAN_CNF1 MCP_16MHz_500kBPS_CFG1\n"
        "#define CAN_CNF2 MCP_16MHz_500kBPS_CFG2\n#define CAN_CNF3 (MCP_16MHz_500kBPS_CFG3)\n",
        {{"MCP_16MHz_500kBPS", 0x00, 0xF0, 0x86, false, 16e6, 500e3}, {"CAN", 0x00, 0xF0, 0x86, false, none, none}});
}

// A label is shown on terminals and in JSON: broken UTF-8 and control
// characters (a terminal's escape sequences) do not pass into it.
TEST(ReadRegisterSets, LabelsAreTextThatCanBeShown) {
    ExpectSets(
        "{0x00, 0xF0, 0x86} // \x1b[2J16MHz \xff"
        "500k\n",
        {{"[2J16MHz \xEF\xBF\xBD"
          "500k",
          0x00, 0xF0, 0x86, false, 16e6, 500e3}});
}

TEST(ReadRegisterText, TheOneSettingBesideTheAddresses) {
    const std::string text =
        "#define MCP_CNF3 0x28\n#define MCP_CNF2 0x29\n#define MCP_CNF1 0x2A\n"
        "#define MCP_16MHz_500kBPS_CFG1 (0x00)\n#define MCP_16MHz_500kBPS_CFG2 (0xF0)\n"
        "#define MCP_16MHz_500kBPS_CFG3 (0x86)";
    const auto bytes = calc::ReadRegisterText(text);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->cnf1, 0x00);
    EXPECT_EQ(bytes->cnf2, 0xF0);
    EXPECT_EQ(bytes->cnf3, 0x86);
    // The program's own defines are no addresses.
    const auto own =
        calc::ReadRegisterText("#define MCP2515_CNF1 0x03\n#define MCP2515_CNF2 0xBC\n#define MCP2515_CNF3 0x01\n");
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(own->cnf1, 0x03);
}

TEST(ClaimsOf, OscillatorAndRateAsNamesWriteThem) {
    struct Case {
        const char* name;
        std::optional<double> oscillatorHz;
        std::optional<double> rate;
    };
    const Case cases[] = {
        {"MCP_16MHz_500kBPS", 16e6, 500e3},
        {"CAN_16M_500K", 16e6, 500e3},
        {"MHZ_16_1000KBPS", 16e6, 1000e3},
        {"MCP_8MHZ_1MBPS", 8e6, 1e6},
        {"SPEED_33K3BPS", none, 33.3 * 1000},
        {"speed_33k3", none, 33.3 * 1000},
        {"RATE_83K3", none, 83.3 * 1000},
        {"CAN_5kbps", none, 5e3},
        {"14.7456 MHz, 250 kbit/s", 14.7456 * 1e6, 250e3},
        {"CAN_1M", none, 1e6},
        {"CAN_VALUE", none, none},
        {"MCP2515", none, none},
        {"CNF1_MASK", none, none},
        {"500000BPS", none, 500e3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const calc::Claims claims = calc::ClaimsOf(c.name);
        EXPECT_EQ(claims.OscillatorHz, c.oscillatorHz);
        EXPECT_EQ(claims.Rate, c.rate);
    }
}

}  // namespace
