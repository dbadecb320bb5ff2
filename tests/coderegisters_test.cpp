// Register sets in the code drivers hold them in: writes, assignments,
// constants, tables in several languages, the chip's bit names, and what the
// comments, keys, labels, conditions and function names around a set claim.
// One small fixture per form in tests/code; refusals and unread sets from
// texts as an engineer pastes them.
#include "bus.h"
#include "echo.h"
#include "registertext.h"
#include "setcheck.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using calc::ClaimSource;
using calc::Language;
using calc::RegisterSet;

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(QUILLON_TEST_CODE) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

constexpr auto none = std::nullopt;

// A claim and where it stands: its kind and line (0 for the set's name).
struct Claim {
    std::optional<double> value;
    ClaimSource source = ClaimSource::None;
    std::size_t line = 0;
};

struct Expected {
    std::string name;
    std::size_t line;
    int cnf1, cnf2, cnf3;
    Claim oscillator;
    Claim rate;
};

struct FormCase {
    const char* form;
    const char* file;
    std::vector<Expected> sets;
};

void PrintTo(const FormCase& c, std::ostream* os) { *os << c.form; }

class ReadsForm : public testing::TestWithParam<FormCase> {};

TEST_P(ReadsForm, WithItsClaimsAndWhereTheyStand) {
    const FormCase& c = GetParam();
    const std::string text = Fixture(c.file);
    ASSERT_FALSE(text.empty()) << c.file;
    const auto sets = calc::ReadRegisterSets(text);
    ASSERT_TRUE(sets.has_value()) << calc::RegisterTextErrorMessage(sets.error(), text, Language::English);
    std::vector<const RegisterSet*> settings;
    for (const RegisterSet& set : *sets) {
        if (set.HoldsSetting()) settings.push_back(&set);
    }
    ASSERT_EQ(settings.size(), c.sets.size());
    for (std::size_t i = 0; i < c.sets.size(); ++i) {
        const RegisterSet& s = *settings[i];
        const Expected& e = c.sets[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(s.Name, e.name);
        EXPECT_EQ(s.Line, e.line);
        EXPECT_EQ(s.Bytes.cnf1, e.cnf1);
        EXPECT_EQ(s.Bytes.cnf2, e.cnf2);
        EXPECT_EQ(s.Bytes.cnf3, e.cnf3);
        EXPECT_EQ(s.ClaimedOscillatorHz, e.oscillator.value);
        EXPECT_EQ(s.OscillatorSource, e.oscillator.source);
        EXPECT_EQ(s.OscillatorSourceLine, e.oscillator.line);
        EXPECT_EQ(s.ClaimedRate, e.rate.value);
        EXPECT_EQ(s.RateSource, e.rate.source);
        EXPECT_EQ(s.RateSourceLine, e.rate.line);
    }
}

constexpr auto Name = ClaimSource::Name;
constexpr auto Comment = ClaimSource::Comment;
constexpr auto Key = ClaimSource::Key;
constexpr auto CaseLabel = ClaimSource::CaseLabel;
constexpr auto Condition = ClaimSource::Condition;
constexpr auto Function = ClaimSource::Function;

INSTANTIATE_TEST_SUITE_P(
    Forms, ReadsForm,
    testing::Values(
        // The comment above the function and the function's name both claim;
        // the nearest one wins for each.
        FormCase{"write calls by register name",
                 "write_calls.c",
                 {{"can_set_500k", 7, 0x00, 0xF0, 0x86, {16e6, Comment, 4}, {500e3, Function, 5}},
                  {"can_set_125k_8mhz", 14, 0x01, 0xB1, 0x05, {8e6, Function, 12}, {125e3, Function, 12}}}},
        FormCase{"write calls by address, Arduino binary literals",
                 "write_addresses.ino",
                 {{"setBitrate250k", 5, 0x00, 0xB1, 0x05, {8e6, Comment, 1}, {250e3, Function, 4}}}},
        // From CNF3 (0x28) the chip fills CNF3, CNF2, CNF1.
        FormCase{"bursts from CNF3, as a list and one byte per call",
                 "burst.c",
                 {{"16 MHz / 500 kbps", 2, 0x00, 0xF0, 0x86, {16e6, Comment, 1}, {500e3, Comment, 1}},
                  {"set_250k", 8, 0x41, 0xF1, 0x85, {16e6, Comment, 4}, {250e3, Function, 5}}}},
        FormCase{"assignments in a switch under #if",
                 "switch_case.c",
                 {{"CAN_500KBPS", 9, 0x00, 0x90, 0x02, {8e6, Condition, 3}, {500e3, CaseLabel, 8}},
                  {"CAN_250KBPS", 14, 0x00, 0xB1, 0x05, {8e6, Condition, 3}, {250e3, CaseLabel, 13}},
                  {"CAN_1000KBPS", 19, 0x00, 0x80, 0x00, {8e6, Condition, 3}, {1000e3, CaseLabel, 18}}}},
        FormCase{"Python dicts keyed in Hz and bit/s, tuple keys",
                 "python_dict.py",
                 {{"16000000 / 500000", 4, 0x00, 0xF0, 0x86, {16e6, Key, 3}, {500e3, Key, 4}},
                  {"16000000 / 250000", 5, 0x41, 0xF1, 0x85, {16e6, Key, 3}, {250e3, Key, 5}},
                  {"8_000_000 / 500000", 8, 0x00, 0x90, 0x02, {8e6, Key, 7}, {500e3, Key, 8}},
                  {"(8_000_000, 125_000)", 13, 0x01, 0xB1, 0x05, {8e6, Key, 13}, {125e3, Key, 13}}}},
        FormCase{"MicroPython tuple assignments under if/elif",
                 "micropython_osc.py",
                 {{"8 MHz", 11, 0x00, 0x90, 0x02, {8e6, Condition, 10}, {}},
                  {"16 MHz", 13, 0x00, 0xF0, 0x86, {16e6, Condition, 12}, {}}}},
        FormCase{"Go constants in camel case",
                 "go_consts.go",
                 {{"mcp16mHz500kBps", 5, 0x00, 0xF0, 0x86, {16e6, Name, 0}, {500e3, Name, 0}},
                  {"mcp8mHz250kBps", 9, 0x00, 0xB1, 0x85, {8e6, Name, 0}, {250e3, Name, 0}}}},
        FormCase{"C# case labels returning tuples",
                 "csharp_switch.cs",
                 {{"CanSpeed.Can_500kbps", 6, 0x00, 0xF0, 0x86, {16e6, Comment, 1}, {500e3, CaseLabel, 6}},
                  {"CanSpeed.Can_250kbps", 7, 0x41, 0xF1, 0x85, {16e6, Comment, 1}, {250e3, CaseLabel, 7}}}},
        // BAUD_RATE_CNF1 beside CNF2_VALUE: one set; Doxygen's markers are no words.
        FormCase{"C++ constexpr constants of differing names",
                 "cpp_constexpr.hpp",
                 {{"20 MHz / 500 kbps", 6, 0x00, 0xBA, 0x07, {20e6, Comment, 5}, {500e3, Comment, 5}}}},
        FormCase{"Rust constants, an expression, a typed literal",
                 "rust_consts.rs",
                 {{"16 MHz / 125 kbps", 2, 0x03, 0xBC, 0x01, {16e6, Comment, 1}, {125e3, Comment, 1}}}},
        FormCase{"the chip's bit names, as masks and as bit numbers",
                 "bit_names.h",
                 {{"CAN", 2, 0x03, 0xBC, 0x01, {16e6, Comment, 1}, {125e3, Comment, 1}}}},
        FormCase{"defines of three values with no register word",
                 "value_lists.h",
                 {{"MCP2515_TIMINGS_10K", 2, 0xFB, 0xAD, 0x06, {10e6, Comment, 1}, {10e3, Name, 0}},
                  {"MCP2515_TIMINGS_20K", 3, 0xF9, 0xAD, 0x06, {10e6, Comment, 1}, {20e3, Name, 0}}}},
        FormCase{"an array block without braces, each byte named by its comment",
                 "comment_named_bytes.c",
                 {{"20 MHz / 500 kbps", 2, 0x00, 0xBA, 0x04, {20e6, Comment, 1}, {500e3, Comment, 1}}}},
        FormCase{"a Markdown list under headings, values as code",
                 "markdown_list.md",
                 {{"8 MHz / 500 kbps", 5, 0x00, 0x90, 0x02, {8e6, Comment, 3}, {500e3, Comment, 3}},
                  {"16 MHz / 250 kbps", 11, 0x41, 0xF1, 0x85, {16e6, Comment, 9}, {250e3, Comment, 9}}}},
        // The byte order mark is skipped; the later CNF1 stands, with a note.
        FormCase{
            "a byte order mark and a register defined again", "bom_redefined.h", {{"", 2, 0x07, 0xBC, 0x01, {}, {}}}}),
    [](const testing::TestParamInfo<FormCase>& info) {
        std::string name = info.param.file;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

// A value as each language writes it, in CNF2 of a set of defines.
TEST(CodeRegisters, ReadsValuesAsTheLanguagesWriteThem) {
    const struct {
        const char* value;
        int byte;
    } cases[] = {
        {"0x03;", 0x03},      // a trailing semicolon
        {"B10111100", 0xBC},  // Arduino's binary constants
        {"0x80 | 0x10", 0x90},
        {"BTLMODE | SAM | (3 << 3)", 0xD8},   // bit names as masks
        {"(1 << BRP0) | (1 << BRP1)", 0x03},  // ... and as bit numbers after <<
        {"_BV(SAM) | _BV(PHSEG12)", 0x60},
        {"~0x0F & 0xFF", 0xF0},
        {"0o17", 0x0F},    // Python, Go, Rust octal
        {"0x03u8", 0x03},  // Rust's typed literal
        {"0x0_3", 0x03},   // digit separators
        {"(uint8_t)(0x40 + 2)", 0x42},
        {"uint8_t(3)", 0x03},
        {"3 as u8", 0x03},
        {"X + 1", 0x05},  // another define
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string text =
            std::string("#define X 4\n#define CNF1 0\n#define CNF2 ") + c.value + "\n#define CNF3 1\n";
        const auto bytes = calc::ReadRegisterText(text);
        ASSERT_TRUE(bytes.has_value()) << calc::RegisterTextErrorMessage(bytes.error(), text, Language::English);
        EXPECT_EQ(bytes->cnf2, c.byte);
    }
}

// What cannot be read is said, and nothing else is lost.
TEST(CodeRegisters, AnUnreadSetIsNamedWhileTheOthersAreRead) {
    const std::string text = Fixture("unread.h");
    const auto sets = calc::ReadRegisterSets(text);
    ASSERT_TRUE(sets.has_value());
    ASSERT_EQ(sets->size(), 2U);
    EXPECT_TRUE((*sets)[0].HoldsSetting());
    EXPECT_EQ((*sets)[0].Name, "500K");
    const RegisterSet& unread = (*sets)[1];
    EXPECT_TRUE(unread.Unread);
    EXPECT_EQ(unread.Name, "250K");
    EXPECT_EQ(unread.Line, 4U);
    const auto checked = calc::CheckRegisterSets(*sets, {}, calc::BusRequest{}, Language::English);
    EXPECT_EQ(calc::SettingCount(checked), 1U);
    EXPECT_TRUE(checked[1].Fails());
    EXPECT_EQ(calc::VerdictText(checked[1], Language::English), "not read: a value is not a number");
    EXPECT_EQ(calc::SetProblemLines(checked[1], Language::English),
              std::vector<std::string>{"250K is not read: Line 4: CNF1_250K is not a byte 0 ~ 255: its value is an "
                                       "expression of more than numbers, names and the operators | ^ & << >> + - * "
                                       "/ % ~."});
}

TEST(CodeRegisters, ARedefinedRegisterTakesTheLaterValueWithANote) {
    const std::string text = Fixture("bom_redefined.h");
    const auto sets = calc::ReadRegisterSets(text);
    ASSERT_TRUE(sets.has_value());
    const auto checked = calc::CheckRegisterSets(*sets, {}, calc::BusRequest{}, Language::English);
    ASSERT_EQ(checked.size(), 1U);
    EXPECT_EQ(calc::SetNoteLines(checked[0], Language::English),
              std::vector<std::string>{"line 2: CNF1 is defined again on line 3; the later value is used, as the "
                                       "compiler does"});
}

// Refusals, each in the words of what the text is.
TEST(CodeRegisters, RefusesWithWhatWasLookedForOrWhy) {
    const std::string deep = "#define CNF1 " + std::string(100000, '(') + "3" + std::string(100000, ')') +
                             "\n#define CNF2 0xBC\n#define CNF3 1\n";
    std::string chain = "#define CNF1 D0\n#define CNF2 0xBC\n#define CNF3 1\n";
    for (int i = 0; i < 1000; ++i) chain += "#define D" + std::to_string(i) + " D" + std::to_string(i + 1) + "\n";
    chain += "#define D1000 3\n";
    const struct {
        const char* what;
        std::string text;
        const char* english;
    } cases[] = {
        {"a Go file with no set", "package can\n\nconst Speed = 500000\n",
         "The text holds no set of CNF1, CNF2 and CNF3: looked for #define lines, constants and assignments whose "
         "names hold CNF1 ~ CNF3 (or CFG1 ~ CFG3, in any case or style), register writes by name or address (0x2A, "
         "0x29, 0x28), writes of three bytes from CNF3 on, and table entries of three values."},
        {"defines that name each other",
         "#define CNF1 A\n#define CNF2 0xBC\n#define CNF3 1\n#define A B\n#define B A\n",
         "Line 1: CNF1 is not a byte 0 ~ 255: the defines refer to each other in a loop."},
        {"a chain of a thousand defines", chain,
         "Line 1: CNF1 is not a byte 0 ~ 255: the chain of defines is too long (at most 32)."},
        {"a hundred thousand parentheses", deep,
         "Line 1: CNF1 is not a byte 0 ~ 255: its parentheses are nested too deep (at most 64)."},
        {"a write of a variable only", "void f(uint8_t c) { write_register(CNF1, c); }",
         "The text holds no set of CNF1, CNF2 and CNF3: looked for #define lines, constants and assignments whose "
         "names hold CNF1 ~ CNF3 (or CFG1 ~ CFG3, in any case or style), register writes by name or address (0x2A, "
         "0x29, 0x28), writes of three bytes from CNF3 on, and table entries of three values."},
        // A byte text keeps the byte reader's words; a refused character is named by its code.
        {"a right-to-left override among bytes", "03 \u202E 01",
         "Reading stopped at character 4 (\"U+202E\"): "
         "expected a byte in hexadecimal (03 or 0xBC), separated by blanks or commas."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto sets = calc::ReadRegisterSets(c.text);
        ASSERT_FALSE(sets.has_value());
        EXPECT_EQ(calc::RegisterTextErrorMessage(sets.error(), c.text, Language::English), c.english);
    }
}

// The blanks and comma Chinese input methods type read as ASCII ones.
TEST(CodeRegisters, ReadsIdeographicBlanksAndTheFullWidthComma) {
    const struct {
        const char* text;
        int cnf1, cnf2, cnf3;
    } cases[] = {
        {"03\u3000BC\u300001", 0x03, 0xBC, 0x01},
        {"0x03\uFF0C0xBC\uFF0C0x01", 0x03, 0xBC, 0x01},
        {"03\u00A0BC\u00A001", 0x03, 0xBC, 0x01},
        {"#define CNF1\u30000x03\n#define CNF2 0xBC\n#define CNF3 1", 0x03, 0xBC, 0x01},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto bytes = calc::ReadRegisterText(c.text);
        ASSERT_TRUE(bytes.has_value()) << calc::RegisterTextErrorMessage(bytes.error(), c.text, Language::English);
        EXPECT_EQ(bytes->cnf1, c.cnf1);
        EXPECT_EQ(bytes->cnf2, c.cnf2);
        EXPECT_EQ(bytes->cnf3, c.cnf3);
    }
}

// Names quoted back never reorder the sentence around them: a label taken
// from a comment names its bidirectional controls by their codes.
TEST(CodeRegisters, NamesBidirectionalControlsInEchoedNames) {
    const struct {
        const char* text;
        const char* name;
    } cases[] = {
        {"{0x03, 0xBC, 0x01} // 125k \u202Eevil", "125k U+202Eevil"},
        {"{0x03, 0xBC, 0x01} // a\u2066b\u2069c", "aU+2066bU+2069c"},
        {"{0x03, 0xBC, 0x01} // plain", "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sets = calc::ReadRegisterSets(c.text);
        ASSERT_TRUE(sets.has_value());
        ASSERT_EQ(sets->size(), 1U);
        EXPECT_EQ(sets->front().Name, c.name);
    }
}

// The one rule for text quoted back: what could reorder, hide or break the
// sentence around it is named by its code; a lone blank-looking character too.
TEST(ShownInput, NamesWhatCouldReorderOrHideTheSentence) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"CNF1_500K", "CNF1_500K"}, {"ab\u202Ecd", "abU+202Ecd"}, {"\u2067x\u2069", "U+2067xU+2069"},
        {"a\u200Fb", "aU+200Fb"},   {"\u3000", "U+3000"},         {"\u00A0", "U+00A0"},
        {"a\u3000b", "a\u3000b"},   {"a\tb\nc", "a b c"},         {"\xFF", "\uFFFD"},
        {"\uFEFF1", "U+FEFF1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(calc::ShownInput(c.text), c.shown);
    }
    // The bus boxes' refusal quotes the text typed by the same rule.
    const std::string refusal =
        calc::BusRefusalMessage(calc::BusError::LengthOutOfRange, "abc\u202E40", "", "", Language::English);
    EXPECT_NE(refusal.find("abcU+202E40"), std::string::npos) << refusal;
    EXPECT_EQ(refusal.find("\u202E"), std::string::npos);
}

}  // namespace
