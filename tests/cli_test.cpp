// Runs the built quillon-calc as a script would: arguments, environment,
// standard output, standard error and exit code.

#include "bitdrawing.h"
#include "decode.h"
#include "explain.h"
#include "timing.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs quillon-calc with exactly the given environment.
Outcome RunCalc(const std::vector<std::string>& args, const std::vector<std::string>& env,
                const std::string& stdinPath = "") {
    std::array<int, 2> outPipe{}, errPipe{};
    if (pipe(outPipe.data()) != 0 || pipe(errPipe.data()) != 0) {
        ADD_FAILURE() << "pipe";
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) {
        posix_spawn_file_actions_addclose(&actions, fd);
    }
    if (!stdinPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, stdinPath.c_str(), O_RDONLY, 0);
    }

    std::vector<std::string> argvStrings = {QUILLON_CALC_PATH};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv, envp;
    for (auto& s : argvStrings) argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings = env;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, QUILLON_CALC_PATH, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(errPipe[1]);
    Outcome run;
    if (spawned != 0) {
        ADD_FAILURE() << "posix_spawn: " << spawned;
        close(outPipe[0]);
        close(errPipe[0]);
        return run;
    }

    // Both pipes at once, so a long listing cannot block on a full one.
    std::array<pollfd, 2> fds = {pollfd{outPipe[0], POLLIN, 0}, pollfd{errPipe[0], POLLIN, 0}};
    std::array<std::string*, 2> sinks = {&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

const std::vector<std::string> kEnglish = {"LANGUAGE=en", "LANG=C.UTF-8"};
const std::vector<std::string> kChinese = {"LANG=zh_CN.UTF-8"};

Outcome English(const std::vector<std::string>& args) { return RunCalc(args, kEnglish); }

std::vector<std::string> Lines(const std::string& text, const std::string& end = "\n") {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t stop = text.find(end, start);
        if (stop == std::string::npos) {
            lines.push_back(text.substr(start) + "<no line end>");
            break;
        }
        lines.push_back(text.substr(start, stop - start));
        start = stop + end.size();
    }
    return lines;
}

const std::string kEnglishHeader =
    "No.  CNF1 (Hex)  CNF2 (Hex)  CNF3 (Hex)  NBT:PS:PS1:PS2  Sample point  "
    "Actual rate kbps    Error";
const std::string kFirstRow =
    "  1           3          B0           6        16:1:7:7        56.25%  "
    "          125.00  0.0000%";
// The default request's recommended row: 87.5 % with the smallest error, the
// longest propagation segment of those (the longest bus).
const std::string kRecommendedRow =
    " 37           3          A7           1        16:8:5:2        87.50%  "
    "          125.00  0.0000%";
// The mark the table gives it, as the window tints it.
const std::string kRecommendedMark = "  * recommended";

// ---------------------------------------------------------------- outputs

struct OutputCase {
    const char* name;
    std::vector<std::string> args;
    std::string out;
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

class Output : public testing::TestWithParam<OutputCase> {};

TEST_P(Output, PrintsExactlyTheWindowsTexts) {
    const Outcome run = English(GetParam().args);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Cli, Output,
    testing::Values(
        OutputCase{"RecommendedTable",
                   {"--rate", "125", "--recommended"},
                   kEnglishHeader + "\n" + kRecommendedRow + kRecommendedMark + "\n"},
        OutputCase{
            "OneRowTable", {"--rate", "125k", "--osc", "16", "--row", "1"}, kEnglishHeader + "\n" + kFirstRow + "\n"},
        OutputCase{"CsvRow",
                   {"--rate", "125", "--format", "csv", "--row", "44"},
                   "No.,CNF1 (Hex),CNF2 (Hex),CNF3 (Hex),NBT:PS:PS1:PS2,Sample point,"
                   "Actual rate kbps,Error\r\n44,7,83,1,08:4:1:2,75.00%,125.00,0.0000%\r\n"},
        OutputCase{"CFirstRow",
                   {"--rate", "125", "--format", "c", "--row", "1"},
                   "/* MCP2515: 125 kbps, 16 MHz oscillator, SJW 1, 1 sample; 16:1:7:7, "
                   "sample point 56.25%, 125.00 kbps, error 0.0000% */\n"
                   "#define MCP2515_CNF1 0x03\n#define MCP2515_CNF2 0xB0\n"
                   "#define MCP2515_CNF3 0x06\n"},
        OutputCase{"CRecommended",
                   {"--rate", "125", "--format", "c"},
                   "/* MCP2515: 125 kbps, 16 MHz oscillator, SJW 1, 1 sample; 16:8:5:2, "
                   "sample point 87.50%, 125.00 kbps, error 0.0000% */\n"
                   "#define MCP2515_CNF1 0x03\n#define MCP2515_CNF2 0xA7\n"
                   "#define MCP2515_CNF3 0x01\n"},
        OutputCase{"BytesRecommended", {"--rate", "125", "--format", "bytes"}, "0x03, 0xA7, 0x01\n"},
        OutputCase{
            "BytesWithRecommendedFlag", {"--rate", "125", "--format", "bytes", "--recommended"}, "0x03, 0xA7, 0x01\n"},
        OutputCase{"BytesFirstRow", {"--rate", "125", "--format", "bytes", "--row", "1"}, "0x03, 0xB0, 0x06\n"},
        OutputCase{"BytesThreeSamples",
                   {"--rate", "125", "--samples", "3", "--format", "bytes", "--row", "1"},
                   "0x03, 0xF0, 0x06\n"},
        OutputCase{
            "BytesSjw2", {"--rate", "125", "--sjw", "2", "--format", "bytes", "--row", "1"}, "0x43, 0xB0, 0x06\n"},
        OutputCase{"IpLinkFirstRow",
                   {"--rate", "125", "--format", "iplink", "--row", "1"},
                   "# MCP2515: 125 kbps, 16 MHz oscillator, SJW 1, 1 sample; 16:1:7:7, "
                   "sample point 56.25%, 125.00 kbps, error 0.0000%; kernel clock 8000000 Hz\n"
                   "# The timing can only be set while the interface is down: ip link set dev "
                   "can0 down first, ip link set dev can0 up after\n"
                   "ip link set dev can0 type can tq 500 prop-seg 1 phase-seg1 7 phase-seg2 7 "
                   "sjw 1\n"},
        OutputCase{"IpLinkThreeSamplesRecommended",
                   {"--rate", "125", "--samples", "3", "--format", "iplink", "--interface", "can1"},
                   "# MCP2515: 125 kbps, 16 MHz oscillator, SJW 1, 3 samples; 16:8:5:2, "
                   "sample point 87.50%, 125.00 kbps, error 0.0000%; kernel clock 8000000 Hz\n"
                   "# The timing can only be set while the interface is down: ip link set dev "
                   "can1 down first, ip link set dev can1 up after\n"
                   "ip link set dev can1 type can tq 500 prop-seg 8 phase-seg1 5 phase-seg2 2 "
                   "sjw 1 triple-sampling on\n"},
        // The network's 80 % at 125 kbps: 16:8:4:3 (81.25 %), not 16:8:5:2.
        OutputCase{"BytesNetworkSamplePoint",
                   {"--rate", "125", "--sample-point", "80", "--format", "bytes"},
                   "0x03, 0x9F, 0x02\n"},
        // A 10 m bus at 1000 kbps: only 08:4:1:2 covers 400 ns.
        OutputCase{"BytesTenMetresAt1000",
                   {"--rate", "1000", "--bus-length", "10", "--format", "bytes"},
                   "0x00, 0x83, 0x01\n"},
        // Register bytes back to their row, in the row formats.
        OutputCase{"DecodeBytes", {"--decode", "0x03, 0xBC, 0x01", "--format", "bytes"}, "0x03, 0xBC, 0x01\n"},
        OutputCase{"DecodeDefinesAsC",
                   {"--decode",
                    "#define MCP2515_CNF3 1 // ps2\n#define MCP2515_CNF1 0x03\n"
                    "#define MCP2515_CNF2 188",
                    "--rate", "125", "--format", "c"},
                   "/* MCP2515: 125 kbps, 16 MHz oscillator, SJW 1, 1 sample; 16:5:8:2, "
                   "sample point 87.50%, 125.00 kbps, error 0.0000% */\n"
                   "#define MCP2515_CNF1 0x03\n#define MCP2515_CNF2 0xBC\n"
                   "#define MCP2515_CNF3 0x01\n"},
        // 03BC01 at 8 MHz: 62.5 kbps.
        OutputCase{"DecodeCsvAtAnotherOscillator",
                   {"--decode", "03BC01", "--osc", "8", "--format", "csv"},
                   "No.,CNF1 (Hex),CNF2 (Hex),CNF3 (Hex),NBT:PS:PS1:PS2,Sample point,"
                   "Actual rate kbps,Error\r\n1,3,BC,1,16:5:8:2,87.50%,62.50,0.0000%\r\n"},
        OutputCase{"Version", {"--version"}, "quillon-calc " QUILLON_VERSION "\n"}),
    [](const testing::TestParamInfo<OutputCase>& info) { return info.param.name; });

TEST(Cli, DefaultTableListsEveryResult) {
    const Outcome run = English({"--rate", "125"});
    EXPECT_EQ(run.code, 0);
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 45u);
    EXPECT_EQ(lines[0], kEnglishHeader);
    EXPECT_EQ(lines[1], kFirstRow);
    EXPECT_EQ(lines[37], kRecommendedRow + kRecommendedMark);
    EXPECT_EQ(lines[44],
              " 44           7          83           1        08:4:1:2        75.00%  "
              "          125.00  0.0000%");
}

