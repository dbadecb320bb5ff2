#include "explain.h"
#include "export.h"
#include "registertext.h"
#include "setcheck.h"
#include "timing.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <vector>

namespace {
// The bus the window assumes with its boxes empty: 0 m, 150 ns, usual sample point.
const calc::BusRequest kBus{};
}  // namespace

namespace {

using calc::Language;
using calc::RowTexts;
using calc::TimingRequest;
using calc::TimingResult;

TimingRequest Request(const char* rate, const char* osc = "16", const char* sjw = "1", bool three = false,
                      bool tolerance = false) {
    auto request = calc::MakeTimingRequest(rate, osc, sjw, three, tolerance);
    EXPECT_TRUE(request.has_value()) << rate << " " << osc << " " << sjw;
    return request.value_or(TimingRequest{});
}

std::vector<RowTexts> Rows(const std::vector<TimingResult>& results, std::size_t count) {
    std::vector<RowTexts> rows;
    for (std::size_t i = 0; i < count && i < results.size(); ++i) {
        rows.push_back(calc::FormatResultRow(static_cast<int>(i + 1), results[i]));
    }
    return rows;
}

const TimingRequest kDefault = Request("125");
const std::vector<TimingResult> kDefaultResults = calc::FindTimings(kDefault);

// ---------------------------------------------------------------- DisplayWidth

TEST(DisplayWidth, CountsWideCharactersTwice) {
    const std::pair<const char*, std::size_t> cases[] = {
        {"", 0},
        {"No.", 3},
        {"误差", 4},
        {"采样点位置 Sampling`Points", 26},
        {"实际波特率 Kbps", 15},
        {"ｶ", 1},          // half-width katakana stays narrow
        {"Ａ１", 4},       // full-width forms
        {"。、", 4},       // CJK punctuation
        {"e\xCC\x81", 1},  // e and a combining acute
        {"\xFF\xFE"
         "a",
         3},              // bytes that are not UTF-8 count one each
        {"\xE8\xAF", 2},  // a sequence cut short
        {"\xC0\xAF", 2},  // an overlong encoding
        {"▲", 1},
    };
    for (const auto& [text, width] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(calc::DisplayWidth(text), width);
    }
}

// ---------------------------------------------------------------- TSV and CSV

TEST(RowsAsTsv, HeadersThenTheShownTexts) {
    const auto rows = Rows(kDefaultResults, 2);
    EXPECT_EQ(calc::RowsAsTsv(rows, Language::English),
              "No.\tCNF1 (Hex)\tCNF2 (Hex)\tCNF3 (Hex)\tNBT:PS:PS1:PS2\tSample point\t"
              "Actual rate kbps\tError\n"
              "1\t3\tB0\t6\t16:1:7:7\t56.25%\t125.00\t0.0000%\n"
              "2\t3\tB8\t5\t16:1:8:6\t62.50%\t125.00\t0.0000%\n");
    EXPECT_EQ(calc::RowsAsTsv({}, Language::Chinese),
              "序号\tCNF1 (Hex)\tCNF2 (Hex)\tCNF3 (Hex)\tNBT:PS:PS1:PS2\t"
              "采样点位置 Sampling`Points\t实际波特率 Kbps\t误差\n");
}

TEST(RowsAsTsv, ControlCharactersInAFieldCannotSplitTheRow) {
    const RowTexts row = {"a\tb", "c\nd", "e\r\nf", "", "x", "y", "z", "w"};
    const std::string tsv = calc::RowsAsTsv(std::span(&row, 1), Language::English);
    const std::string line = tsv.substr(tsv.find('\n') + 1);
    EXPECT_EQ(line, "a b\tc d\te  f\t\tx\ty\tz\tw\n");
}

TEST(RowsAsCsv, QuotesOnlyWhatRfc4180Requires) {
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"56.25%", "56.25%"},
        {"-0.5538%", "-0.5538%"},
        {"a,b", "\"a,b\""},
        {"a \"b\",c", "\"a \"\"b\"\",c\""},
        {"\"", "\"\"\"\""},
        {"line\nbreak", "\"line\nbreak\""},
        {"cr\rhere", "\"cr\rhere\""},
        {" padded ", " padded "},
        {"采样点位置 Sampling`Points", "采样点位置 Sampling`Points"},
        {"误差，", "误差，"},  // a full-width comma is not a separator
    };
    for (const auto& [field, written] : cases) {
        SCOPED_TRACE(field);
        const RowTexts row = {field, "1", "2", "3", "4", "5", "6", "7"};
        const std::string csv = calc::RowsAsCsv(std::span(&row, 1), Language::English);
        const std::string record = csv.substr(csv.find("\r\n") + 2);
        EXPECT_EQ(record, std::string(written) + ",1,2,3,4,5,6,7\r\n");
    }
}

