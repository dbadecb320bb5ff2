// Register text read once and judged: what a paste holds (settings, the
// registers' addresses, sets not read), when it is refused, and judging
// again when the boxes change without reading again.
#include "registerpaste.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using calc::Language;

constexpr char kAddresses[] = "#define MCP_CNF1 0x2A\n#define MCP_CNF2 0x29\n#define MCP_CNF3 0x28\n";
constexpr char kUnread[] = "#define X_CNF1 (1+)\n#define X_CNF2 0x90\n#define X_CNF3 0x02\n";
constexpr char kOneSet[] =
    "#define MCP_16MHz_500kBPS_CFG1 0x00\n#define MCP_16MHz_500kBPS_CFG2 0xF0\n"
    "#define MCP_16MHz_500kBPS_CFG3 0x86\n";
// One set that claims its oscillator and rate, one that claims neither.
constexpr char kTwoSets[] =
    "#define MCP_20MHz_125kBPS_CFG1 0x03\n#define MCP_20MHz_125kBPS_CFG2 0xFA\n"
    "#define MCP_20MHz_125kBPS_CFG3 0x87\n#define PLAIN_CNF1 0x03\n"
    "#define PLAIN_CNF2 0xBC\n#define PLAIN_CNF3 0x01\n";

struct Case {
    const char* what;
    std::string text;
    std::optional<calc::RegisterTextProblem> refused;  // else what the text holds:
    std::size_t settings = 0;
    std::size_t values = 0;
    bool unread = false;
    std::size_t first = 0;
    bool oneSetting = false;
};

TEST(CheckRegisterText, TellsSettingsFromAddressesAndUnreadSets) {
    const std::vector<Case> cases = {
        {"bytes", "03 BC 01", std::nullopt, 1, 1, false, 0, true},
        {"addresses before a set", std::string(kAddresses) + kOneSet, std::nullopt, 1, 1, false, 1, true},
        {"two sets and the addresses", std::string(kTwoSets) + kAddresses, std::nullopt, 2, 2, false, 0, false},
        {"a set beside one not read", std::string(kUnread) + kOneSet, std::nullopt, 1, 2, true, 1, false},
        {"not bytes", "03 BG 01", calc::RegisterTextProblem::UnexpectedText},
        {"the addresses alone", kAddresses, calc::RegisterTextProblem::OnlyAddresses},
        // No setting to show: never the unread set's zeros.
        {"the addresses beside a set not read", std::string(kAddresses) + kUnread,
         calc::RegisterTextProblem::OnlyAddresses},
        {"only a set not read", kUnread, calc::RegisterTextProblem::BadValue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto read = calc::CheckRegisterText(c.text, {}, calc::BusRequest{}, Language::English);
        if (c.refused) {
            ASSERT_FALSE(read.has_value());
            EXPECT_EQ(read.error().Problem, *c.refused);
            continue;
        }
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->Settings, c.settings);
        EXPECT_EQ(read->Values, c.values);
        EXPECT_EQ(read->AnyUnread, c.unread);
        EXPECT_EQ(read->FirstSetting(), c.first);
        EXPECT_EQ(read->OneSetting(), c.oneSetting);
        ASSERT_EQ(read->Checked.size(), read->Sets.size());
        EXPECT_TRUE(read->Sets[c.first].HoldsSetting());
    }
}

// The user's rate judges a set that claims none (quillon-calc's --rate), or
// only a text of one setting (the page's rate box); a claim wins in a text of several.
TEST(CheckRegisterText, JudgesAgainstTheUsersRateAsAsked) {
    struct RateCase {
        const char* what;
        const char* text;
        bool oneSettingOnly;
        std::vector<std::optional<double>> judged;  // per set
    };
    const std::vector<RateCase> cases = {
        {"several, user's rate for the unclaimed", kTwoSets, false, {125e3, 250e3}},
        {"several, claims only", kTwoSets, true, {125e3, std::nullopt}},
        {"one setting, the user's rate wins", kOneSet, false, {250e3}},
        {"one setting, the user's rate wins on the page too", kOneSet, true, {250e3}},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.what);
        const calc::RegisterTextOptions options{
            .Check = {.OscillatorHz = 16e6, .OscillatorGiven = true, .TargetRate = 250e3, .Tolerance = false},
            .RateForOneSettingOnly = c.oneSettingOnly};
        const auto read = calc::CheckRegisterText(c.text, options, calc::BusRequest{}, Language::English);
        ASSERT_TRUE(read.has_value());
        ASSERT_EQ(read->Checked.size(), c.judged.size());
        for (std::size_t i = 0; i < c.judged.size(); ++i) EXPECT_EQ(read->Checked[i].JudgedRate, c.judged[i]) << i;
    }
}

TEST(JudgeRegisterText, JudgesAgainOnlyWhatChanged) {
    calc::RegisterTextOptions options{.Check = {.OscillatorHz = 16e6, .OscillatorGiven = true}};
    auto read = calc::CheckRegisterText(kTwoSets, options, calc::BusRequest{}, Language::English);
    ASSERT_TRUE(read.has_value());
    EXPECT_FALSE(calc::JudgeRegisterText(*read, options, calc::BusRequest{}, Language::English));

    // Another oscillator: the set that claims none follows it, the other keeps its claim.
    options.Check.OscillatorHz = 8e6;
    EXPECT_TRUE(calc::JudgeRegisterText(*read, options, calc::BusRequest{}, Language::English));
    EXPECT_EQ(read->Checked[0].OscillatorHz, 20e6);
    EXPECT_EQ(read->Checked[1].OscillatorHz, 8e6);
    EXPECT_EQ(read->Checked[1].Decoded.Result.ActualRate, 62500);

    // A bus the set does not cover.
    const calc::BusRequest longBus{.LengthM = 1000, .LoopDelayNs = 150, .NetworkSamplePointPercent = std::nullopt};
    EXPECT_TRUE(calc::JudgeRegisterText(*read, options, longBus, Language::English));
    EXPECT_TRUE(read->Checked[1].BusMissed);
    EXPECT_FALSE(calc::JudgeRegisterText(*read, options, longBus, Language::English));
}

}  // namespace