TEST(Cli, CsvHoldsEveryRowAsTheWindowShowsIt) {
    const Outcome run = English({"--rate", "125", "--format", "csv"});
    EXPECT_EQ(run.code, 0);
    const auto lines = Lines(run.out, "\r\n");
    ASSERT_EQ(lines.size(), 45u);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        const calc::TimingRequest request = *calc::MakeTimingRequest("125", "16", "1", false, false);
        const auto row = calc::FormatResultRow(static_cast<int>(i), calc::FindTimings(request)[i - 1]);
        std::string expected;
        for (const auto& cell : row) expected += (expected.empty() ? "" : ",") + cell;
        EXPECT_EQ(lines[i], expected);
    }
}

TEST(Cli, JsonParsesBackToTheResults) {
    const Outcome run = English({"--rate", "125", "--format", "json"});
    EXPECT_EQ(run.code, 0);
    const auto json = nlohmann::json::parse(run.out);
    ASSERT_EQ(json.size(), 44u);
    EXPECT_EQ(json[0]["cnf2"], 0xB0);
    EXPECT_EQ(json[0]["cnf2_text"], "B0");
    EXPECT_EQ(json[0]["linux_tq_ns"], 500);
    int recommended = 0;
    for (const auto& row : json) recommended += row["recommended"].get<bool>() ? 1 : 0;
    EXPECT_EQ(recommended, 1);
    EXPECT_EQ(json[36]["recommended"], true);

    const auto one = nlohmann::json::parse(English({"--rate", "125", "--format", "json", "--recommended"}).out);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]["row"], 37);
    EXPECT_EQ(one[0]["segments_text"], "16:8:5:2");
}

TEST(Cli, JsonHasTheBusFigures) {
    const Outcome run = English({"--rate", "1000", "--bus-length", "5", "--loop-delay", "100", "--format", "json"});
    EXPECT_EQ(run.code, 0);
    const auto json = nlohmann::json::parse(run.out);
    ASSERT_EQ(json.size(), 7u);
    // PropSeg 1 ... 4 of 125 ns: (62.5 - 100) / 5 < 0, (125 - 100) / 5 = 5 m,
    // (187.5 - 100) / 5 = 17.5 m, (250 - 100) / 5 = 30 m.
    const double longest[] = {-1, -1, 5, 5, 17.5, 17.5, 30};
    for (std::size_t i = 0; i < json.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(json[i]["prop_ns"], 125.0 * json[i]["prop_seg"].get<int>());
        if (longest[i] < 0) {
            EXPECT_TRUE(json[i]["longest_bus_m"].is_null());
        } else {
            EXPECT_EQ(json[i]["longest_bus_m"], longest[i]);
        }
        EXPECT_EQ(json[i]["covers_bus"], longest[i] >= 5);
        EXPECT_EQ(json[i]["sjw_within_phase_seg1"], true);
        EXPECT_EQ(json[i]["fit_for_bus"], longest[i] >= 5);
    }
}

TEST(Cli, DecodeJsonHasTheFieldsAndTheBrokenRules) {
    const Outcome run = English({"--decode", "83 3C C2", "--rate", "100", "--format", "json"});
    // SJW 3, BTLMODE 0 (PS2 = PS1 = 8), SOF and WAKFIL on: nothing broken,
    // but 90.91 kbps is not the 100 asked for.
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_EQ(run.err, "Rate 90.91 kbps, not the target 100 kbps (error -9.0909 %)\n");
    const auto json = nlohmann::json::parse(run.out);
    ASSERT_EQ(json.size(), 1u);
    EXPECT_EQ(json[0]["segments_text"], "22:5:8:8");
    EXPECT_EQ(json[0]["fields"]["btlmode"], 0);
    EXPECT_EQ(json[0]["fields"]["sof"], 1);
    EXPECT_EQ(json[0]["fields"]["wakfil"], 1);
    EXPECT_EQ(json[0]["phase_seg2_from_phase_seg1"], true);
    EXPECT_EQ(json[0]["target_given"], true);
    EXPECT_TRUE(json[0]["broken_rules"].empty());
    EXPECT_FALSE(json[0].contains("recommended"));

    // Bytes that decode but break a rule: the row on standard output, the
    // rule on standard error, exit 1.
    const Outcome sjw = English({"--decode", "C3 80 07", "--format", "bytes"});
    EXPECT_EQ(sjw.code, 1);
    EXPECT_EQ(sjw.out, "0xC3, 0x80, 0x07\n");
    EXPECT_NE(sjw.err.find("SJW 4 is longer than phase segment 1 (1 TQ)"), std::string::npos);

    const Outcome broken = English({"--decode", "03 BC 29", "--format", "json"});
    EXPECT_EQ(broken.code, 1);
    const auto rules = nlohmann::json::parse(broken.out)[0]["broken_rules"];
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0]["rule"], "unimplemented_bits_set");
    EXPECT_EQ(broken.err, rules[0]["text"].get<std::string>() + "\n");
}

// The bit drawing as the window exports it, for a row (the recommended one
// unless --row names another) and for decoded bytes, in both languages.
TEST(Cli, SvgIsTheWindowsDrawing) {
    const auto request = *calc::MakeTimingRequest("1000", "16", "1", false, false);
    const auto bus = *calc::MakeBusRequest("40", "", "");
    const auto results = calc::FindTimings(request);
    for (const auto& [env, language] :
         {std::pair{kEnglish, calc::Language::English}, std::pair{kChinese, calc::Language::Chinese}}) {
        const Outcome third = RunCalc({"--rate", "1000", "--bus-length", "40", "--format", "svg", "--row", "3"}, env);
        EXPECT_EQ(third.code, 0) << third.err;
        EXPECT_EQ(third.out, calc::BitDrawingDocument(calc::DescribeBitDrawing(request, bus, results[2], language)));
        const auto setting = calc::Decode({0xC3, 0x80, 0x07}, 16e6, std::nullopt, calc::BusRequest{});
        const Outcome decoded = RunCalc({"--decode", "C3 80 07", "--format", "svg"}, env);
        EXPECT_EQ(decoded.code, 1);
        EXPECT_EQ(decoded.out,
                  calc::BitDrawingDocument(calc::DescribeBitDrawing(setting, calc::BusRequest{}, language)));
        EXPECT_FALSE(decoded.err.empty());
    }
    const Outcome recommended = English({"--rate", "125", "--format", "svg"});
    const auto defaults = *calc::MakeTimingRequest("125", "16", "1", false, false);
    const auto found = calc::FindTimings(defaults);
    EXPECT_EQ(recommended.out, calc::BitDrawingDocument(calc::DescribeBitDrawing(
                                   defaults, calc::BusRequest{}, found[*calc::RecommendedIndex(defaults, {}, found)],
                                   calc::Language::English)));
    // No row fit for the bus: nothing is drawn as recommended.
    const Outcome none = English({"--rate", "1000", "--bus-length", "100", "--format", "svg"});
    EXPECT_EQ(none.code, 1);
    EXPECT_EQ(none.out, "");
    // One file draws one set: a header with two is refused, saying so.
    const Outcome two = English({"--decode",
                                 "#define A_16MHz_500kBPS_CFG1 0x00\n#define A_16MHz_500kBPS_CFG2 0xF0\n"
                                 "#define A_16MHz_500kBPS_CFG3 0x86\n#define B_16MHz_250kBPS_CFG1 0x41\n"
                                 "#define B_16MHz_250kBPS_CFG2 0xF1\n#define B_16MHz_250kBPS_CFG3 0x85\n",
                                 "--format", "svg"});
    EXPECT_EQ(two.code, 64);
    EXPECT_EQ(two.out, "");
    EXPECT_EQ(two.err,
              "--format svg draws one set of register values; this text holds 2: check them "
              "one at a time.\n");
}