TEST(RowsAsCsv, HeaderLineAndCrlfRecordsInEitherLanguage) {
    const auto rows = Rows(kDefaultResults, 1);
    EXPECT_EQ(calc::RowsAsCsv(rows, Language::English),
              "No.,CNF1 (Hex),CNF2 (Hex),CNF3 (Hex),NBT:PS:PS1:PS2,Sample point,"
              "Actual rate kbps,Error\r\n"
              "1,3,B0,6,16:1:7:7,56.25%,125.00,0.0000%\r\n");
    EXPECT_EQ(calc::RowsAsCsv(rows, Language::Chinese),
              "序号,CNF1 (Hex),CNF2 (Hex),CNF3 (Hex),NBT:PS:PS1:PS2,"
              "采样点位置 Sampling`Points,实际波特率 Kbps,误差\r\n"
              "1,3,B0,6,16:1:7:7,56.25%,125.00,0.0000%\r\n");
}

// ---------------------------------------------------------------- RowsAsTable

TEST(RowsAsTable, RightAlignsEveryColumnByDisplayWidth) {
    const auto rows = Rows(kDefaultResults, 44);
    EXPECT_EQ(calc::RowsAsTable(std::span(rows).subspan(0, 1), Language::English),
              "No.  CNF1 (Hex)  CNF2 (Hex)  CNF3 (Hex)  NBT:PS:PS1:PS2  Sample point  "
              "Actual rate kbps    Error\n"
              "  1           3          B0           6        16:1:7:7        56.25%  "
              "          125.00  0.0000%\n");
    for (Language language : {Language::English, Language::Chinese}) {
        SCOPED_TRACE(static_cast<int>(language));
        const std::string table = calc::RowsAsTable(rows, language);
        std::size_t lines = 0;
        std::optional<std::size_t> width;
        for (std::size_t start = 0; start < table.size();) {
            const std::size_t end = table.find('\n', start);
            ASSERT_NE(end, std::string::npos);
            const std::string line = table.substr(start, end - start);
            if (!width) width = calc::DisplayWidth(line);
            EXPECT_EQ(calc::DisplayWidth(line), *width) << line;
            EXPECT_NE(line.back(), ' ');
            ++lines;
            start = end + 1;
        }
        EXPECT_EQ(lines, 45u);
    }
    // The wide Chinese "误差" takes four columns over "0.0000%".
    const std::string chinese = calc::RowsAsTable(std::span(rows).subspan(0, 1), Language::Chinese);
    EXPECT_NE(chinese.find("Kbps     误差\n"), std::string::npos) << chinese;
}

TEST(RowsAsTable, MarksFollowTheirRowsAndLeaveTheColumnsAsTheyWere) {
    // 500 kbps with SJW 3 on 50 m: a round trip of 2 x (250 + 150) = 800 ns,
    // so 16:6:2:7 (750 ns) is short of the bus and breaks SJW <= PS1 too.
    const calc::TimingRequest request = *calc::MakeTimingRequest("500", "16", "3", false, false);
    const auto results = calc::FindTimings(request);
    const calc::BusRequest bus{.LengthM = 50, .LoopDelayNs = calc::DefaultLoopDelayNs, .NetworkSamplePointPercent = {}};
    const auto best = calc::RecommendedIndex(request, bus, results);
    ASSERT_TRUE(best.has_value());
    std::vector<calc::RowTexts> rows;
    std::vector<std::string> marks;
    for (std::size_t i = 0; i < results.size(); ++i) {
        rows.push_back(calc::FormatResultRow(static_cast<int>(i + 1), results[i]));
        marks.push_back(calc::RowMark(request, bus, results[i], best == i, Language::English));
    }
    const std::string plain = calc::RowsAsTable(rows, Language::English);
    const std::string marked = calc::RowsAsTable(rows, marks, Language::English);
    std::size_t p = 0, m = 0, line = 0;
    bool shortAndSjw = false;
    while (p < plain.size()) {
        const std::string plainLine = plain.substr(p, plain.find('\n', p) - p);
        const std::string markedLine = marked.substr(m, marked.find('\n', m) - m);
        SCOPED_TRACE(markedLine);
        const std::string mark = line == 0 ? "" : marks[line - 1];
        EXPECT_EQ(markedLine, mark.empty() ? plainLine : plainLine + "  " + mark);
        if (line > 0) {
            const calc::TimingResult& r = results[line - 1];
            const calc::BusFigures f = calc::DescribeBus(request, bus, r);
            EXPECT_EQ(mark.starts_with("* "), best == line - 1);
            EXPECT_EQ(mark.starts_with("! "), !f.FitsBus());
            EXPECT_EQ(mark.find("short of the bus") != std::string::npos, !f.CoversBus);
            EXPECT_EQ(mark.find("SJW longer") != std::string::npos, !f.SjwWithinPhase1);
            shortAndSjw = shortAndSjw || (!f.CoversBus && !f.SjwWithinPhase1);
        }
        p += plainLine.size() + 1;
        m += markedLine.size() + 1;
        ++line;
    }
    EXPECT_EQ(m, marked.size());
    EXPECT_TRUE(shortAndSjw);
    EXPECT_EQ(calc::RowMark(request, bus, results[*best], true, Language::Chinese), "* 推荐");
}

// ---------------------------------------------------------- request texts

