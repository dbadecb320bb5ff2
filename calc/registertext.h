#pragma once
// Reading CNF1, CNF2 and CNF3 from the texts engineers have them in: bytes as
// the program writes them, or C as firmware has it — a block copied from a
// driver header or the whole header, with as many sets as it holds (one per
// oscillator and rate), read as a C compiler reads the literals. Decoding the
// bytes is decode.h's. Standard library only.

#include "controller.h"
#include "language.h"

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calc {

// Why a text could not be read as register bytes.
enum class RegisterTextProblem {
    Empty,             // nothing but blanks
    UnexpectedText,    // at Position: not a byte, a separator or a define
    ByteTooLarge,      // at Position: a value beyond 0xFF (255)
    WrongCount,        // Count bytes, not three
    MissingRegister,   // C: no complete set; CNF Register of the set Name is not defined
    RepeatedRegister,  // C: CNF Register of the set Name defined again at Line, its set left incomplete
    BadValue,          // C: at Line, Name (for CNF Register) has no value 0 ... 255; Why says why
    ManySets,          // Count sets where exactly one is wanted (ReadRegisterText)
    OnlyAddresses,     // the registers' addresses and no set of values
    NoSetInCode,       // code with no set: what was looked for
};

// Why a define's value is not a byte.
enum class ValueProblem {
    None,
    Missing,       // "#define CNF1" with nothing after it
    Expression,    // anything but one literal, a cast of one, or another define's name
    NotInteger,    // a floating-point literal
    BadDigit,      // a digit the base has not: 09, 0b12, 0xG
    TooLarge,      // beyond 255
    Unknown,       // the name of a define the text does not hold
    Loop,          // defines that name each other in a loop (#define A B, #define B A)
    ChainTooLong,  // a chain of more than MaxDefineChain defines naming the next
    TooDeep,       // parentheses nested deeper than MaxValueNesting
};

// How many defines a value may pass through (A names B names C ...), and how
// deep its parentheses may nest: a value that needs more is refused with why.
inline constexpr int MaxDefineChain = 32;
inline constexpr int MaxValueNesting = 64;

// Where a set's claim of an oscillator or a rate was found.
enum class ClaimSource {
    None,
    Name,       // the set's own name (its defines' names, a table row's label)
    Comment,    // a comment on its line, above it or a heading
    Key,        // a table's key: {16000000: {500000: (...)}}, (8_000_000, 500_000): ...
    CaseLabel,  // case CAN_500KBPS:
    Condition,  // #if MCP_CLOCK == 8000000, if osc == 8_000_000:
    Function,   // the name of the function that holds it
    Row,        // the other values of its table row: { 16E6, 500E3, {...} }
};

// What a text says about one set beside its bytes.
enum class SetNoteKind {
    Redefined,  // a register of the set defined again at Line: the later value is used
};
struct SetNote {
    SetNoteKind Kind;
    std::size_t Line = 0;
    int Register = 0;  // 1 ... 3
};

struct RegisterTextError {
    RegisterTextProblem Problem;
    std::size_t Position = 0;  // 1-based character (code point) where reading stopped
    std::size_t Line = 0;      // 1-based line, for C
    int Register = 0;          // 1 ... 3
    std::size_t Count = 0;     // bytes or sets found
    std::string Name = {};     // C: the define (BadValue) or the set (MissingRegister, RepeatedRegister)
    ValueProblem Why = ValueProblem::None;
};

// One set of register values found in a text.
struct RegisterSet {
    // The set's name: what its three define names share, without the
    // register word ("MCP_16MHz_500kBPS" for MCP_16MHz_500kBPS_CFG1 ...,
    // "500K" for CNF1_500K ..., "MCP2515" for MCP2515_CNF1 ..., "" for CNF1
    // ...); for a brace triple its label (a comment on its line or the
    // comment line just above, the other values of its initialiser, or the
    // array's name); "" for bytes alone.
    std::string Name;
    mcp2515::Registers Bytes{};
    std::size_t Line = 0;  // 1-based line where the set's first value stands
    // The three values are the chip's addresses of CNF1, CNF2 and CNF3
    // (0x2A, 0x29, 0x28): the registers, not settings.
    bool Addresses = false;
    // What the name or label says it is for, where it says so.
    std::optional<double> ClaimedOscillatorHz = {};
    std::optional<double> ClaimedRate = {};  // bit/s
    // Where each claim stands, and on which line (0 for the set's name).
    ClaimSource OscillatorSource = ClaimSource::None;
    std::size_t OscillatorSourceLine = 0;
    ClaimSource RateSource = ClaimSource::None;
    std::size_t RateSourceLine = 0;
    // A set the text holds whose value is not a number this reader can read
    // (Bytes are then 0): why, as a BadValue error with its line and define.
    bool Unread = false;
    std::optional<RegisterTextError> UnreadWhy = {};
    std::vector<SetNote> Notes = {};

    // A setting to decode: neither the registers' addresses nor unread.
    bool HoldsSetting() const { return !Addresses && !Unread; }
};

// Reads every set of CNF1, CNF2 and CNF3 in a text, in the order they stand:
// - three bytes in hexadecimal, with or without "0x", separated by blanks,
//   commas or line breaks, optionally in braces: "03 BC 01", "0x03, 0xBC,
//   0x01", "{0x03, 0xbc, 0x01}"; or six hexadecimal digits in one word:
//   "03BC01" (one set, no name);
// - C: "#define NAME VALUE" (any blanks after "#", "\" continuations, // and
//   /* */ comments) where NAME holds CNF1, CNF2 or CNF3 (or CFG1 ... CFG3) in
//   any case, between "_" or at either end, and the three defines whose names
//   are otherwise the same form a set; VALUE is an integer literal as C reads
//   it (decimal, 0x, 0b, octal with a leading 0, suffixes u, l, ul, ull in
//   any case), in parentheses or after a cast such as (uint8_t), or the name
//   of another define of the text with such a value;
// - C brace triples {a, b, c} of such literals, read as CNF1, CNF2, CNF3, or
//   in the order comments on their lines name them (0x04, // CNF3).
// - code in C, C++, Python, Go, C#, Rust or Arduino form: constants and
//   assignments whose names hold a register word in any style ("cnf1 = 3;",
//   "constexpr uint8_t BAUD_RATE_CNF1 = 0x00;", "mcp16mHz500kBpsCfg1 = 0x00",
//   "CNF1, CNF2, CNF3 = 0x00, 0x90, 0x02"), register writes by name or by
//   address ("write_register(CNF1, 0x03)", "writeReg(0x2A, 3)"), bursts from
//   CNF3 (0x28) that run CNF3, CNF2, CNF1 ("{WRITE, CNF3, 5, 0xB8, 3}", or
//   one byte per call after a WRITE and 0x28), triples in parentheses or
//   brackets that are no call ("return (0x00, 0x90, 0x02);", Python tuples
//   and lists in dicts), and defines of three values ("#define T_10K 0xfb,
//   0xad, 0x06"). A value is an expression of literals (C's, "0o17", "8_000",
//   "0x03u8", Arduino's B10111100), defines, and the chip's bit names as its
//   register map names them (BTLMODE | SAM | (3 << 3), 1 << BRP0);
// - what a set claims to be for: its name first, else the nearest claim above
//   it: a comment, a table key, a case label, an enclosing condition (#if,
//   if osc == 8_000_000:) or the function that holds it.
// Everything else (other defines, typedef, enum, other code) is skipped. A set
// whose value is not a byte is kept as unread with its name and why while the
// other sets are read; a text whose every set is unread is refused with the
// first one's name and why. Nothing is guessed: a text with no set is refused
// with what was looked for and, for bytes, where reading stopped.
// Example: ReadRegisterSets("#define CNF1_500K 0x00\n#define CNF2_500K (0xF0)\n"
// "#define CNF3_500K 0x86u")->front() has Name "500K", Bytes {0x00, 0xF0, 0x86}
// and ClaimedRate 500000.
std::expected<std::vector<RegisterSet>, RegisterTextError> ReadRegisterSets(std::string_view text);

// The one set of settings a text holds (sets of register addresses beside it
// are passed over), read as ReadRegisterSets reads it; ManySets when it holds
// more than one, OnlyAddresses when it holds none but the addresses.
// Example: ReadRegisterText("0x03, 0xBC, 0x01") == Registers{0x03, 0xBC, 0x01};
// ReadRegisterText("#define MCP2515_CNF3 1\n#define MCP2515_CNF1 0x03\n"
// "#define MCP2515_CNF2 0xBC // 16:5:8:2") gives the same.
std::expected<mcp2515::Registers, RegisterTextError> ReadRegisterText(std::string_view text);

// The message for a text that could not be read: what was expected and where
// reading stopped.
// Example: for "03 BG 01" in English, "Reading stopped at character 4 ("G"):
// expected a byte in hexadecimal ..." .
std::string RegisterTextErrorMessage(const RegisterTextError& error, std::string_view text, Language language);

// What a name or label claims: the oscillator ("16MHz", "16M", "MHZ_16",
// "8MHZ", "16 MHz") and the rate ("500kBPS", "500K", "1000KBPS", "1MBPS",
// "33K3BPS" or "33k3" for 33.3 kbps, "5kbps", "250 kbit/s"), in any case;
// a number with a bare M is an oscillator, except 1M, which is 1 Mbit/s.
// Each is nullopt where the text names none.
// Example: ClaimsOf("MCP_16MHz_33K3BPS") == {16e6, 33300};
// ClaimsOf("CAN_CNF1_VALUE") == {nullopt, nullopt}.
struct Claims {
    std::optional<double> OscillatorHz;
    std::optional<double> Rate;  // bit/s
};
Claims ClaimsOf(std::string_view name);

}  // namespace calc