TEST(Cli, HeavyRequestListsEveryResult) {
    // 10.5 kbps at 16 MHz within 1 %: 343 settings, in the table, CSV and JSON alike.
    const std::vector<std::string> heavy = {"--rate", "10.5", "--osc", "16", "--tolerance"};
    auto with = [&](std::vector<std::string> extra) {
        extra.insert(extra.begin(), heavy.begin(), heavy.end());
        return English(extra);
    };
    const Outcome table = with({});
    EXPECT_EQ(table.code, 0);
    EXPECT_EQ(Lines(table.out).size(), 344u);
    EXPECT_EQ(Lines(with({"--format", "csv"}).out, "\r\n").size(), 344u);
    EXPECT_EQ(nlohmann::json::parse(with({"--format", "json"}).out).size(), 343u);
    EXPECT_EQ(Lines(table.out)[1],
              "  1          1F          BE           7        24:7:8:8        66.67%  "
              "           10.42  -0.7937%");
}

// ---------------------------------------------------------------- language

// Every environment of the shared table, as the variables a shell would set.
TEST(Cli, HeadersAndMessagesFollowTheEnvironment) {
    const std::string chineseHeader =
        "序号  CNF1 (Hex)  CNF2 (Hex)  CNF3 (Hex)  NBT:PS:PS1:PS2  采样点位置 Sampling`Points  "
        "实际波特率 Kbps     误差";
    std::ifstream file(QUILLON_LANGUAGE_CASES);
    const auto cases = nlohmann::json::parse(file)["environments"];
    ASSERT_FALSE(cases.empty());
    for (const auto& c : cases) {
        std::vector<std::string> env;
        for (const auto& [name, value] : c["env"].items()) env.push_back(name + "=" + value.get<std::string>());
        SCOPED_TRACE(c["env"].dump());
        const bool english = c["language"] == "en";
        const Outcome run = RunCalc({"--rate", "125", "--row", "1"}, env);
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(Lines(run.out).at(0), english ? kEnglishHeader : chineseHeader);
        const Outcome refused = RunCalc({"--rate", "125", "--sjw", "5"}, env);
        EXPECT_EQ(refused.err,
                  std::string(calc::RequestErrorMessage(calc::RequestError::SjwOutOfRange,
                                                        english ? calc::Language::English : calc::Language::Chinese)) +
                      "\n");
    }
    const Outcome c = RunCalc({"--rate", "125", "--format", "c", "--row", "1"}, kChinese);
    EXPECT_EQ(Lines(c.out).at(0),
              "/* MCP2515：波特率 125 Kbps，晶振 16 MHz，SJW 1，采样 1 次；16:1:7:7，"
              "采样点 56.25%，实际波特率 125.00 Kbps，误差 0.0000% */");
}

// ---------------------------------------------------------------- headers

std::string Header(const std::string& name) { return std::string(QUILLON_TEST_HEADERS) + "/" + name; }

const std::string kAddressesAndOneSet =
    "#define MCP_CNF3 0x28\n#define MCP_CNF2 0x29\n#define MCP_CNF1 0x2A\n"
    "#define MCP_16MHz_500kBPS_CFG1 (0x00)\n#define MCP_16MHz_500kBPS_CFG2 (0xF0)\n"
    "#define MCP_16MHz_500kBPS_CFG3 (0x86)";

struct HeaderCase {
    const char* name;
    std::vector<std::string> args;
    int code;
    std::string out;  // the whole output, or its last line when lastLine
    std::string err;
    bool lastLine = false;
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class HeaderCheck : public testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderCheck, OutputErrorsAndExitCode) {
    const Outcome run = English(GetParam().args);
    EXPECT_EQ(run.code, GetParam().code) << run.out << run.err;
    if (GetParam().lastLine) {
        const auto lines = Lines(run.out);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), GetParam().out);
    } else {
        EXPECT_EQ(run.out, GetParam().out);
    }
    EXPECT_EQ(run.err, GetParam().err);
}

