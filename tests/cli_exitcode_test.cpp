// quillon-calc's exit codes and what it says on standard error for each kind
// of fault, in English and in Chinese, as a script sees them: the program run
// with its arguments, standard output and standard error in files.
//
//   0   done
//   1   a valid request with no setting (nothing found, no row fit for the bus,
//       no plan, decoded bytes that break a rule or miss the rate)
//   2   a value that cannot be used: refused, 0, or read only in part
//   64  the command line: unknown option, missing or conflicting options, a
//       value not offered, an interface name Linux refuses, unreadable text,
//       a file over 16 MiB
//   66  the file to check cannot be opened or read
//   74  standard output cannot be written

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

std::string Slurp(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs quillon-calc in exactly the environment given; standard output goes to
// outPath when one is given (as /dev/full), else to a file read back;
// standard input is inPath, else empty.
Outcome RunCalc(const std::vector<std::string>& args, const std::vector<std::string>& env,
                const std::string& outPath = "", const std::string& inPath = "/dev/null") {
    const fs::path dir = fs::path(testing::TempDir()) / ("cli_exitcode_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string out = outPath.empty() ? (dir / "out").string() : outPath;
    const std::string err = (dir / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> argvStrings = {QUILLON_CALC_PATH};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<std::string> envStrings = env;
    std::vector<char*> argv, envp;
    for (auto& s : argvStrings) argv.push_back(s.data());
    argv.push_back(nullptr);
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    Outcome run;
    const int spawned = posix_spawn(&pid, QUILLON_CALC_PATH, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "posix_spawn: " << spawned;
        return run;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (outPath.empty()) run.out = Slurp(out);
    run.err = Slurp(err);
    return run;
}

const std::vector<std::string> kEnglish = {"LANGUAGE=en", "LANG=C.UTF-8"};
const std::vector<std::string> kChinese = {"LANG=zh_CN.UTF-8"};

constexpr char kBusRangeEn[] = "The bus length must be 0 ~ 10000 m, for example 40; empty means 0 m.\n";
constexpr char kBusRangeZh[] = "总线长度须为 0 ~ 10000 m (例如 40)；留空为 0 m。\n";
constexpr char kHelpEn[] = "Run quillon-calc --help for more information.\n";
constexpr char kHelpZh[] = "运行 quillon-calc --help 查看更多信息。\n";

struct FaultCase {
    const char* name;
    std::vector<std::string> args;
    int code;
    std::string english;  // standard error, whole
    std::string chinese;
    std::string out = "";    // standard output in English (only csv says anything)
    std::string outZh = "";  // and in Chinese
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class Fault : public testing::TestWithParam<FaultCase> {};

TEST_P(Fault, ExitCodeAndMessageInBothLanguages) {
    const FaultCase& c = GetParam();
    for (const auto& [env, said, out] :
         {std::tuple{kEnglish, c.english, c.out}, std::tuple{kChinese, c.chinese, c.outZh}}) {
        SCOPED_TRACE(env.back());
        const Outcome run = RunCalc(c.args, env);
        EXPECT_EQ(run.code, c.code) << run.err;
        EXPECT_EQ(run.err, said);
        EXPECT_EQ(run.out, out);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, Fault,
    testing::Values(
        // 2: a value that cannot be used, one message per kind in every mode.
        FaultCase{"RateNotANumber",
                  {"--rate", "abc"},
                  2,
                  "The bit rate \"abc\" does not begin with a number and reads as 0 kbps: enter the target rate, "
                  "for example 125.\n",
                  "波特率值 “abc” 不以数字开头，读作 0 Kbps：请输入目标波特率，例如 125。\n"},
        FaultCase{"RateZero",
                  {"--rate", "0"},
                  2,
                  "The bit rate \"0\" is 0 kbps: enter the target rate, for example 125.\n",
                  "波特率值 “0” 为 0 Kbps：请输入目标波特率，例如 125。\n"},
        FaultCase{"RateZeroWithNode",
                  {"--rate", "0", "--node", "16"},
                  2,
                  "The bit rate \"0\" is 0 kbps: enter the target rate, for example 125.\n",
                  "波特率值 “0” 为 0 Kbps：请输入目标波特率，例如 125。\n"},
        FaultCase{"RateZeroWithDecode",
                  {"--rate", "0", "--decode", "03 BC 01"},
                  2,
                  "The bit rate \"0\" is 0 kbps: enter the target rate, for example 125.\n",
                  "波特率值 “0” 为 0 Kbps：请输入目标波特率，例如 125。\n"},
        FaultCase{"OscillatorZero",
                  {"--rate", "125", "--osc", "0"},
                  2,
                  "The oscillator \"0\" is 0 MHz: enter the oscillator frequency, for example 16.\n",
                  "控制器晶振频率 “0” 为 0 MHz：请输入晶振频率，例如 16。\n"},
        FaultCase{"OscillatorZeroWithDecode",
                  {"--decode", "03 BC 01", "--osc", "0"},
                  2,
                  "The oscillator \"0\" is 0 MHz: enter the oscillator frequency, for example 16.\n",
                  "控制器晶振频率 “0” 为 0 MHz：请输入晶振频率，例如 16。\n"},
        FaultCase{"RateNegative",
                  {"--rate", "-125"},
                  2,
                  "The bit rate must be a positive number of kbps, for example 125.\n",
                  "波特率值须为正数 (单位 Kbps，例如 125)。\n"},
        FaultCase{"RateNegativeWithNode",
                  {"--rate", "-125", "--node", "16"},
                  2,
                  "The bit rate must be a positive number of kbps, for example 125.\n",
                  "波特率值须为正数 (单位 Kbps，例如 125)。\n"},
        FaultCase{"SjwFive",
                  {"--rate", "125", "--sjw", "5"},
                  2,
                  "SJW must be 1 ~ 4: the SJW field of CNF1 has two bits and holds SJW\u00A0−\u00A01.\n",
                  "同步跳转宽度 SJW 须为 1 ~ 4：CNF1 的 SJW 字段只有 2 位，写入的是 SJW\u00A0−\u00A01。\n"},
        // Read only in part: refused, with how it would have been read and what to type.
        FaultCase{"RateDecimalComma",
                  {"--rate", "0,5"},
                  2,
                  "--rate 0,5 is refused: it would be read as 0 kbps: the text from ',' on is not a number "
                  "here; for 0.5 type a point. Type --rate 0.5.\n",
                  "--rate “0,5” 不予接受：它会读作 0 Kbps：从 “,” 起不是数字的一部分；如要输入 0.5，请用小数点。"
                  "请输入 --rate 0.5。\n"},
        FaultCase{"RateWithLetters",
                  {"--rate", "125abc", "--format", "bytes"},
                  2,
                  "--rate 125abc is refused: it would be read as 125 kbps: the text from 'a' on is not a "
                  "number here. Type --rate 125.\n",
                  "--rate “125abc” 不予接受：它会读作 125 Kbps：从 “a” 起不是数字的一部分。请输入 --rate 125。\n"},
        FaultCase{"OscillatorDecimalComma",
                  {"--rate", "125", "--osc", "11,0592", "--format", "bytes"},
                  2,
                  "--osc 11,0592 is refused: it would be read as 11 MHz: the text from ',' on is not a number "
                  "here; for 11.0592 type a point. Type --osc 11.0592.\n",
                  "--osc “11,0592” 不予接受：它会读作 11 MHz：从 “,” 起不是数字的一部分；如要输入 11.0592，"
                  "请用小数点。请输入 --osc 11.0592。\n"},
        FaultCase{"RateReadInPartWithNode",
                  {"--rate", "250x", "--node", "16"},
                  2,
                  "--rate 250x is refused: it would be read as 250 kbps: the text from 'x' on is not a "
                  "number here. Type --rate 250.\n",
                  "--rate “250x” 不予接受：它会读作 250 Kbps：从 “x” 起不是数字的一部分。请输入 --rate 250。\n"},
        // The bus: 0 ~ 10000 m, in every mode, with the range (the page's message).
        FaultCase{"BusLongerThanCan", {"--rate", "125", "--bus-length", "1e9"}, 2, kBusRangeEn, kBusRangeZh},
        FaultCase{
            "BusJustOverTheLimit", {"--decode", "03 BC 01", "--bus-length", "10000.1"}, 2, kBusRangeEn, kBusRangeZh},
        FaultCase{"BusBeyondDoubles",
                  {"--rate", "125", "--node", "16", "--bus-length", "1e400"},
                  2,
                  kBusRangeEn,
                  kBusRangeZh},
        FaultCase{"BusNegative", {"--rate", "125", "--bus-length", "-1"}, 2, kBusRangeEn, kBusRangeZh},
        // Once read back as 99999999999999991611392 m.
        FaultCase{"BusOfTwentyThreeDigits",
                  {"--rate", "125", "--bus-length", "99999999999999999999999"},
                  2,
                  kBusRangeEn,
                  kBusRangeZh},
        // 1: a valid request with no setting; csv still prints its header, json an empty list.
        FaultCase{"NothingAt666Csv",
                  {"--rate", "666", "--format", "csv"},
                  1,
                  "No prescaler and bit time reach 666 kbps exactly: the nearest rates are 666.67 kbps "
                  "(+0.1001 %) and 615.38 kbps (-7.5999 %). Ticking -1%~1% gives 26 results.\n",
                  "没有分频与位时间的组合能精确得到 666 Kbps：最接近的是 666.67 Kbps (+0.1001 %) 和 615.38 Kbps "
                  "(-7.5999 %)。勾选 -1%~1% 可得到 26 个结果。\n",
                  "No.,CNF1 (Hex),CNF2 (Hex),CNF3 (Hex),NBT:PS:PS1:PS2,Sample point,Actual rate kbps,Error\r\n",
                  "序号,CNF1 (Hex),CNF2 (Hex),CNF3 (Hex),NBT:PS:PS1:PS2,采样点位置 Sampling`Points,实际波特率 Kbps,"
                  "误差\r\n"},
        // 64: the command line.
        FaultCase{"UnknownOptionNearAKnownOne",
                  {"--rate", "125", "--formt", "csv"},
                  64,
                  std::string("quillon-calc: unknown option --formt. Did you mean --format?\n") + kHelpEn,
                  std::string("quillon-calc：未知选项 --formt。是不是 --format？\n") + kHelpZh},
        FaultCase{"UnknownOptionWithItsValue",
                  {"--rate", "125", "--bus-lenght=40"},
                  64,
                  std::string("quillon-calc: unknown option --bus-lenght. Did you mean --bus-length?\n") + kHelpEn,
                  std::string("quillon-calc：未知选项 --bus-lenght。是不是 --bus-length？\n") + kHelpZh},
        FaultCase{"UnknownOptionFarFromAll",
                  {"--rate", "125", "--verbose"},
                  64,
                  std::string("quillon-calc: unknown option --verbose.\n") + kHelpEn,
                  std::string("quillon-calc：未知选项 --verbose。\n") + kHelpZh},
        FaultCase{"StrayArgument",
                  {"--rate", "125", "extra"},
                  64,
                  std::string("quillon-calc: unexpected argument extra.\n") + kHelpEn,
                  std::string("quillon-calc：多余的参数 extra。\n") + kHelpZh},
        FaultCase{"NoRate",
                  {"--osc", "16"},
                  64,
                  std::string("quillon-calc: --rate is required.\n") + kHelpEn,
                  std::string("quillon-calc：需要 --rate。\n") + kHelpZh},
        FaultCase{"NodeWithOsc",
                  {"--rate", "250", "--node", "16", "--osc", "8"},
                  64,
                  std::string("quillon-calc: --osc does not go with --node.\n") + kHelpEn,
                  std::string("quillon-calc：--osc 不能与 --node 同用。\n") + kHelpZh},
        FaultCase{"SamplesTwo",
                  {"--rate", "125", "--samples", "2"},
                  64,
                  std::string("quillon-calc: --samples 2 is not one of {1,3}.\n") + kHelpEn,
                  std::string("quillon-calc：--samples 2 不是 {1,3} 之一。\n") + kHelpZh},
        FaultCase{"RowZero",
                  {"--rate", "125", "--row", "0"},
                  64,
                  std::string("quillon-calc: --row 0 is not in 1 ~ 2560.\n") + kHelpEn,
                  std::string("quillon-calc：--row 0 不在 1 ~ 2560 之内。\n") + kHelpZh},
        FaultCase{"MissingValue",
                  {"--rate"},
                  64,
                  std::string("quillon-calc: --rate needs a value.\n") + kHelpEn,
                  std::string("quillon-calc：--rate 需要一个值。\n") + kHelpZh},
        // Interface names as Linux checks them.
        FaultCase{"InterfaceEmpty",
                  {"--rate", "125", "--format", "iplink", "--interface", ""},
                  64,
                  "quillon-calc: --interface \"\": Linux refuses this interface name: it is empty.\n",
                  "quillon-calc：--interface “”：Linux 不接受这个接口名：接口名为空。\n"},
        FaultCase{
            "InterfaceSixteenBytes",
            {"--rate", "125", "--interface", "can0123456789abc"},
            64,
            "quillon-calc: --interface \"can0123456789abc\": Linux refuses this interface name: it has "
            "16 bytes, at most 15 are allowed.\n",
            "quillon-calc：--interface “can0123456789abc”：Linux 不接受这个接口名：它有 16 个字节，最多 15 个。\n"},
        FaultCase{
            "InterfaceSlash",
            {"--rate", "125", "--interface", "can/0"},
            64,
            "quillon-calc: --interface \"can/0\": Linux refuses this interface name: it holds \"/\", "
            "and a name holds no '/', ':' or blank.\n",
            "quillon-calc：--interface “can/0”：Linux 不接受这个接口名：它含有 “/”，接口名中不能有 “/”、“:” 或空白。\n"},
        FaultCase{
            "InterfaceBlank",
            {"--rate", "125", "--interface", "can 0"},
            64,
            "quillon-calc: --interface \"can 0\": Linux refuses this interface name: it holds U+0020, "
            "and a name holds no '/', ':' or blank.\n",
            "quillon-calc：--interface “can 0”：Linux 不接受这个接口名：它含有 U+0020，接口名中不能有 “/”、“:” 或空白。\n"},
        FaultCase{"InterfaceDotDot",
                  {"--rate", "125", "--interface", ".."},
                  64,
                  "quillon-calc: --interface \"..\": Linux refuses this interface name: \".\" and \"..\" are "
                  "not names.\n",
                  "quillon-calc：--interface “..”：Linux 不接受这个接口名：“.” 和 “..” 不能作接口名。\n"},
        // 66: the file to check.
        FaultCase{"FileMissing",
                  {"--decode-file", "/nonexistent.h"},
                  66,
                  "quillon-calc: /nonexistent.h: No such file or directory\n",
                  "quillon-calc：/nonexistent.h：没有那个文件或目录\n"},
        FaultCase{"FileIsADirectory",
                  {"--decode-file", "/"},
                  66,
                  "quillon-calc: /: Is a directory\n",
                  "quillon-calc：/：是一个目录\n"}),
    [](const testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

// What passes at the boundaries the refusals above draw.
TEST(ExitCode, ValuesAtTheLimitsAreTaken) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err = "";  // how standard error begins
    };
    const Case cases[] = {
        // The longest bus is taken, and no row covers it.
        {{"--rate", "125", "--bus-length", "10000", "--format", "csv"},
         0,
         "No row's propagation segment covers a 10000 m bus"},
        {{"--rate", "125", "--interface", "can012345678901", "--format", "iplink"}, 0},  // 15 bytes
        {{"--rate", "125", "--interface", "vcan-0_x.y", "--format", "iplink"}, 0},
        {{"--rate", "125 kbps", "--osc", "16MHz", "--sjw", "1 TQ", "--bus-length", "40 m", "--loop-delay", "150ns",
          "--sample-point", "87.5 %"},
         0},                                          // units are not parts left unread
        {{"--decode", "03 BC 01", "--rate", ""}, 0},  // no rate to check against
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[c.args.size() - 1]);
        const Outcome run = RunCalc(c.args, kEnglish);
        EXPECT_EQ(run.code, c.code) << run.err;
        EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
        if (c.err.empty()) {
            EXPECT_EQ(run.err, "");
        }
    }
}

// A full disk: the listing is not finished, and stderr says why.
TEST(ExitCode, WriteErrorIsSaid) {
    for (const auto& [env, said] :
         {std::pair{kEnglish, std::string("quillon-calc: write error: No space left on device\n")},
          std::pair{kChinese, std::string("quillon-calc：写入错误：设备上没有空间\n")}}) {
        const Outcome run = RunCalc({"--rate", "125"}, env, "/dev/full");
        EXPECT_EQ(run.code, 74);
        EXPECT_EQ(run.err, said);
    }
    // A refusal keeps its own code; the write error is said as well.
    const Outcome refused = RunCalc({"--rate", "666", "--format", "json"}, kEnglish, "/dev/full");
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("quillon-calc: write error: No space left on device\n"), std::string::npos);
}

// A file the user may not read names the system's reason (root reads anything).
TEST(ExitCode, UnreadableFileNamesTheReason) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const fs::path path = fs::path(testing::TempDir()) / ("cli_exitcode_unreadable_" + std::to_string(getpid()) + ".h");
    std::ofstream(path) << "#define CNF1 0x03\n";
    fs::permissions(path, fs::perms::none);
    const Outcome run = RunCalc({"--decode-file", path.string()}, kEnglish);
    EXPECT_EQ(run.code, 66);
    EXPECT_EQ(run.err, "quillon-calc: " + path.string() + ": Permission denied\n");
    fs::remove(path);
}

// Exactly 16 MiB is read; one byte more is refused, from a file and from
// standard input alike.
TEST(ExitCode, SixteenMebibytesAreReadAndNoMore) {
    const std::string set = "#define A_CNF1 0x01\n#define A_CNF2 0xAE\n#define A_CNF3 0x07\n";
    const std::size_t limit = 16u << 20;
    for (const std::size_t size : {limit, limit + 1}) {
        SCOPED_TRACE(size);
        const fs::path path = fs::path(testing::TempDir()) /
                              ("cli_exitcode_" + std::to_string(getpid()) + "_" + std::to_string(size) + ".h");
        {
            std::ofstream file(path, std::ios::binary);
            file << set << std::string(size - set.size(), ' ');
        }
        ASSERT_EQ(fs::file_size(path), size);
        const Outcome run =
            RunCalc({"--decode-file", path.string(), "--osc", "11.0592", "--format", "bytes"}, kEnglish);
        const Outcome piped =
            RunCalc({"--decode-file", "-", "--osc", "11.0592", "--format", "bytes"}, kEnglish, "", path.string());
        if (size == limit) {
            EXPECT_EQ(run.code, 0) << run.err;
            EXPECT_EQ(run.out, "0x01, 0xAE, 0x07\n");
            EXPECT_EQ(piped.code, 0) << piped.err;
            EXPECT_EQ(piped.out, "0x01, 0xAE, 0x07\n");
        } else {
            EXPECT_EQ(run.code, 64);
            EXPECT_EQ(run.err, path.string() + " is larger than 16 MiB: not a header to check.\n");
            EXPECT_EQ(piped.code, 64);
            EXPECT_EQ(piped.err, "- is larger than 16 MiB: not a header to check.\n");
        }
        fs::remove(path);
    }
}

// A header of one set claiming 8 MHz, without --osc: what --decode says of the
// same text, byte for byte, and the same code, in every format.
TEST(ExitCode, OneSetFileIsDecodeOfItsText) {
    const std::string text =
        "#define MCP_8MHZ_125KBPS_CNF1 0x01\n#define MCP_8MHZ_125KBPS_CNF2 0xB1\n#define MCP_8MHZ_125KBPS_CNF3 0x05\n";
    const fs::path path = fs::path(testing::TempDir()) / ("cli_exitcode_one_set_" + std::to_string(getpid()) + ".h");
    std::ofstream(path) << text;
    for (const char* format : {"table", "csv", "json", "c", "bytes", "iplink", "svg"}) {
        for (const std::vector<std::string>& more :
             {std::vector<std::string>{}, {"--rate", "250"}, {"--bus-length", "300"}}) {
            SCOPED_TRACE(std::string(format) + (more.empty() ? "" : " " + more[0]));
            std::vector<std::string> fromFile = {"--decode-file", path.string(), "--format", format};
            std::vector<std::string> fromText = {"--decode", text, "--format", format};
            fromFile.insert(fromFile.end(), more.begin(), more.end());
            fromText.insert(fromText.end(), more.begin(), more.end());
            const Outcome file = RunCalc(fromFile, kEnglish);
            const Outcome decode = RunCalc(fromText, kEnglish);
            EXPECT_EQ(file.code, decode.code);
            EXPECT_EQ(file.out, decode.out);
            EXPECT_EQ(file.err, decode.err);
        }
    }
    // The claimed 8 MHz is what both read at: 125 kbps exactly.
    const Outcome bytes = RunCalc({"--decode-file", path.string(), "--format", "csv"}, kEnglish);
    EXPECT_EQ(bytes.code, 0);
    EXPECT_NE(bytes.out.find(",125.00,0.0000%"), std::string::npos) << bytes.out;
    fs::remove(path);
}

// The longest bus shown is truncated, never rounded up: a bus of the length
// shown is covered, 0.1 m more is not.
TEST(ExitCode, LongestBusShownIsCovered) {
    const auto decode = [](const char* length) {
        return RunCalc({"--decode", "01 AE 07", "--osc", "11.0592", "--bus-length", length}, kEnglish);
    };
    const std::string notCovered = "is shorter than the round trip";
    const Outcome open = decode("0");
    EXPECT_NE(open.out.find("bus up to 223.1 m (loop delay 150 ns)"), std::string::npos) << open.out;
    const Outcome shown = decode("223.1");
    EXPECT_EQ(shown.out.find(notCovered), std::string::npos) << shown.out;
    const Outcome more = decode("223.2");
    EXPECT_NE(more.out.find(notCovered), std::string::npos) << more.out;
}

// gettext leaves LANGUAGE out under the C locale: a script's LC_ALL=C gives
// English, whatever LANGUAGE says; the help is in the language, CLI11's
// labels too.
TEST(ExitCode, HelpAndRefusalsFollowTheLanguage) {
    const Outcome c = RunCalc({"--rate", "125", "--formt", "csv"}, {"LANGUAGE=zh_CN", "LC_ALL=C"});
    EXPECT_EQ(c.err, std::string("quillon-calc: unknown option --formt. Did you mean --format?\n") + kHelpEn);
    const Outcome english = RunCalc({"--help"}, {"LANGUAGE=zh_CN", "LC_ALL=C"});
    EXPECT_NE(english.out.find("Usage: quillon-calc [OPTIONS]\n\nOptions:\n  -h,--help"), std::string::npos)
        << english.out;
    EXPECT_NE(english.out.find("Print this help message and exit"), std::string::npos);
    const Outcome chinese = RunCalc({"--help"}, {"LANGUAGE=zh_CN", "LANG=en_US.UTF-8"});
    EXPECT_EQ(chinese.code, 0);
    EXPECT_NE(chinese.out.find("用法: quillon-calc [选项]\n\n选项:\n  -h,--help"), std::string::npos) << chinese.out;
    EXPECT_NE(chinese.out.find("显示此帮助信息并退出"), std::string::npos);
    EXPECT_EQ(chinese.out.find("Print this help"), std::string::npos);
    EXPECT_NE(chinese.out.find("不能与之同用: --node"), std::string::npos);
}

}  // namespace