TEST(RequestTexts, ShortestTextTheBoxesReadBack) {
    struct Case {
        const char* rate;
        const char* osc;
        const char* rateText;
        const char* oscText;
    };
    const Case cases[] = {
        {"125", "16", "125", "16"},
        {"125k", "16.000", "125", "16"},
        {"83.333", "14.7456", "83.333", "14.7456"},
        {"0.1", "16.16", "0.1", "16.16"},
        {"1e-3", "8", "0.001", "8"},
        {"33.3", "0.5", "33.3", "0.5"},
        {"10.5", "25", "10.5", "25"},
        {"1000", "1e-6", "1000", "0.000001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rate) + " / " + c.osc);
        const TimingRequest request = Request(c.rate, c.osc);
        EXPECT_EQ(calc::RateText(request), c.rateText);
        EXPECT_EQ(calc::OscillatorText(request), c.oscText);
    }
}

// ---------------------------------------------------------------- C and bytes

TEST(SettingAsC, CommentAndThreeDefinesForTheDefaultRow) {
    const RowTexts row = calc::FormatResultRow(1, kDefaultResults[0]);
    EXPECT_EQ(calc::SettingAsC(kDefault, kDefaultResults[0], row, Language::English),
              "/* MCP2515: 125 kbps, 16 MHz oscillator, SJW 1, 1 sample; 16:1:7:7, "
              "sample point 56.25%, 125.00 kbps, error 0.0000% */\n"
              "#define MCP2515_CNF1 0x03\n"
              "#define MCP2515_CNF2 0xB0\n"
              "#define MCP2515_CNF3 0x06\n");
    EXPECT_EQ(calc::SettingAsC(kDefault, kDefaultResults[0], row, Language::Chinese),
              "/* MCP2515：波特率 125 Kbps，晶振 16 MHz，SJW 1，采样 1 次；16:1:7:7，"
              "采样点 56.25%，实际波特率 125.00 Kbps，误差 0.0000% */\n"
              "#define MCP2515_CNF1 0x03\n"
              "#define MCP2515_CNF2 0xB0\n"
              "#define MCP2515_CNF3 0x06\n");
}

TEST(SettingAsC, ShowsTheRequestAndTheRowAsGiven) {
    // 83.334 kbps within 1 % at 16 MHz, SJW 4, three samples: a negative error.
    const TimingRequest request = Request("83.334", "16", "4", true, true);
    const auto results = calc::FindTimings(request);
    ASSERT_FALSE(results.empty());
    const RowTexts row = calc::FormatResultRow(1, results[0]);
    const std::string c = calc::SettingAsC(request, results[0], row, Language::English);
    EXPECT_EQ(c.substr(0, c.find('\n')), "/* MCP2515: 83.334 kbps, 16 MHz oscillator, SJW 4, 3 samples; " + row[4] +
                                             ", sample point " + row[5] + ", " + row[6] + " kbps, error " + row[7] +
                                             " */");
    EXPECT_EQ(row[7], "-0.0008%");
    EXPECT_NE(c.find("#define MCP2515_CNF1 0xC3\n"), std::string::npos) << c;
}

TEST(SettingAsBytes, TwoUpperCaseDigitsEach) {
    struct Case {
        int cnf1, cnf2, cnf3;
        const char* text;
    };
    const Case cases[] = {
        {0x03, 0xB0, 0x06, "0x03, 0xB0, 0x06"},
        {0x00, 0x80, 0x01, "0x00, 0x80, 0x01"},
        {0xFF, 0xFF, 0x07, "0xFF, 0xFF, 0x07"},
        {0xC3, 0xEA, 0x0F, "0xC3, 0xEA, 0x0F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TimingResult r{};
        r.Cnf1 = c.cnf1;
        r.Cnf2 = c.cnf2;
        r.Cnf3 = static_cast<int>(c.cnf3);
        EXPECT_EQ(calc::SettingAsBytes(r), c.text);
    }
    EXPECT_EQ(calc::SettingAsBytes(kDefaultResults[0]), "0x03, 0xB0, 0x06");
    EXPECT_EQ(calc::SettingAsBytes(kDefaultResults[43]), "0x07, 0x83, 0x01");
}

// ---------------------------------------------------------------- Linux

// The kernel's reading of tq with its clock, in integers.
long long KernelBrp(long long tqNs, long long clockHz) { return (tqNs * clockHz + 499999999) / 1000000000; }

TEST(LinuxTimeQuantumNs, EveryPrescalerMapsBackAtTheCommonOscillators) {
    int flagged = 0;
    for (int mhz : {8, 10, 12, 16, 20, 24, 25}) {
        const double oscillator = mhz * 1e6;
        for (int brp = 1; brp <= 64; ++brp) {
            SCOPED_TRACE(std::to_string(mhz) + " MHz, brp " + std::to_string(brp));
            const long long nearest = std::llround(2.0 * brp / oscillator * 1e9);
            const std::optional<long long> tq = calc::LinuxTimeQuantumNs(oscillator, brp);
            if (KernelBrp(nearest, mhz * 500000LL) == brp) {
                EXPECT_EQ(tq, nearest);
            } else {
                EXPECT_EQ(tq, std::nullopt);
                ++flagged;
            }
        }
    }
    EXPECT_EQ(flagged, 0);
}

TEST(LinuxTimeQuantumNs, FlagsWhatTheKernelWouldReadAsAnotherTiming) {
    struct Case {
        double oscillatorHz;
        int brp;
        std::optional<long long> tq;
    };
    const Case cases[] = {
        {16e6, 4, 500},
        {24e6, 1, 83},  // 83.33 ns, read back as 0.996
        {24e6, 64, 5333},
        {25e6, 1, 80},
        {8e8, 1, 3},               // 2.5 ns exactly: the half goes up
        {2.5e9, 2, 2},             // 1.6 ns to 2: 2.5 read back, the kernel's half goes down
        {2.5e9, 3, std::nullopt},  // 2.4 ns to 2 reads back as 2
        {15999999, 4, 500},        // an odd oscillator: the kernel's clock is 7999999 Hz
        {14745600, 1, 136},
        {16000000.5, 4, std::nullopt},  // not a whole number of Hz
        {0, 1, std::nullopt},
        {1, 1, std::nullopt},             // a clock of 0 Hz
        {3, 1, 666666667},                // a clock of 1 Hz
        {2, 64, std::nullopt},            // 64 s does not fit 32 bits of ns
        {8589934590.0, 5, std::nullopt},  // the largest clock: 1 ns reads back as 4
        {8589934592.0, 1, std::nullopt},  // a clock of 2^32 Hz
        {16e6, 0, std::nullopt},
        {16e6, 65, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.oscillatorHz) + " Hz, brp " + std::to_string(c.brp));
        EXPECT_EQ(calc::LinuxTimeQuantumNs(c.oscillatorHz, c.brp), c.tq);
    }
    EXPECT_EQ(calc::LinuxClockHz(16e6), 8000000);
    EXPECT_EQ(calc::LinuxClockHz(15999999), 7999999);
    EXPECT_EQ(calc::LinuxClockHz(Request("125", "14.7456").OscillatorHz), 7372800);
    EXPECT_EQ(calc::LinuxClockHz(16000000.5), std::nullopt);
}

TEST(SettingAsIpLink, CommandForTheDefaultRow) {
    EXPECT_EQ(calc::SettingAsIpLink(kDefault, kDefaultResults[0], Language::English),
              "# MCP2515: 125 kbps, 16 MHz oscillator, SJW 1, 1 sample; 16:1:7:7, "
              "sample point 56.25%, 125.00 kbps, error 0.0000%; kernel clock 8000000 Hz\n"
              "# The timing can only be set while the interface is down: ip link set dev can0 "
              "down first, ip link set dev can0 up after\n"
              "ip link set dev can0 type can tq 500 prop-seg 1 phase-seg1 7 phase-seg2 7 sjw 1\n");
    EXPECT_EQ(calc::SettingAsIpLink(kDefault, kDefaultResults[0], Language::Chinese),
              "# MCP2515：波特率 125 Kbps，晶振 16 MHz，SJW 1，采样 1 次；16:1:7:7，"
              "采样点 56.25%，实际波特率 125.00 Kbps，误差 0.0000%；内核时钟 8000000 Hz\n"
              "# 位时序只能在接口关闭时设置：先 ip link set dev can0 down，设置后 ip link set dev "
              "can0 up\n"
              "ip link set dev can0 type can tq 500 prop-seg 1 phase-seg1 7 phase-seg2 7 sjw 1\n");
}

// The last line of a text that ends in "\n".
std::string LastLine(const std::string& text) {
    const std::size_t start = text.rfind('\n', text.size() - 2);
    return text.substr(start == std::string::npos ? 0 : start + 1);
}

TEST(SettingAsIpLink, SamplesSjwAndInterfaceName) {
    struct Case {
        const char* sjw;
        bool three;
        const char* interfaceName;
        std::size_t row;
        const char* command;
    };
    const Case cases[] = {
        {"1", true, "can0", 0,
         "ip link set dev can0 type can tq 500 prop-seg 1 phase-seg1 7 phase-seg2 7 sjw 1 "
         "triple-sampling on\n"},
        {"2", false, "can1", 0, "ip link set dev can1 type can tq 500 prop-seg 1 phase-seg1 7 phase-seg2 7 sjw 2\n"},
        {"1", false, "my can", 0,
         "ip link set dev 'my can' type can tq 500 prop-seg 1 phase-seg1 7 phase-seg2 7 sjw 1\n"},
        {"1", false, "it's$x", 0,
         "ip link set dev 'it'\\''s$x' type can tq 500 prop-seg 1 phase-seg1 7 phase-seg2 7 sjw 1\n"},
        // An interface named like one of ip's keywords is still the interface.
        {"1", false, "type", 0, "ip link set dev type type can tq 500 prop-seg 1 phase-seg1 7 phase-seg2 7 sjw 1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interfaceName);
        const TimingRequest request = Request("125", "16", c.sjw, c.three);
        const auto results = calc::FindTimings(request);
        const std::string text = calc::SettingAsIpLink(request, results[c.row], Language::English, c.interfaceName);
        EXPECT_EQ(LastLine(text), c.command);
        EXPECT_EQ(text.find("refuses"), std::string::npos);
    }
}

// Where the kernel would refuse the setting, a comment says why instead of a
// command that fails.
TEST(SettingAsIpLink, ACommentWhereTheKernelRefuses) {
    struct Case {
        const char* what;
        const char* rate;
        const char* osc;
        const char* sjw;
        calc::mcp2515::Split split;
        const char* english;
        const char* chinese;
    };
    const Case cases[] = {
        {"SJW 2 above phase-seg1 1",
         "5",
         "4",
         "2",
         {7, 1, 7},
         "# No exact ip link command for this row: the kernel refuses an sjw longer than "
         "phase-seg1 (2 > 1), as CAN does.\n",
         "# 此行无法写成精确的 ip link 命令：内核不接受长于 phase-seg1 的 sjw (2 > 1)，CAN 也不允许。\n"},
        {"32 MHz, beyond the driver's 25 MHz",
         "1000",
         "32",
         "1",
         {3, 2, 2},
         "# No exact ip link command for this row: Linux's MCP2515 driver takes only oscillators "
         "of 1 ~ 25 MHz, not 32 MHz.\n",
         "# 此行无法写成精确的 ip link 命令：Linux 的 MCP2515 驱动只接受 1 ~ 25 MHz 的晶振，而非 32 MHz。\n"},
        {"40 MHz",
         "500",
         "40",
         "1",
         {3, 2, 2},
         "# No exact ip link command for this row: Linux's MCP2515 driver takes only oscillators "
         "of 1 ~ 25 MHz, not 40 MHz.\n",
         "# 此行无法写成精确的 ip link 命令：Linux 的 MCP2515 驱动只接受 1 ~ 25 MHz 的晶振，而非 40 MHz。\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TimingRequest request = Request(c.rate, c.osc, c.sjw);
        const auto results = calc::FindTimings(request);
        const auto it = std::find_if(results.begin(), results.end(), [&](const TimingResult& r) {
            return r.PropSeg == c.split.propSeg && r.PhaseSeg1 == c.split.phaseSeg1 && r.PhaseSeg2 == c.split.phaseSeg2;
        });
        ASSERT_NE(it, results.end());
        const std::string english = calc::SettingAsIpLink(request, *it, Language::English);
        EXPECT_EQ(english.find("ip link set dev can0 type"), std::string::npos);
        EXPECT_EQ(LastLine(english), c.english);
        EXPECT_EQ(LastLine(calc::SettingAsIpLink(request, *it, Language::Chinese)), c.chinese);
    }
    // 25 MHz is still a command.
    const TimingRequest request = Request("500", "25", "1");
    const auto results = calc::FindTimings(request);
    ASSERT_FALSE(results.empty());
    EXPECT_TRUE(LastLine(calc::SettingAsIpLink(request, results[0], Language::English))
                    .starts_with("ip link set dev can0 type can tq 80 "));
}

TEST(SettingAsIpLink, ACommentInsteadOfACommandThatSetsAnotherTiming) {
    struct Case {
        const char* rate;
        const char* osc;
        const char* english;
        const char* chinese;
    };
    // 2500 MHz, brp 3: tq 2.4 ns rounds to 2, which the kernel reads as brp 2.
    const Case cases[] = {
        {"23148.148", "2500", "# No exact ip link command for this row: tq 2 ns would set prescaler 2 instead of 3.\n",
         "# 此行无法写成精确的 ip link 命令：tq 2 ns 会使内核设置分频 2 而非 3。\n"},
        {"125", "16.0000005",
         "# No exact ip link command for this row: Linux takes the oscillator as a whole number "
         "of Hz.\n",
         "# 此行无法写成精确的 ip link 命令：Linux 的晶振频率只能是整数 Hz。\n"},
        {"0.0000625", "0.000001",
         "# No exact ip link command for this row: the kernel clock (oscillator / 2) must be "
         "1 ~ 4294967295 Hz.\n",
         "# 此行无法写成精确的 ip link 命令：内核时钟 (晶振 / 2) 须为 1 ~ 4294967295 Hz。\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rate) + " / " + c.osc);
        const TimingRequest request = Request(c.rate, c.osc, "1", false, true);
        const auto results = calc::FindTimings(request);
        ASSERT_FALSE(results.empty());
        const auto flagged = std::find_if(results.begin(), results.end(), [&](const auto& r) {
            return !calc::LinuxTimeQuantumNs(request.OscillatorHz, r.Brp);
        });
        ASSERT_NE(flagged, results.end());
        const std::string english = calc::SettingAsIpLink(request, *flagged, Language::English);
        EXPECT_EQ(english.find("ip link set"), std::string::npos);
        EXPECT_EQ(LastLine(english), c.english);
        EXPECT_EQ(LastLine(calc::SettingAsIpLink(request, *flagged, Language::Chinese)), c.chinese);
    }
}

// Each writer of one row (a search's row, decoded bytes, every set of a
// header) writes exactly the one-row formats but Svg, each as its own
// function writes it, and nothing for the others.
TEST(OneRowWriters, WriteEachOneRowFormatAndNothingElse) {
    const TimingResult& r = kDefaultResults[0];
    const RowTexts row = calc::FormatResultRow(1, r);
    const calc::DecodedSetting decoded = calc::Decode({0x03, 0xBC, 0x01}, 16e6, 125000, kBus);
    const auto read = calc::ReadRegisterSets(
        "#define CNF1_125K 0x03\n#define CNF2_125K 0xF0\n#define CNF3_125K 0x86\n"
        "#define CNF1_250K 0x41\n#define CNF2_250K 0xF1\n#define CNF3_250K 0x85\n");
    ASSERT_TRUE(read.has_value());
    const auto sets = calc::CheckRegisterSets(*read, {}, kBus, Language::English);
    const std::string decodedBytes = "0x03, 0xBC, 0x01\n";
    const std::string decodedC =
        "/* MCP2515: 125 kbps, 16 MHz oscillator, SJW 1, 1 sample; 16:5:8:2, sample point 87.50%, "
        "125.00 kbps, error 0.0000% */\n"
        "#define MCP2515_CNF1 0x03\n#define MCP2515_CNF2 0xBC\n#define MCP2515_CNF3 0x01\n";
    const struct {
        calc::Format format;
        std::optional<std::string> setting, decoded, sets;
    } cases[] = {
        // Several sets in C: each under its own names, so that the text compiles.
        {calc::Format::C, calc::SettingAsC(kDefault, r, row, Language::English), decodedC,
         "/* 125K */\n/* MCP2515: 125 kbps, 16 MHz oscillator, SJW 1, 3 samples; 16:1:7:7, sample point 56.25%, "
         "125.00 kbps, error 0.0000% */\n"
         "#define MCP2515_125K_CNF1 0x03\n#define MCP2515_125K_CNF2 0xF0\n#define MCP2515_125K_CNF3 0x86\n\n"
         "/* 250K */\n/* MCP2515: 250 kbps, 16 MHz oscillator, SJW 2, 3 samples; 16:2:7:6, sample point 62.50%, "
         "250.00 kbps, error 0.0000% */\n"
         "#define MCP2515_250K_CNF1 0x41\n#define MCP2515_250K_CNF2 0xF1\n#define MCP2515_250K_CNF3 0x85\n"},
        {calc::Format::Bytes, "0x03, 0xB0, 0x06\n", decodedBytes,
         "# 125K\n0x03, 0xF0, 0x86\n\n# 250K\n0x41, 0xF1, 0x85\n"},
        {calc::Format::IpLink, calc::SettingAsIpLink(kDefault, r, Language::English, "can1"),
         calc::SettingAsIpLink(decoded.Request, decoded.Result, Language::English, "can1"),
         "# 125K\n" + *calc::DecodedAs(calc::Format::IpLink, sets[0].Decoded, Language::English, "can1") +
             "\n# 250K\n" + *calc::DecodedAs(calc::Format::IpLink, sets[1].Decoded, Language::English, "can1")},
        {calc::Format::Table, std::nullopt, std::nullopt, std::nullopt},
        {calc::Format::Tsv, std::nullopt, std::nullopt, std::nullopt},
        {calc::Format::Csv, std::nullopt, std::nullopt, std::nullopt},
        {calc::Format::Json, std::nullopt, std::nullopt, std::nullopt},
        {calc::Format::Svg, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(calc::FormatName(c.format));
        EXPECT_EQ(calc::SettingAs(c.format, kDefault, r, row, Language::English, "can1"), c.setting);
        EXPECT_EQ(calc::DecodedAs(c.format, decoded, Language::English, "can1"), c.decoded);
        EXPECT_EQ(calc::SetsAs(c.format, sets, Language::English, "can1"), c.sets);
    }
    // The ip link command names the interface given.
    EXPECT_NE(calc::DecodedAs(calc::Format::IpLink, decoded, Language::English, "can1")->find("dev can1 "),
              std::string::npos);
}

// Every format has its own name and reads back from it; only the three
// one-row formats write a single row.
TEST(FormatNamed, EachFormatsNameReadsBack) {
    const struct {
        calc::Format format;
        const char* name;
        bool oneRow;
    } cases[] = {
        {calc::Format::Table, "table", false},  {calc::Format::Tsv, "tsv", false}, {calc::Format::Csv, "csv", false},
        {calc::Format::Json, "json", false},    {calc::Format::C, "c", true},      {calc::Format::Bytes, "bytes", true},
        {calc::Format::IpLink, "iplink", true}, {calc::Format::Svg, "svg", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(calc::FormatName(c.format), c.name);
        EXPECT_EQ(calc::FormatNamed(c.name), c.format);
        EXPECT_EQ(calc::IsOneRowFormat(c.format), c.oneRow);
    }
    for (const char* other : {"", "CSV", "ip link", "tables"}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(calc::FormatNamed(other).has_value());
    }
}

// ---------------------------------------------------------------- JSON

TEST(ResultsAsJson, NamedFieldsWithNumbersAndTheShownTexts) {
    const auto json = nlohmann::json::parse(calc::ResultsAsJson(kDefault, kBus, kDefaultResults));
    ASSERT_TRUE(json.is_array());
    ASSERT_EQ(json.size(), 44u);
    const auto& first = json[0];
    EXPECT_EQ(first["row"], 1);
    EXPECT_EQ(first["brp"], 4);
    EXPECT_EQ(first["tq_ns"], 500.0);
    EXPECT_EQ(first["linux_tq_ns"], 500);
    EXPECT_EQ(first["nbt"], 16);
    EXPECT_EQ(first["prop_seg"], 1);
    EXPECT_EQ(first["phase_seg1"], 7);
    EXPECT_EQ(first["phase_seg2"], 7);
    EXPECT_EQ(first["segments_text"], "16:1:7:7");
    EXPECT_EQ(first["sjw"], 1);
    EXPECT_EQ(first["three_samples"], false);
    EXPECT_EQ(first["sample_point"], 0.5625);
    EXPECT_EQ(first["sample_point_text"], "56.25%");
    EXPECT_EQ(first["actual_rate_bps"], 125000.0);
    EXPECT_EQ(first["actual_rate_text"], "125.00");
    EXPECT_EQ(first["rate_error"], 0.0);
    EXPECT_EQ(first["rate_error_text"], "0.0000%");
    EXPECT_EQ(first["cnf1"], 3);
    EXPECT_EQ(first["cnf2"], 176);
    EXPECT_EQ(first["cnf3"], 6);
    EXPECT_EQ(first["cnf1_text"], "3");
    EXPECT_EQ(first["cnf2_text"], "B0");
    EXPECT_EQ(first["cnf3_text"], "6");
    EXPECT_TRUE(first["cnf2"].is_number_integer());
    EXPECT_TRUE(first["recommended"].is_boolean());

    const std::optional<std::size_t> recommended = calc::RecommendedIndex(kDefault, kBus, kDefaultResults);
    ASSERT_TRUE(recommended.has_value());
    for (std::size_t i = 0; i < json.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(json[i]["row"], i + 1);
        EXPECT_EQ(json[i]["recommended"], i == *recommended);
    }
}

TEST(ResultsAsJson, EveryNumberRoundTripsAndMatchesItsText) {
    // The heavy request: hundreds of rows with inexact rates and errors.
    const TimingRequest request = Request("10.5", "16", "1", false, true);
    const auto results = calc::FindTimings(request);
    const auto json = nlohmann::json::parse(calc::ResultsAsJson(request, kBus, results));
    ASSERT_EQ(json.size(), results.size());
    for (std::size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE(i);
        const TimingResult& r = results[i];
        const RowTexts row = calc::FormatResultRow(static_cast<int>(i + 1), r);
        EXPECT_EQ(json[i]["actual_rate_bps"].get<double>(), r.ActualRate);
        EXPECT_EQ(json[i]["rate_error"].get<double>(), r.RateError);
        EXPECT_EQ(json[i]["sample_point"].get<double>(), r.SamplePoint);
        EXPECT_EQ(json[i]["tq_ns"].get<double>(), calc::DescribeSetting(request, r).TimeQuantumNs);
        EXPECT_EQ(json[i]["actual_rate_text"], row[6]);
        EXPECT_EQ(json[i]["rate_error_text"], row[7]);
        EXPECT_EQ(json[i]["cnf1_text"], row[1]);
    }
}

TEST(ResultsAsJson, OneRowKeepsItsNumberAndMark) {
    const auto json = nlohmann::json::parse(calc::ResultsAsJson(kDefault, kBus, kDefaultResults, 43));
    ASSERT_EQ(json.size(), 1u);
    EXPECT_EQ(json[0]["row"], 44);
    EXPECT_EQ(json[0]["segments_text"], "08:4:1:2");
    EXPECT_EQ(calc::ResultsAsJson(kDefault, kBus, kDefaultResults, 44), "[]\n");
    EXPECT_EQ(calc::ResultsAsJson(kDefault, kBus, {}), "[]\n");
}

TEST(ResultsAsJson, LinuxTqIsNullWhereNoCommandIsGiven) {
    const TimingRequest request = Request("125", "16.0000005", "1", false, true);
    const auto results = calc::FindTimings(request);
    ASSERT_FALSE(results.empty());
    const auto json = nlohmann::json::parse(calc::ResultsAsJson(request, kBus, results));
    EXPECT_TRUE(json[0]["linux_tq_ns"].is_null());
}

}  // namespace

namespace {

// The kernel's rules for a timing given in segments, written out on their own.
bool KernelTakes(double oscillatorHz, int brp, int propSeg, int phaseSeg1, int phaseSeg2, int sjw) {
    const int tseg1 = propSeg + phaseSeg1;
    return oscillatorHz >= 1e6 && oscillatorHz <= 25e6 && tseg1 >= 3 && tseg1 <= 16 && phaseSeg2 >= 2 &&
           phaseSeg2 <= 8 && sjw <= 4 && sjw <= phaseSeg1 && sjw <= phaseSeg2 &&
           calc::LinuxTimeQuantumNs(oscillatorHz, brp).has_value();
}

TEST(CheckForKernel, TheFirstRuleTheKernelApplies) {
    using calc::KernelRefusal;
    struct Case {
        const char* what;
        calc::KernelTiming timing;
        KernelRefusal refusal;
        const char* english;  // the comment's reason, after its common start
    };
    const Case cases[] = {
        {"a row the search lists", {16e6, 4, 1, 7, 7, 1}, KernelRefusal::None, ""},
        {"tseg1 of 2",
         {16e6, 1, 1, 1, 2, 1},
         KernelRefusal::Tseg1,
         "prop-seg + phase-seg1 is 2 TQ, where the kernel takes 3 ~ 16."},
        {"tseg1 of 3 is taken", {16e6, 1, 1, 2, 2, 1}, KernelRefusal::None, ""},
        {"phase-seg2 of 1",
         {16e6, 1, 8, 8, 1, 1},
         KernelRefusal::Tseg2,
         "phase-seg2 is 1 TQ, where the kernel takes 2 ~ 8."},
        {"sjw above phase-seg1",
         {16e6, 1, 8, 1, 8, 2},
         KernelRefusal::SjwAbovePhase1,
         "the kernel refuses an sjw longer than phase-seg1 (2 > 1), as CAN does."},
        {"sjw above phase-seg2",
         {16e6, 1, 8, 8, 3, 4},
         KernelRefusal::SjwAbovePhase2,
         "the kernel refuses an sjw longer than phase-seg2 (4 > 3)."},
        {"sjw equal to phase-seg2 is taken", {16e6, 1, 8, 8, 4, 4}, KernelRefusal::None, ""},
        {"sjw beyond 4", {16e6, 1, 8, 8, 8, 5}, KernelRefusal::SjwMax, "sjw 5 is beyond the kernel's limit of 4."},
        {"prescaler 65",
         {16e6, 65, 1, 7, 7, 1},
         KernelRefusal::BrpRange,
         "the prescaler 65 is beyond the kernel's 1 ~ 64."},
        {"an oscillator the driver does not bind to",
         {32e6, 1, 1, 7, 7, 1},
         KernelRefusal::OscillatorRange,
         "Linux's MCP2515 driver takes only oscillators of 1 ~ 25 MHz, not 32 MHz."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const calc::KernelVerdict verdict = calc::CheckForKernel(c.timing);
        EXPECT_EQ(verdict.Refusal, c.refusal);
        const std::string text = calc::KernelRefusalText(
            verdict, c.timing, calc::FormatTrimmed(c.timing.OscillatorHz / 1e6, 6), Language::English);
        if (c.refusal == KernelRefusal::None) {
            EXPECT_EQ(text, "");
        } else {
            EXPECT_EQ(text, std::string("# No exact ip link command for this row: ") + c.english + "\n");
        }
    }
}

// Every split, SJW and BTLMODE three register bytes can hold (SAM, SOF,
// WAKFIL and the unimplemented bits do not change the timing), at prescalers
// whose tq reads back and one that does not, decoded and written as ip link: a
// command exactly where the kernel takes it, setting the decoded segments.
TEST(DecodedAs, IpLinkOnlyWhereTheKernelTakesTheBytes) {
    for (double oscillator : {16e6, 8e6, 20e6, 26e6}) {
        SCOPED_TRACE(oscillator);
        int commands = 0;
        for (int cnf1 = 0; cnf1 < 256; ++cnf1) {
            if (!std::set<int>{0, 1, 2, 3, 6, 24, 63}.contains(cnf1 & 0x3F)) continue;
            for (int btlMode : {0, 0x80}) {
                for (int low = 0; low < 64; ++low) {
                    const int byte2 = btlMode | low;
                    for (int phseg2 = 0; phseg2 < 8; ++phseg2) {
                        const auto d = calc::Decode({cnf1, byte2, phseg2}, oscillator, std::nullopt, kBus);
                        const std::string text = *calc::DecodedAs(calc::Format::IpLink, d, Language::English, "can0");
                        const bool takes = KernelTakes(oscillator, d.Result.Brp, d.Result.PropSeg, d.Result.PhaseSeg1,
                                                       d.Result.PhaseSeg2, d.Request.Sjw);
                        const std::string command =
                            "ip link set dev can0 type can tq " +
                            std::to_string(*calc::LinuxTimeQuantumNs(oscillator, d.Result.Brp).or_else([] {
                                return std::optional<long long>(0);
                            })) +
                            " prop-seg " + std::to_string(d.Result.PropSeg) + " phase-seg1 " +
                            std::to_string(d.Result.PhaseSeg1) + " phase-seg2 " + std::to_string(d.Result.PhaseSeg2) +
                            " sjw " + std::to_string(d.Request.Sjw) + "\n";
                        const bool given = text.ends_with(command);
                        ASSERT_EQ(given, takes) << cnf1 << " " << byte2 << " " << phseg2 << "\n" << text;
                        if (!given) {
                            ASSERT_TRUE(LastLine(text).starts_with("# No exact ip link command")) << text;
                        }
                        commands += given ? 1 : 0;
                    }
                }
            }
        }
        if (oscillator > 25e6) {
            EXPECT_EQ(commands, 0);
        } else {
            EXPECT_GT(commands, 0);
        }
    }
}

}  // namespace