INSTANTIATE_TEST_SUITE_P(
    Cli, HeaderCheck,
    testing::Values(
        // The values, not the addresses defined beside them.
        HeaderCase{"AddressesBesideOneSet",
                   {"--decode", kAddressesAndOneSet, "--osc", "16", "--rate", "500", "--format", "bytes"},
                   0,
                   "0x00, 0xF0, 0x86\n",
                   "MCP: addresses of the registers, not values\n"},
        // A library's 20 kbps where 50 are claimed: missed, with or without the tolerance.
        HeaderCase{"MissedRate",
                   {"--decode", "18 B6 04", "--osc", "20", "--rate", "50", "--format", "bytes"},
                   1,
                   "0x18, 0xB6, 0x04\n",
                   "Rate 20.00 kbps, not the target 50 kbps (error -60.0000 %)\n"},
        HeaderCase{"MissedRateWithTolerance",
                   {"--decode", "18 B6 04", "--osc", "20", "--rate", "50", "--tolerance", "--format", "csv"},
                   1,
                   "No.,CNF1 (Hex),CNF2 (Hex),CNF3 (Hex),NBT:PS:PS1:PS2,Sample point,Actual rate kbps,"
                   "Error\r\n1,18,B6,4,20:7:7:5,75.00%,20.00,-60.0000%\r\n",
                   "Rate 20.00 kbps, not the target 50 kbps (error -60.0000 %)\n"},
        // The user's rate is judged as the search would: exactly, or within +/-1 %.
        HeaderCase{"RateJustOff",
                   {"--decode", "03BC01", "--rate", "124", "--format", "bytes"},
                   1,
                   "0x03, 0xBC, 0x01\n",
                   "Rate 125.00 kbps, not the target 124 kbps (error +0.8065 %)\n"},
        HeaderCase{"RateOffByLessThanTheErrorColumnShows",
                   {"--decode", "03BC01", "--rate", "125.00001", "--format", "bytes"},
                   0,
                   "0x03, 0xBC, 0x01\n",
                   ""},
        HeaderCase{"RateWithinTolerance",
                   {"--decode", "03BC01", "--rate", "124", "--tolerance", "--format", "bytes"},
                   0,
                   "0x03, 0xBC, 0x01\n",
                   ""},
        // One set: its name's oscillator and rate, unless the user gives them.
        HeaderCase{"OneSetAtItsClaims",
                   {"--decode", "#define CNF1_8MHZ_125K 1\n#define CNF2_8MHZ_125K 0xB1\n#define CNF3_8MHZ_125K 0x85",
                    "--format", "bytes"},
                   0,
                   "0x01, 0xB1, 0x85\n",
                   ""},
        // 33.333 kbps named without its third is the rate its name means.
        HeaderCase{"OneSetNamedWithoutItsThird",
                   {"--decode", "#define CNF1_16MHZ_33K 0x4E\n#define CNF2_16MHZ_33K 0xF1\n#define CNF3_16MHZ_33K 0x85",
                    "--format", "bytes"},
                   0,
                   "0x4E, 0xF1, 0x85\n",
                   ""},
        HeaderCase{"OneSetNamedWithoutItsThirdStillJudged",
                   {"--decode", "#define CNF1_16MHZ_33K 0x4F\n#define CNF2_16MHZ_33K 0xF1\n#define CNF3_16MHZ_33K 0x85",
                    "--format", "bytes"},
                   1,
                   "0x4F, 0xF1, 0x85\n",
                   "Rate 31.25 kbps, not the 33 kbps its name claims (error -5.3030 %)\n"},
        HeaderCase{"OneSetTheUsersOscillatorWins",
                   {"--decode", "#define CNF1_8MHZ_125K 1\n#define CNF2_8MHZ_125K 0xB1\n#define CNF3_8MHZ_125K 0x85",
                    "--osc", "16", "--format", "bytes"},
                   1,
                   "0x01, 0xB1, 0x85\n",
                   "Rate 250.00 kbps, not the 125 kbps its name claims (error +100.0000 %)\n"},
        // The kernel refuses phase-seg2 1: no command; the comment's rate as the table writes it.
        HeaderCase{"IpLinkTheKernelRefuses",
                   {"--decode", "C0 BF 00", "--format", "iplink"},
                   1,
                   "# MCP2515: 444.44 kbps, 16 MHz oscillator, SJW 4, 1 sample; 18:8:8:1, sample point "
                   "94.44%, 444.44 kbps, error 0.0000%; kernel clock 8000000 Hz\n"
                   "# No exact ip link command for this row: phase-seg2 is 1 TQ, where the kernel takes 2 ~ 8.\n",
                   "PHSEG2 is 0: phase segment 2 of 1 TQ, where the chip needs 2 ~ 8 TQ\n"
                   "Phase segment 2 (1 TQ) is not longer than SJW 4: a resynchronisation could shorten it "
                   "to nothing\n"},
        HeaderCase{"IpLinkTseg1",
                   {"--decode", "00 80 01", "--format", "iplink"},
                   1,
                   "# No exact ip link command for this row: prop-seg + phase-seg1 is 2 TQ, where the kernel "
                   "takes 3 ~ 16.",
                   "The bit time of 5 TQ is shorter than 8 TQ: the chip needs 8 ~ 25 TQ\n",
                   true},
        HeaderCase{"IpLinkSjwAbovePhaseSeg2",
                   {"--decode", "C0 BF 02", "--format", "iplink"},
                   1,
                   "# No exact ip link command for this row: the kernel refuses an sjw longer than "
                   "phase-seg2 (4 > 3).",
                   "Phase segment 2 (3 TQ) is not longer than SJW 4: a resynchronisation could shorten it "
                   "to nothing\n",
                   true},
        // Many sets, each block titled with its set.
        HeaderCase{"SetsAsBytes",
                   {"--decode-file", Header("cnf_suffix_names.h"), "--format", "bytes"},
                   0,
                   "# 125K\n0x03, 0xF0, 0x86\n\n# 250K\n0x41, 0xF1, 0x85\n\n# 33K3\n0x4E, 0xF1, 0x85\n",
                   ""},
        HeaderCase{"SetsAsCWithAddresses",
                   {"--decode",
                    "#define CNF1 0x2A\n#define CNF2 0x29\n#define CNF3 0x28\n#define A_16MHZ_500K_CNF1 0\n"
                    "#define A_16MHZ_500K_CNF2 0xF0\n#define A_16MHZ_500K_CNF3 0x86\n{0xC0, 0xBF, 0x00} // 8MHz\n",
                    "--format", "c"},
                   1,
                   "/* line 1 */\n/* addresses of the registers, not values */\n\n/* A_16MHZ_500K */\n"
                   "/* MCP2515: 500 kbps, 16 MHz oscillator, SJW 1, 3 samples; 16:1:7:7, sample point 56.25%, "
                   "500.00 kbps, error 0.0000% */\n"
                   "#define MCP2515_A_16MHZ_500K_CNF1 0x00\n#define MCP2515_A_16MHZ_500K_CNF2 0xF0\n"
                   "#define MCP2515_A_16MHZ_500K_CNF3 0x86\n\n/* 8MHz */\n"
                   "/* MCP2515: 222.22 kbps, 8 MHz oscillator, SJW 4, 1 sample; 18:8:8:1, sample point 94.44%, "
                   "222.22 kbps, error 0.0000% */\n"
                   "#define MCP2515_8MHZ_CNF1 0xC0\n#define MCP2515_8MHZ_CNF2 0xBF\n#define MCP2515_8MHZ_CNF3 0x00\n",
                   "8MHz: PHSEG2 is 0: phase segment 2 of 1 TQ, where the chip needs 2 ~ 8 TQ\n"
                   "8MHz: Phase segment 2 (1 TQ) is not longer than SJW 4: a resynchronisation could shorten it "
                   "to nothing\n"},
        HeaderCase{"SetsAsTable",
                   {"--decode-file", Header("setting_names.h")},
                   1,
                   "Set                    Oscillator MHz  Claimed kbps  CNF1, CNF2, CNF3  Rate kbps      Error  "
                   "Sample point  Verdict\n"
                   "SETTING_16M_1MBPS                  16          1000  0x00, 0xD0, 0x82    1000.00    0.0000%  "
                   "      62.50%  ok\n"
                   "SETTING_16M_83K3BPS                16          83.3  0x05, 0xB0, 0x06      83.33    0.0400%  "
                   "      56.25%  ok\n"
                   "SETTING_MHZ_8_500KBPS               8           500  0x00, 0x90, 0x82     500.00    0.0000%  "
                   "      62.50%  ok\n"
                   "SETTING_16M_1000KBPS               16          1000  0xC0, 0xBF, 0x00     444.44  -55.5556%  "
                   "      94.44%  rate missed: -55.5556 % from 1000 kbps, breaks 2 rules\n",
                   "SETTING_16M_1000KBPS: Rate 444.44 kbps, not the 1000 kbps its name claims (error -55.5556 %)\n"
                   "SETTING_16M_1000KBPS: PHSEG2 is 0: phase segment 2 of 1 TQ, where the chip needs 2 ~ 8 TQ\n"
                   "SETTING_16M_1000KBPS: Phase segment 2 (1 TQ) is not longer than SJW 4: a resynchronisation "
                   "could shorten it to nothing\n"},
        HeaderCase{"SetsAsCsv",
                   {"--decode-file", Header("cnf_suffix_names.h"), "--format", "csv", "--osc", "16"},
                   0,
                   "Set,Oscillator MHz,Claimed kbps,CNF1 (Hex),CNF2 (Hex),CNF3 (Hex),NBT:PS:PS1:PS2,Sample point,"
                   "Actual rate kbps,Error,Verdict\r\n"
                   "125K,16,125,3,F0,86,16:1:7:7,56.25%,125.00,0.0000%,ok\r\n"
                   "250K,16,250,41,F1,85,16:2:7:6,62.50%,250.00,0.0000%,ok\r\n"
                   "33K3,16,33.3,4E,F1,85,16:2:7:6,62.50%,33.33,0.1001%,ok\r\n",
                   ""},
        HeaderCase{"OnlyAddresses",
                   {"--decode", "#define CNF1 0x2A\n#define CNF2 0x29\n#define CNF3 0x28\n"},
                   64,
                   "",
                   "The text holds only the addresses of the registers (0x2A, 0x29, 0x28), not their values.\n"},
        HeaderCase{"FileTooLarge",
                   {"--decode-file", "/dev/zero"},
                   64,
                   "",
                   "/dev/zero is larger than 16 MiB: not a header to check.\n"},
        HeaderCase{"FileMissing",
                   {"--decode-file", "/nonexistent/can.h"},
                   66,
                   "",
                   "quillon-calc: /nonexistent/can.h: No such file or directory\n"}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

TEST(Cli, DecodeFileReadsStandardInputAndExcludesDecode) {
    const Outcome run = RunCalc({"--decode-file", "-", "--format", "json"}, kEnglish, Header("mcp_cfg_names.h"));
    EXPECT_EQ(run.code, 1) << run.err;
    const auto sets = nlohmann::json::parse(run.out);
    ASSERT_EQ(sets.size(), 8u);
    const std::vector<std::string> verdicts = {"register_addresses", "ok", "ok",         "ok", "ok",
                                               "breaks_rules",       "ok", "rate_missed"};
    for (std::size_t i = 0; i < verdicts.size(); ++i) EXPECT_EQ(sets[i]["verdict"], verdicts[i]) << i;
    EXPECT_EQ(sets[7]["set"], "MCP_20MHz_50kBPS");
    EXPECT_EQ(sets[7]["claimed_oscillator_mhz"], 20.0);
    EXPECT_EQ(sets[7]["claimed_rate_kbps"], 50.0);
    EXPECT_EQ(sets[7]["actual_rate_bps"], 20000.0);
    EXPECT_EQ(sets[7]["cnf1_text"], "18");
    EXPECT_EQ(sets[0]["cnf1"], 0x2A);
    EXPECT_FALSE(sets[0].contains("actual_rate_bps"));

    const Outcome both = English({"--decode", "03BC01", "--decode-file", Header("mcp_cfg_names.h")});
    EXPECT_EQ(both.code, 64);
    EXPECT_NE(both.err.find("does not go with"), std::string::npos) << both.err;
}

// ---------------------------------------------------------------- reading

// A text read only in part is refused (2) with what it would have been read
// as and what to type; the same request cleanly typed runs.
TEST(Cli, ValuesReadOnlyInPartAreRefused) {
    struct Case {
        std::vector<std::string> noted;
        std::vector<std::string> plain;  // the same request, cleanly typed
        std::vector<std::string> refusals;
    };
    const Case cases[] = {
        {{"--rate", "83,333", "--tolerance"},
         {"--rate", "83.333", "--tolerance"},
         {"--rate 83,333 is refused: it would be read as 83 kbps: the text from ',' on is not a "
          "number here; for 83.333 type a point. Type --rate 83.333."}},
        {{"--rate", "125🚗", "--sjw", "2abc"},
         {"--rate", "125", "--sjw", "2"},
         {"--rate 125🚗 is refused: it would be read as 125 kbps: the text from '🚗' on is not a "
          "number here. Type --rate 125.",
          "--sjw 2abc is refused: it would be read as SJW 2: the text from 'a' on is not a number "
          "here. Type --sjw 2."}},
        {{"--rate", "125", "--sjw", "1.5", "--format", "bytes"},
         {"--rate", "125", "--sjw", "2", "--format", "bytes"},
         {"--sjw 1.5 is refused: it would be read as SJW 2: SJW is a whole number of TQ, so 1.5, "
          "halfway, is rounded to the even 2. Type --sjw 2."}},
        {{"--rate", "500", "--bus-length", "0x7D", "--loop-delay", "150 nsec", "--format", "json"},
         {"--rate", "500", "--bus-length", "0", "--loop-delay", "150", "--format", "json"},
         {"--bus-length 0x7D is refused: it would be read as 0 m: the text from 'x' on is not a "
          "number here. Type --bus-length 0.",
          "--loop-delay 150 nsec is refused: it would be read as 150 ns: the text from 'n' on is "
          "not a number here. Type --loop-delay 150."}},
        // Refused whatever the value read would have given: no result, or a
        // refused SJW.
        {{"--rate", "1,000"},
         {"--rate", "1.000"},
         {"--rate 1,000 is refused: it would be read as 1 kbps: the text from ',' on is not a "
          "number here; for 1.000 type a point. Type --rate 1.000."}},
        {{"--rate", "125", "--sjw", "5x"},
         {"--rate", "125", "--sjw", "4"},
         {"--sjw 5x is refused: it would be read as SJW 5: the text from 'x' on is not a number "
          "here. Type --sjw 5."}},
        {{"--decode", "03 BC 01", "--osc", "16,384"},
         {"--decode", "03 BC 01", "--osc", "16.384"},
         {"--osc 16,384 is refused: it would be read as 16 MHz: the text from ',' on is not a "
          "number here; for 16.384 type a point. Type --osc 16.384."}},
        {{"--rate", "125", "--osc", "11,0592", "--format", "bytes"},
         {"--rate", "125", "--osc", "11.0592", "--format", "bytes", "--tolerance"},
         {"--osc 11,0592 is refused: it would be read as 11 MHz: the text from ',' on is not a "
          "number here; for 11.0592 type a point. Type --osc 11.0592."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.noted[1]);
        const Outcome noted = English(c.noted);
        const Outcome plain = English(c.plain);
        EXPECT_EQ(noted.code, 2);
        EXPECT_EQ(noted.out, "");
        std::string refusals;
        for (const std::string& refusal : c.refusals) refusals += refusal + "\n";
        EXPECT_EQ(noted.err, refusals);
        EXPECT_NE(plain.code, 2) << plain.err;
    }
    // Clean texts with their units say nothing.
    const Outcome clean = English({"--rate", "125 kbps", "--osc", "16MHz", "--sjw", "1 TQ", "--bus-length", "40 m",
                                   "--loop-delay", "150ns", "--sample-point", "87.5 %"});
    EXPECT_EQ(clean.code, 0);
    EXPECT_EQ(clean.err, "");
    const Outcome chinese = RunCalc({"--rate", "83,333", "--row", "1"}, kChinese);
    EXPECT_EQ(chinese.code, 2);
    EXPECT_EQ(chinese.err,
              "--rate “83,333” 不予接受：它会读作 83 Kbps：从 “,” 起不是数字的一部分；如要输入 "
              "83.333，请用小数点。请输入 --rate 83.333。\n");
}

// ---------------------------------------------------------------- the bus

TEST(Cli, TableMarksTheRowsAndSaysWhenNoneFits) {
    // 1000 kbps on 10 m: only 08:4:1:2 covers the 400 ns round trip.
    const Outcome ten = English({"--rate", "1000", "--bus-length", "10"});
    EXPECT_EQ(ten.code, 0);
    EXPECT_EQ(ten.err, "");
    const auto lines = Lines(ten.out);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], kEnglishHeader);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const bool best = lines[i].find("08:4:1:2") != std::string::npos;
        EXPECT_TRUE(
            lines[i].ends_with(best ? "0.0000%  * recommended" : "0.0000%  ! propagation segment short of the bus"));
    }

    // 100 m: every row marked, and why none fits on standard error, for the
    // table and the CSV file alike; the rows are listed all the same.
    const std::string why =
        "No row's propagation segment covers a 100 m bus (loop delay 150 ns): the longest bus of "
        "these rows is 20 m. At 16 MHz the highest listed rate with a row fit for this bus is "
        "400 kbps. No listed oscillator gives one at this rate either.\n";
    const Outcome hundred = English({"--rate", "1000", "--bus-length", "100", "--format", "table"});
    EXPECT_EQ(hundred.code, 0);
    EXPECT_EQ(hundred.err, why);
    const auto marked = Lines(hundred.out);
    ASSERT_EQ(marked.size(), 8u);
    for (std::size_t i = 1; i < marked.size(); ++i) {
        EXPECT_TRUE(marked[i].ends_with("  ! propagation segment short of the bus")) << marked[i];
    }
    const Outcome csv = English({"--rate", "1000", "--bus-length", "100", "--format", "csv"});
    EXPECT_EQ(csv.code, 0);
    EXPECT_EQ(csv.err, why);
    EXPECT_EQ(csv.out.find('!'), std::string::npos);

    // SJW 4 at 125 kbps: the rows whose phase segment 1 is shorter say so.
    const Outcome sjw = English({"--rate", "125", "--sjw", "4"});
    EXPECT_NE(sjw.out.find("  ! SJW longer than phase segment 1\n"), std::string::npos);
}

