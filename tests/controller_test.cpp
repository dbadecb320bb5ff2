// The controller's description and the message catalogue, checked against the
// register layout and the rules written out by hand.
#include "bus.h"
#include "controller.h"
#include "linuxcan.h"
#include "messages.h"
#include "network.h"
#include "timing.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace chip = calc::mcp2515;

TEST(Registers, EncodeAndDecodeAgreeWithTheBitLayout) {
    struct Case {
        const char* name;
        chip::RegisterFields fields;
        chip::Registers bytes;
    };
    const Case cases[] = {
        {"default first row", {.brp = 3, .btlMode = 1, .phseg1 = 6, .phseg2 = 6}, {0x03, 0xB0, 0x06}},
        {"three samples, SJW 4, BRP 64",
         {.sjw = 3, .brp = 63, .btlMode = 1, .sam = 1, .phseg1 = 7, .prseg = 7, .phseg2 = 7},
         {0xFF, 0xFF, 0x07}},
        {"SOF and WAKFIL, BTLMODE 0", {.sof = 1, .wakfil = 1, .phseg2 = 1}, {0x00, 0x00, 0xC1}},
        {"unimplemented CNF3 bits", {.phseg2 = 2, .cnf3Unimplemented = 5}, {0x00, 0x00, 0x2A}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const chip::Registers r = chip::Encode(c.fields);
        EXPECT_EQ(r.cnf1, c.bytes.cnf1);
        EXPECT_EQ(r.cnf2, c.bytes.cnf2);
        EXPECT_EQ(r.cnf3, c.bytes.cnf3);
        const chip::Registers back = chip::Encode(chip::Decode(c.bytes));
        EXPECT_EQ(back.cnf1, c.bytes.cnf1);
        EXPECT_EQ(back.cnf2, c.bytes.cnf2);
        EXPECT_EQ(back.cnf3, c.bytes.cnf3);
    }
    // Every byte value survives a decode and an encode.
    for (int byte = 0; byte <= 0xFF; ++byte) {
        const chip::Registers r = chip::Encode(chip::Decode({byte, byte, byte}));
        ASSERT_EQ(r.cnf1, byte);
        ASSERT_EQ(r.cnf2, byte);
        ASSERT_EQ(r.cnf3, byte);
    }
}

TEST(SegmentRules, EachRuleRefusesWhatItNames) {
    struct Case {
        const char* name;
        chip::Split split;
        int sjw;
        bool phase2LongerThanSjw, phase2WithinFirstPart, bitTimeInRange, sjwWithinPhase1;
    };
    const Case cases[] = {
        {"16:1:7:7, SJW 1", {1, 7, 7}, 1, true, true, true, true},
        {"PS2 equal to SJW", {4, 4, 2}, 2, false, true, true, true},
        {"PS2 beyond PropSeg + PS1", {1, 1, 3}, 1, true, false, false, true},
        {"7 TQ", {2, 2, 2}, 1, true, true, false, true},
        {"25 TQ", {8, 8, 8}, 4, true, true, true, true},
        {"SJW above PS1", {7, 1, 7}, 2, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chip::Phase2LongerThanSjw(c.split, c.sjw), c.phase2LongerThanSjw);
        EXPECT_EQ(chip::Phase2WithinFirstPart(c.split), c.phase2WithinFirstPart);
        EXPECT_EQ(chip::BitTimeInRange(c.split), c.bitTimeInRange);
        EXPECT_EQ(chip::SjwWithinPhase1(c.split, c.sjw), c.sjwWithinPhase1);
        EXPECT_EQ(chip::ObeysSegmentRules(c.split, c.sjw),
                  c.phase2LongerThanSjw && c.phase2WithinFirstPart && c.bitTimeInRange);
    }
}

// The placeholders a message has, as a set of digits.
std::set<char> Placeholders(std::string_view pattern) {
    std::set<char> found;
    for (std::size_t i = 0; i + 2 < pattern.size(); ++i) {
        if (pattern[i] == '{' && pattern[i + 2] == '}') found.insert(pattern[i + 1]);
    }
    return found;
}

TEST(Messages, BothLanguagesFillTheSamePlaceholders) {
    for (int id = 0; id < static_cast<int>(calc::Msg::Count_); ++id) {
        SCOPED_TRACE("message " + std::to_string(id));
        const auto msg = static_cast<calc::Msg>(id);
        const std::string_view chinese = calc::Pattern(msg, calc::Language::Chinese);
        const std::string_view english = calc::Pattern(msg, calc::Language::English);
        EXPECT_EQ(Placeholders(chinese), Placeholders(english));
        if (msg != calc::Msg::SentenceBreak) {
            EXPECT_FALSE(chinese.empty());
        }
        EXPECT_FALSE(english.empty());
    }
}

// Where a message labels its values, each placeholder must follow the same
// label in both languages: having the same placeholders is not enough when
// one language swaps two of them. Each entry gives, per placeholder in
// order {0}, {1}, ..., the text that ends just before it in Chinese and in
// English ("" where the message does not label it).
TEST(Messages, BothLanguagesPutEachPlaceholderInTheSameRole) {
    struct Label {
        std::string_view chinese, english;
    };
    struct Case {
        calc::Msg msg;
        std::vector<Label> labels;
    };
    const Case cases[] = {
        {calc::Msg::LineTimeQuantum, {{"TQ = ", "TQ = "}, {"(BRP ", "(BRP "}}},
        {calc::Msg::LineBitTime, {{"位时间 ", "Bit time "}, {"µs = ", "µs = "}}},
        {calc::Msg::LineSegments,
         {{"同步 ", "Sync "},
          {"传播 ", "Prop "},
          {"相位1 ", "Phase1 "},
          {"相位2 ", "Phase2 "},
          {"= ", "= "},
          {"SJW ", "SJW "}}},
        {calc::Msg::LineSamplePoint, {{"采样点 ", "Sample point "}, {"%, ", "%, "}}},
        {calc::Msg::LineCnf1, {{"CNF1 ", "CNF1 "}, {"SJW ", "SJW "}, {"", ""}, {"BRP ", "BRP "}, {"", ""}}},
        {calc::Msg::LineCnf2,
         {{"CNF2 ", "CNF2 "},
          {"BTLMODE ", "BTLMODE "},
          {"SAM ", "SAM "},
          {"PHSEG1 ", "PHSEG1 "},
          {"", ""},
          {"PRSEG ", "PRSEG "},
          {"", ""}}},
        {calc::Msg::LineCnf3,
         {{"CNF3 ", "CNF3 "}, {"SOF ", "SOF "}, {"WAKFIL ", "WAKFIL "}, {"PHSEG2 ", "PHSEG2 "}, {"", ""}}},
        {calc::Msg::ReasonSampleAtOrBelow, {{"采样点 ", "sample point "}, {"常用值 ", "usual "}, {"", ""}}},
        {calc::Msg::ReasonSampleNearest, {{"采样点 ", "sample point "}, {"常用值 ", "usual "}, {"", ""}}},
        {calc::Msg::DecodedRateAndError, {{"实际波特率 ", "Rate "}, {"误差 ", "error "}, {"(目标 ", "(target "}}},
        {calc::Msg::RegisterTextRepeated, {{"第 ", "Line "}, {"CNF", "CNF"}}},
        {calc::Msg::RegisterTextBadValue, {{"第 ", "Line "}, {"行：", ": "}, {"的字节：", "255: "}}},
        {calc::Msg::RegisterTextMissingInSet, {{"CNF", "CNF"}, {"", ""}}},
        {calc::Msg::SetRateMissedClaimed,
         {{"实际波特率 ", "Rate "}, {"名字所说的 ", "not the "}, {"(误差 ", "(error "}}},
        {calc::Msg::SetRateMissedTarget, {{"实际波特率 ", "Rate "}, {"目标 ", "target "}, {"(误差 ", "(error "}}},
        {calc::Msg::LinuxTseg1Range, {{"phase-seg1 为 ", "phase-seg1 is "}, {"只接受 ", "takes "}, {"~ ", "~ "}}},
        {calc::Msg::LinuxTseg2Range, {{"phase-seg2 为 ", "phase-seg2 is "}, {"只接受 ", "takes "}, {"~ ", "~ "}}},
        {calc::Msg::ShownInTable, {{"已按 ", "for "}, {"SJW ", "SJW "}, {"采样 ", "samples "}, {"第 ", "row "}}},
        {calc::Msg::ShownOtherBytes,
         {{"该行字节为 ", "Its bytes are "}, {"(输入的是 ", "not "}, {"时序相同：", "timing; "}}},
    };
    for (const Case& c : cases) {
        for (const calc::Language language : {calc::Language::Chinese, calc::Language::English}) {
            const std::string_view pattern = calc::Pattern(c.msg, language);
            for (std::size_t n = 0; n < c.labels.size(); ++n) {
                const std::string_view label =
                    language == calc::Language::Chinese ? c.labels[n].chinese : c.labels[n].english;
                SCOPED_TRACE(std::string(pattern) + ", {" + std::to_string(n) + "}");
                const std::size_t at = pattern.find("{" + std::to_string(n) + "}");
                ASSERT_NE(at, std::string_view::npos);
                EXPECT_TRUE(pattern.substr(0, at).ends_with(label)) << "not after " << label;
            }
        }
    }
}

// A limit the program checks is filled into its messages from the constant
// that checks it: typed into a text, it would go on saying the old value
// once the constant changes. Each case is a limit as its messages say it,
// built from the constant; no message may hold it as typed.
TEST(Messages, NoMessageTypesALimitItself) {
    const auto range = [](long long min, long long max) { return calc::FormatInt(min) + " ~ " + calc::FormatInt(max); };
    const auto number = [](double value) { return calc::FormatTrimmed(value, 6); };
    const std::string limits[] = {
        number(calc::LineDelayNsPerM) + " ns/m",
        number(calc::MinNetworkSamplePointPercent) + " ~ " + number(calc::MaxNetworkSamplePointPercent),
        "0 ~ " + number(calc::MaxBusLengthM),
        range(chip::Sjw.min, chip::Sjw.max),
        range(chip::PhaseSeg2.min, chip::PhaseSeg2.max),
        range(chip::Nbt.min, chip::Nbt.max),
        range(calc::MinKnownNbt, calc::MaxKnownNbt),
        number(calc::KernelLimits.MinOscillatorHz / 1e6) + " ~ " + number(calc::KernelLimits.MaxOscillatorHz / 1e6),
        calc::FormatInt(calc::KernelMaxClockHz),
        calc::FormatHexByte(chip::Cnf1Address),
        calc::FormatHexByte(chip::Cnf2Address),
        calc::FormatHexByte(chip::Cnf3Address),
        "1 ~ " + calc::FormatInt(static_cast<long long>(calc::MaxNodeNameLength)),
        number(calc::MaxClockTolerance * 1e6) + " ppm",
        "0 ~ " + number(calc::MaxClockTolerance * 100.0) + " %",
        "±" + number(calc::DefaultClockTolerance * 1e6) + " ppm",
        "±" + calc::TolerancePercentText() + " %",
        "(" + number(calc::LowestTargetRateBps) + " bit/s)",
        "留空为 " + std::string(calc::DefaultLoopDelayText),
        "empty means " + std::string(calc::DefaultLoopDelayText),
    };
    for (const calc::Language language : {calc::Language::Chinese, calc::Language::English}) {
        for (const std::string& limit : limits) {
            for (int id = 0; id < static_cast<int>(calc::Msg::Count_); ++id) {
                const std::string_view pattern = calc::Pattern(static_cast<calc::Msg>(id), language);
                EXPECT_EQ(pattern.find(limit), std::string_view::npos)
                    << "message " << id << " types " << limit << ": " << pattern;
            }
            // The other controllers' and the planner's catalogue too.
            for (int id = 0; id < static_cast<int>(calc::CtlMsg::Count_); ++id) {
                const std::string_view pattern = calc::Pattern(static_cast<calc::CtlMsg>(id), language);
                EXPECT_EQ(pattern.find(limit), std::string_view::npos)
                    << "controller message " << id << " types " << limit << ": " << pattern;
            }
        }
    }
}

TEST(Messages, FillReplacesNumberedPlaceholdersOnly) {
    EXPECT_EQ(calc::Fill("{1} before {0}", {"a", "b"}), "b before a");
    EXPECT_EQ(calc::Fill("{2} missing, {x} and {} kept", {"a"}), " missing, {x} and {} kept");
    EXPECT_EQ(calc::Fill("ends with {", {}), "ends with {");
}

TEST(Messages, JoinPutsTheLanguagesSeparatorBetweenLines) {
    EXPECT_EQ(calc::Join({"a", "b", "c"}, calc::Msg::ClauseBreak, calc::Language::English), "a, b, c");
    EXPECT_EQ(calc::Join({"甲", "乙"}, calc::Msg::ClauseBreak, calc::Language::Chinese), "甲，乙");
    EXPECT_EQ(calc::Join({"One.", "Two."}, calc::Msg::SentenceBreak, calc::Language::Chinese), "One.Two.");
    EXPECT_EQ(calc::Join({}, calc::Msg::ClauseBreak, calc::Language::English), "");
}

// A text the window and the page both show lives in the catalogue only: the
// window's own translations (Qt's, for what only the window shows) must
// not hold a second copy of one, which could then drift from the page's.
TEST(Messages, TheWindowsTranslationsRepeatNoCatalogueText) {
    std::ifstream file(QUILLON_WINDOW_TS);
    ASSERT_TRUE(file) << QUILLON_WINDOW_TS;
    std::stringstream ts;
    ts << file.rdbuf();
    const std::string text = ts.str();
    std::set<std::string> catalogue;
    for (int id = 0; id < static_cast<int>(calc::Msg::Count_); ++id) {
        // Qt numbers its placeholders from %1, the catalogue from {0}.
        std::string pattern(calc::Pattern(static_cast<calc::Msg>(id), calc::Language::Chinese));
        for (char n = '0'; n <= '9'; ++n) {
            const std::string from = std::string("{") + n + "}";
            for (auto at = pattern.find(from); at != std::string::npos; at = pattern.find(from)) {
                pattern.replace(at, from.size(), std::string("%") + char(n + 1));
            }
        }
        catalogue.insert(pattern);
    }
    const std::regex source("<source>([^<]*)</source>");
    int sources = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), source); it != std::sregex_iterator(); ++it) {
        std::string s = (*it)[1];
        for (const auto& [entity, character] :
             {std::pair{"&amp;", "&"}, {"&apos;", "'"}, {"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}}) {
            for (auto at = s.find(entity); at != std::string::npos; at = s.find(entity)) {
                s.replace(at, std::string_view(entity).size(), character);
            }
        }
        ++sources;
        EXPECT_FALSE(catalogue.contains(s)) << s;
    }
    EXPECT_GT(sources, 20);
}