TEST(Cli, JsonRowsCarryTheOscillatorTolerance) {
    const auto json = nlohmann::json::parse(English({"--rate", "125", "--format", "json"}).out);
    ASSERT_EQ(json.size(), 44u);
    const calc::TimingRequest request = *calc::MakeTimingRequest("125", "16", "1", false, false);
    const auto results = calc::FindTimings(request);
    bool sjw = false, phase = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        SCOPED_TRACE(i);
        const calc::SettingDetails details = calc::DescribeSetting(request, results[i]);
        EXPECT_EQ(json[i]["oscillator_tolerance"].get<double>(), details.ToleranceFraction);
        const bool bySjw = details.LimitedBy == calc::ToleranceLimit::Sjw;
        EXPECT_EQ(json[i]["tolerance_limited_by"], bySjw ? "sjw" : "phase_segments");
        (bySjw ? sjw : phase) = true;
    }
    EXPECT_TRUE(sjw && phase);
    // The first row, 16:1:7:7 with SJW 1: 1 / (20 x 16).
    EXPECT_EQ(json[0]["oscillator_tolerance"].get<double>(), 0.003125);
    EXPECT_EQ(json[0]["tolerance_limited_by"], "sjw");
}

// ---------------------------------------------------------------- failures

struct FailureCase {
    const char* name;
    std::vector<std::string> args;
    int code;
    const char* errPart;  // a part of the message, or nullptr
};

constexpr const char* kSeeHelp = "Run quillon-calc --help for more information.\n";

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class Failure : public testing::TestWithParam<FailureCase> {};

TEST_P(Failure, ExitCodeAndMessageOnStandardError) {
    const Outcome run = English(GetParam().args);
    EXPECT_EQ(run.code, GetParam().code) << run.out << run.err;
    EXPECT_EQ(run.out, "");
    ASSERT_NE(run.err, "");
    EXPECT_EQ(run.err.back(), '\n');
    if (GetParam().errPart != nullptr) {
        EXPECT_NE(run.err.find(GetParam().errPart), std::string::npos) << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cli, Failure,
    testing::Values(
        FailureCase{"NoRate", {}, 64, "--rate is required"},
        FailureCase{"UnknownFormat", {"--rate", "125", "--format", "xml"}, 64, kSeeHelp},
        // Only a format's name is one: not its number, not in capitals.
        FailureCase{"FormatAsANumber",
                    {"--rate", "125", "--format", "2"},
                    64,
                    "--format 2 is not one of {table,csv,json,c,bytes,iplink,svg,networkd,interfaces,overlay}.\n"},
        FailureCase{"FormatInCapitals",
                    {"--decode", "03 BC 01", "--format", "CSV"},
                    64,
                    "--format CSV is not one of {table,csv,json,c,bytes,iplink,svg,networkd,interfaces,overlay}.\n"},
        FailureCase{"TwoSamples", {"--rate", "125", "--samples", "2"}, 64, kSeeHelp},
        FailureCase{"RowZero", {"--rate", "125", "--row", "0"}, 64, kSeeHelp},
        FailureCase{"RowNotANumber", {"--rate", "125", "--row", "x"}, 64, kSeeHelp},
        FailureCase{"UnknownOption", {"--rate", "125", "--bogus"}, 64, kSeeHelp},
        FailureCase{"Positional", {"125"}, 64, kSeeHelp}, FailureCase{"MissingValue", {"--rate"}, 64, kSeeHelp},
        FailureCase{"RowWithRecommended", {"--rate", "125", "--row", "2", "--recommended"}, 64, kSeeHelp},
        FailureCase{"RowBeyondResults", {"--rate", "125", "--row", "45"}, 64, "--row 45"},
        FailureCase{"SjwFive", {"--rate", "125", "--sjw", "5"}, 2, "SJW"},
        FailureCase{"SjwZero", {"--rate", "125", "--sjw", "0.4"}, 2, "SJW"},
        FailureCase{"NegativeRate", {"--rate", "-125"}, 2, "bit rate"},
        FailureCase{"NegativeOscillator", {"--rate", "125", "--osc=-16"}, 2, "oscillator"},
        FailureCase{"ZeroRateAndOscillator", {"--rate", "0", "--osc", "0"}, 2, "is 0 kbps"},
        FailureCase{"NegativeBusLength", {"--rate", "125", "--bus-length", "-1"}, 2, "bus length"},
        FailureCase{"UnreadableLoopDelay", {"--rate", "125", "--loop-delay", "fast"}, 2, "loop delay"},
        FailureCase{"SamplePointBelow50", {"--rate", "125", "--sample-point", "40"}, 2, "50 ~ 100 %"},
        FailureCase{
            "NoRowFitFor100m", {"--rate", "1000", "--bus-length", "100", "--recommended"}, 1, "covers a 100 m bus"},
        FailureCase{"DecodeUnreadable", {"--decode", "03 BG 01"}, 64, "character 5"},
        FailureCase{"DecodeTwoBytes", {"--decode", "03 BC"}, 64, "Found 2 bytes"},
        FailureCase{"DecodeBadOscillator", {"--decode", "03 BC 01", "--osc", "x"}, 2, "oscillator"},
        FailureCase{"DecodeWithRecommended", {"--decode", "03 BC 01", "--recommended"}, 64, kSeeHelp},
        FailureCase{"NoSettingAt666", {"--rate", "666"}, 1, nullptr},
        FailureCase{"NoSettingAt666Bytes", {"--rate", "666", "--format", "bytes"}, 1, nullptr},
        FailureCase{"NoSettingAt666Row", {"--rate", "666", "--row", "1"}, 1, nullptr},
        FailureCase{"UnreadableRate", {"--rate", "abc"}, 2, nullptr}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// A network of nodes: no plan is 1, refused parameters 2, a node that cannot
// be read 64.
INSTANTIATE_TEST_SUITE_P(
    Network, Failure,
    testing::Values(
        FailureCase{"NodeWithoutRate", {"--node", "16"}, 64, "--rate is required"},
        FailureCase{"NodeBadName", {"--rate", "250", "--node", "a b=16"}, 64, "a name is"},
        FailureCase{"NodeBadOscillator", {"--rate", "250", "--node", "a=x"}, 64, "oscillator"},
        FailureCase{"NodeBadBytes", {"--rate", "250", "--node", "a=16:03 BG 01"}, 64, "character 5"},
        FailureCase{"NodeWithOsc", {"--rate", "250", "--node", "16", "--osc", "8"}, 64, kSeeHelp},
        FailureCase{"NodeWithSjw", {"--rate", "250", "--node", "16", "--sjw", "2"}, 64, kSeeHelp},
        FailureCase{"NodeWithDecode", {"--rate", "250", "--node", "16", "--decode", "03 BC 01"}, 64, kSeeHelp},
        FailureCase{"NodeWithRow", {"--rate", "250", "--node", "16", "--row", "1"}, 64, kSeeHelp},
        FailureCase{"NodeAsCsv", {"--rate", "250", "--node", "16", "--format", "csv"}, 64, "--format csv"},
        FailureCase{"NodeRateZero", {"--rate", "0", "--node", "16"}, 2, "bit rate"},
        // Below 1 bit/s: the real lower limit.
        FailureCase{"NodeRateBelowLowest",
                    {"--rate", "0.0001", "--node", "16"},
                    2,
                    "The bit rate must be at least 0.001 kbps (1 bit/s), for example 125.\n"},
        FailureCase{"DecodeRateBelowLowest", {"--decode", "03 BC 01", "--rate", "0.0001"}, 2, "at least 0.001 kbps"},
        FailureCase{"NodeBusRefused", {"--rate", "250", "--node", "16", "--bus-length", "-1"}, 2, "bus length"},
        FailureCase{"FixedNodeAtAnotherRate",
                    {"--rate", "250", "--node", "new=8", "--node", "old=16:03 BC 01"},
                    1,
                    "New bytes for node old"},
        FailureCase{"NodeLoopDelayOfNoNode",
                    {"--rate", "250", "--node", "a=16", "--node-loop-delay", "b=210"},
                    64,
                    "no --node is named b"},
        FailureCase{"NodeLoopDelayNegative",
                    {"--rate", "250", "--node", "a=16", "--node-loop-delay", "a=-1"},
                    64,
                    "loop delay"},
        FailureCase{"NodeLoopDelayWithoutNode", {"--rate", "250", "--node-loop-delay", "a=1"}, 64, kSeeHelp},
        FailureCase{"NodeCannotMakeTheRate",
                    {"--rate", "1000", "--tolerance", "--node", "16", "--node", "uart=11.0592"},
                    1,
                    "Node uart (11.0592 MHz)"},
        // Node values read only in part are refused as the other options are.
        FailureCase{"NodeOscillatorComma",
                    {"--rate", "125", "--node", "a=16", "--node", "b=11,0592"},
                    2,
                    "Node b: 11,0592 was read as 11 MHz: the text from ',' on is not a number here; for "
                    "11.0592 type a point.\n"},
        FailureCase{"NodeOscillatorHalf", {"--rate", "125", "--node", "a=16,5"}, 2, "for 16.5 type a point"},
        FailureCase{"NodeOscillatorLetter", {"--rate", "125", "--node", "a=16x"}, 2, "Node a: 16x was read as 16 MHz"},
        FailureCase{"NodeLoopDelayLetter",
                    {"--rate", "125", "--node", "a=16", "--node-loop-delay", "a=150x"},
                    2,
                    "Node a: 150x was read as 150 ns"},
        FailureCase{
            "NodeLoopDelayEmpty", {"--rate", "125", "--node", "a=16", "--node-loop-delay", "a="}, 64, "loop delay"},
        FailureCase{"NodeLoopDelayWithoutEquals",
                    {"--rate", "125", "--node", "a=16", "--node-loop-delay", "a"},
                    64,
                    "loop delay"},
        FailureCase{"NodeLoopDelayTwice",
                    {"--rate", "125", "--node", "a=16", "--node-loop-delay", "a=100", "--node-loop-delay", "a=200"},
                    64,
                    "--node-loop-delay a=200: node a is given more than once."},
        // Clocks.
        FailureCase{"NodeClockOfNoNode",
                    {"--rate", "125", "--node", "a=16", "--node-clock", "b=30"},
                    64,
                    "--node-clock b=30: no --node is named b."},
        FailureCase{"NodeClockTwice",
                    {"--rate", "125", "--node", "a=16", "--node-clock", "a=30", "--node-clock", "a=0.5%"},
                    64,
                    "--node-clock a=0.5%: node a is given more than once."},
        FailureCase{"NodeClockNoNumber",
                    {"--rate", "125", "--node", "a=16", "--node-clock", "a=fast"},
                    64,
                    "clock tolerance must be 0 ~ 50000 ppm"},
        FailureCase{"NodeClockEmpty", {"--rate", "125", "--node", "a=16", "--node-clock", "a="}, 64, "clock tolerance"},
        FailureCase{
            "NodeClockTooPoor", {"--rate", "125", "--node", "a=16", "--node-clock", "a=6%"}, 64, "clock tolerance"},
        FailureCase{"NodeClocksTooPoorToPlan",
                    {"--rate", "500", "--tolerance", "--node", "a=16", "--node", "b=20", "--node-clock", "a=1.6%",
                     "--node-clock", "b=1.6%"},
                    1,
                    "No choice holds the nodes' clocks"},
        FailureCase{"NodeClockWithoutNode", {"--rate", "125", "--node-clock", "a=1"}, 64, kSeeHelp},
        // Names that would define the same macros.
        FailureCase{"NodeNamesEqual",
                    {"--rate", "125", "--node", "a=16", "--node", "a=8"},
                    64,
                    "The node names a and a define the same macros (A_MCP2515_CNF1)"},
        FailureCase{"NodeNamesInCapitals",
                    {"--rate", "125", "--node", "a=16", "--node", "A=8"},
                    64,
                    "The node names a and A define the same macros"},
        FailureCase{"NodeNamesDashUnderscore",
                    {"--rate", "125", "--node", "x-1=16", "--node", "x_1=8"},
                    64,
                    "(X_1_MCP2515_CNF1)"},
        FailureCase{"NodeNameIsAnotherDefault",
                    {"--rate", "125", "--node", "8", "--node", "node1=16"},
                    64,
                    "The node names node1 and node1"},
        FailureCase{"SeventeenNodes",
                    {"--rate", "125", "--node", "16", "--node", "16", "--node", "16", "--node", "16", "--node", "16",
                     "--node", "16",  "--node", "16", "--node", "16", "--node", "16", "--node", "16", "--node", "16",
                     "--node", "16",  "--node", "16", "--node", "16", "--node", "16", "--node", "16", "--node", "16"},
                    64,
                    "A network takes at most 16 nodes."}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST(Cli, NetworkPlanInEachFormat) {
    const std::vector<std::string> network = {"--rate",          "250",    "--bus-length", "40",     "--node",
                                              "old=16:01 B5 01", "--node", "new8=8",       "--node", "new20=20"};
    const auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = network;
        args.insert(args.end(), more.begin(), more.end());
        return English(args);
    };
    const Outcome table = with({});
    EXPECT_EQ(table.code, 0) << table.err;
    EXPECT_EQ(Lines(table.out),
              (std::vector<std::string>{
                  "Node         Osc MHz     Clock  CNF1  CNF2  CNF3  NBT:PS:PS1:PS2  SJW  Sample point    "
                  "Error  Tolerance  Longest bus m",
                  "old (fixed)       16  ±100 ppm  0x01  0xB5  0x01        16:6:7:2    1        87.50%  "
                  "0.0000%   ±0.3125%            120",
                  "new8               8  ±100 ppm  0x00  0xB5  0x01        16:6:7:2    1        87.50%  "
                  "0.0000%   ±0.3125%            120",
                  "new20             20  ±100 ppm  0x41  0xBF  0x02        20:8:8:3    2        85.00%  "
                  "0.0000%   ±0.5000%            130",
                  "Clock margin 0.6050 % (receiver old, transmitter new8)",
                  "Network tolerance ±0.3125 % (receiver old, transmitter new8)",
                  "Sample point spread 2.50 % (85.00 % ~ 87.50 %)", "Longest bus 120 m"}));
    const Outcome json = with({"--format", "json"});
    EXPECT_EQ(json.code, 0);
    const auto parsed = nlohmann::json::parse(json.out);
    EXPECT_EQ(parsed["nodes"][2]["name"], "new20");
    EXPECT_EQ(parsed["nodes"][2]["sjw"], 2);
    EXPECT_EQ(parsed["nodes"][2]["cnf1"], 0x41);
    const Outcome c = with({"--format", "c"});
    EXPECT_NE(c.out.find("#define NEW20_MCP2515_CNF1 0x41\n"), std::string::npos);
    const Outcome ip = with({"--format", "iplink", "--interface", "can1"});
    EXPECT_NE(ip.out.find("# Node new20, 20 MHz oscillator\n"), std::string::npos);
    EXPECT_NE(ip.out.find("ip link set dev can1 type can tq 200 prop-seg 8 phase-seg1 8 "
                          "phase-seg2 3 sjw 2\n"),
              std::string::npos);
    // A node's own loop delay: its round trip and every other node's grow.
    const Outcome slow = with({"--node-loop-delay", "new8=250", "--format", "json"});
    EXPECT_EQ(slow.code, 0) << slow.err;
    const auto slowJson = nlohmann::json::parse(slow.out);
    EXPECT_EQ(slowJson["nodes"][1]["round_trip_ns"], 2 * 5 * 40 + 250 + 150);
    EXPECT_EQ(slowJson["nodes"][0]["round_trip_ns"], 2 * 5 * 40 + 150 + 250);
    // One node alone: its own most tolerant setting.
    const Outcome one = English({"--rate", "125", "--node", "16", "--format", "bytes"});
    EXPECT_EQ(one.code, 0);
    EXPECT_EQ(one.out.rfind("node1: 0x", 0), 0u);
}

TEST(Cli, NetworkJsonWithoutAPlanIsADocument) {
    const Outcome run = English({"--rate", "250", "--node", "old=16:03 BC 01", "--format", "json"});
    EXPECT_EQ(run.code, 1);
    const auto parsed = nlohmann::json::parse(run.out);
    EXPECT_TRUE(parsed["network_tolerance"].is_null());
    EXPECT_TRUE(parsed["nodes"].empty());
    EXPECT_NE(run.err.find("New bytes for node old"), std::string::npos);
}

TEST(Cli, JsonWithoutResultsIsAnEmptyList) {
    const Outcome run = English({"--rate", "666", "--format", "json"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "[]\n");
    EXPECT_NE(run.err, "");
}

TEST(Cli, RefusalsAndEmptyResultsSayWhatTheWindowSays) {
    const Outcome sjw = English({"--rate", "125", "--sjw", "5"});
    EXPECT_EQ(
        sjw.err,
        std::string(calc::RequestErrorMessage(calc::RequestError::SjwOutOfRange, calc::Language::English)) + "\n");
    struct Case {
        const char* rate;
        const char* osc;
    };
    // Nothing found is 1; a rate or oscillator of 0 is refused (2), in the
    // same words.
    for (const Case c : {Case{"666", "16"}, Case{"abc", "16"}, Case{"125", "0"}}) {
        SCOPED_TRACE(std::string(c.rate) + " / " + c.osc);
        const Outcome run = English({"--rate", c.rate, "--osc", c.osc});
        EXPECT_EQ(run.code, std::string(c.rate) == "666" ? 1 : 2);
        const auto request = calc::MakeTimingRequest(c.rate, c.osc, "1", false, false);
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(run.err, calc::ExplainNoResults(*request, c.rate, c.osc, calc::Language::English) + "\n");
    }
    const Outcome row = English({"--rate", "125", "--row", "45"});
    EXPECT_EQ(row.err, "--row 45 is beyond the 44 results.\n");
}

TEST(Cli, HelpNamesEveryOption) {
    const Outcome run = English({"--help"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.err, "");
    for (const char* option : {"--rate", "--osc", "--sjw", "--samples", "--tolerance", "--format", "--recommended",
                               "--row", "--interface", "--version"}) {
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    }
    // The shell completions read an option's values from this line.
    EXPECT_NE(run.out.find("\n  --format TEXT:{table,csv,json,c,bytes,iplink,svg,networkd,interfaces,overlay}=table\n"),
              std::string::npos)
        << run.out;
}

// ---------------------------------------------------------------- Linux

// What quillon-calc writes for Linux, read back by quillon-calc itself: every
// row of a few requests as an ip link command and a networkd file is that
// row again (its number in the table and its bytes), exit 0; a text that is
// Linux's but runs nothing, or breaks a rule, exits 1; one it cannot read, 64.
TEST(Cli, LinuxFilesReadBackToTheirRows) {
    const std::string path = testing::TempDir() + "quillon_linux_round_trip_" + std::to_string(getpid()) + ".txt";
    const std::vector<std::vector<std::string>> requests = {
        {"--rate", "125"},
        {"--rate", "500", "--osc", "8", "--sjw", "2", "--samples", "3"},
        {"--rate", "10.5", "--osc", "20", "--tolerance"}};
    for (const auto& request : requests) {
        std::vector<std::string> json = request;
        json.insert(json.end(), {"--format", "json"});
        const auto rows = nlohmann::json::parse(English(json).out);
        ASSERT_FALSE(rows.empty());
        std::vector<std::string> at = {"--rate", request[1]};
        for (std::size_t i = 2; i + 1 < request.size(); i += 2) {
            if (request[i] == "--osc") at.insert(at.end(), {"--osc", request[i + 1]});
        }
        if (request.back() == "--tolerance") at.push_back("--tolerance");
        for (const auto& row : rows) {
            for (const char* format : {"iplink", "networkd"}) {
                std::vector<std::string> write = request;
                write.insert(write.end(), {"--format", format, "--row", std::to_string(row["row"].get<int>())});
                const Outcome written = English(write);
                ASSERT_EQ(written.code, 0) << written.err;
                std::ofstream(path, std::ios::binary) << written.out;
                std::vector<std::string> read = at;
                read.insert(read.end(), {"--decode-file", "-", "--format", "json"});
                const Outcome back = RunCalc(read, kEnglish, path);
                SCOPED_TRACE(written.out);
                // A row the kernel would not run is a comment: nothing to read back.
                if (written.out.find("\n# No ") != std::string::npos) {
                    EXPECT_EQ(back.code, 64) << back.err;
                    continue;
                }
                ASSERT_EQ(back.code, 0) << back.err;
                const auto interfaces = nlohmann::json::parse(back.out);
                ASSERT_EQ(interfaces.size(), 1u);
                EXPECT_EQ(interfaces[0]["row"], row["row"]);
                EXPECT_EQ(interfaces[0]["cnf1"], row["cnf1"]);
                EXPECT_EQ(interfaces[0]["cnf2"], row["cnf2"]);
                EXPECT_EQ(interfaces[0]["cnf3"], row["cnf3"]);
            }
        }
    }
    struct Case {
        std::string text;
        int code;
        std::string err;  // the start of standard error
    };
    const Case cases[] = {
        {"ip link set can0 type can bitrate 125000 tq 500\n", 1, "can0 (ip link set): bitrate 125000, tq 500 ns"},
        {"4: can0: <NOARP,ECHO> mtu 16 qdisc noop state DOWN\n    link/can\n    can state STOPPED\n", 1,
         "can0 (ip -details link show): state STOPPED"},
        {"[{\"ifname\": \"can0\",\n \"linkinfo\": ", 64, "The text begins as JSON but is not JSON (line 2)."},
        {"[CAN]\nTimeQuantaNSec=500\nPropagationSegment=1\nPhaseBufferSegment1=7\nPhaseBufferSegment2=7\n", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream(path, std::ios::binary) << c.text;
        const Outcome run = RunCalc({"--decode-file", "-", "--format", "bytes"}, kEnglish, path);
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << run.err;
    }
    // Interfaces are no rows of a CSV file.
    std::ofstream(path, std::ios::binary) << "ip link set can0 type can tq 500 prop-seg 5 phase-seg1 8 phase-seg2 2\n";
    const Outcome csv = RunCalc({"--decode-file", "-", "--format", "csv"}, kEnglish, path);
    EXPECT_EQ(csv.code, 64);
    EXPECT_EQ(csv.out, "");
    EXPECT_EQ(csv.err,
              "Linux's own text has no CSV: use --format table or json, or a one-row format for each interface.\n");
}

}  // namespace

namespace {

// Sixteen nodes plan; each node's clock is planned for and shown.
TEST(Cli, SixteenNodesPlanWithTheirClocks) {
    std::vector<std::string> args = {"--rate", "125", "--format", "json"};
    for (int i = 0; i < 16; ++i) {
        args.push_back("--node");
        args.push_back(i % 2 == 0 ? "16" : "8");
    }
    args.insert(args.end(), {"--node-clock", "node3=0.5%", "--node-clock", "node4=30 ppm"});
    const Outcome run = English(args);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto json = nlohmann::json::parse(run.out);
    ASSERT_EQ(json["nodes"].size(), 16u);
    EXPECT_EQ(json["nodes"][0]["clock_tolerance"], 100e-6);
    EXPECT_EQ(json["nodes"][2]["clock_tolerance"], 0.005);
    EXPECT_EQ(json["nodes"][3]["clock_tolerance"], 30e-6);
    EXPECT_GE(json["clock_margin"].get<double>(), 0.0);
    // The resonator leaves the least room: 2 x 1/320 - (0 + 0.5 % + 100 ppm).
    EXPECT_DOUBLE_EQ(json["clock_margin"].get<double>(), 2.0 / 320.0 - 0.005 - 100e-6);
    EXPECT_EQ(json["margin_left_by"]["transmitter"], "node3");
}

// 20 kbps within 1 %: exact, at the usual 87.5 %, not the most tolerant
// 13:1:5:6 at -0.7444 %.
TEST(Cli, TwentyKbpsPlanIsExact) {
    const Outcome run =
        English({"--rate", "20", "--tolerance", "--node", "a=16", "--node", "b=16", "--format", "bytes"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "a: 0x18, 0xA7, 0x01\nb: 0x18, 0xA7, 0x01\n");
}

}  // namespace

namespace {

// Several sets as C compile as they stand: each under its own names, so no
// define is given twice.
TEST(Cli, SeveralSetsAsCCompileWithoutRedefinitions) {
    for (const char* file : {"python_dict.py", "switch_case.c", "write_calls.c", "value_lists.h"}) {
        SCOPED_TRACE(file);
        const Outcome run = English({"--decode-file", std::string(QUILLON_TEST_CODE) + "/" + file, "--format", "c"});
        ASSERT_FALSE(run.out.empty());
        const std::string header = testing::TempDir() + "/quillon_sets_" + std::to_string(getpid()) + ".h";
        std::ofstream(header, std::ios::binary) << run.out;
        // Twice the same define with another value is a warning the compiler gives; -Werror fails on it.
        const std::string command =
            std::string("'") + QUILLON_CXX_COMPILER + "' -x c++ -fsyntax-only -Werror '" + header + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << run.out;
        std::size_t defines = 0;
        for (std::size_t at = run.out.find("#define "); at != std::string::npos;
             at = run.out.find("#define ", at + 1)) {
            ++defines;
        }
        EXPECT_GE(defines, 6U);  // three per set, two sets at least
    }
}

}  // namespace
