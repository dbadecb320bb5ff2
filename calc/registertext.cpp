#include "registertext.h"

#include "echo.h"
#include "messages.h"
#include "text.h"
#include "timing.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <array>
#include <map>
#include <unordered_map>
#include <optional>

namespace calc {
namespace {

namespace chip = mcp2515;

constexpr chip::Registers kRegisterAddresses = chip::RegisterAddresses;

using text::IsDigit;
using text::IsHexDigit;
using text::IsLetter;
using text::IsLower;
using text::IsUpper;
using text::StartsWithNoCase;
using text::ToUpper;

// The blanks between the words of a pasted text.
constexpr auto IsBlank = text::IsFileBlank;
bool IsSeparator(char c) { return IsBlank(c) || c == ','; }
bool IsNameChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }

bool SameBytes(const chip::Registers& a, const chip::Registers& b) {
    return a.cnf1 == b.cnf1 && a.cnf2 == b.cnf2 && a.cnf3 == b.cnf3;
}

RegisterTextError At(RegisterTextProblem problem, std::string_view text, std::size_t offset) {
    return RegisterTextError{.Problem = problem, .Position = text::CharacterAt(text, offset)};
}

using BytesResult = std::expected<chip::Registers, RegisterTextError>;

// "03 BC 01", "0x03, 0xBC, 0x01", "{0x03, 0xbc, 0x01}" or "03BC01".
BytesResult ReadBytes(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    const bool braced = begin < end && text[begin] == '{';
    if (braced) {
        if (end - begin < 2 || text[end - 1] != '}') {
            return std::unexpected(At(RegisterTextProblem::UnexpectedText, text, end - 1));
        }
        ++begin;
        --end;
    }

    std::vector<int> bytes;
    bool commaAllowed = false;  // a comma only after a byte
    std::size_t i = begin;
    while (i < end) {
        const char c = text[i];
        if (IsBlank(c)) {
            ++i;
            continue;
        }
        if (c == ',') {
            if (!commaAllowed) return std::unexpected(At(RegisterTextProblem::UnexpectedText, text, i));
            commaAllowed = false;
            ++i;
            continue;
        }
        // A word up to the next separator.
        const std::size_t start = i;
        std::size_t digits = i;
        if (c == '0' && i + 1 < end && (text[i + 1] == 'x' || text[i + 1] == 'X')) digits = i + 2;
        const bool prefixed = digits != start;
        // "0b1" is C's binary, not the hexadecimal 0x0B1: left to the C reading;
        // but six digits alone are the three bytes ("0b0301" is 0B 03 01).
        if (!prefixed && c == '0' && i + 2 < end && (text[i + 1] == 'b' || text[i + 1] == 'B') &&
            !IsSeparator(text[i + 2])) {
            std::size_t wordEnd = i;
            while (wordEnd < end && !IsSeparator(text[wordEnd])) ++wordEnd;
            const bool packed = bytes.empty() && wordEnd - i == 6 &&
                                std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i),
                                            text.begin() + static_cast<std::ptrdiff_t>(wordEnd), IsHexDigit);
            if (!packed) return std::unexpected(At(RegisterTextProblem::UnexpectedText, text, i + 1));
        }
        std::size_t j = digits;
        while (j < end && !IsSeparator(text[j])) {
            if (!IsHexDigit(text[j])) return std::unexpected(At(RegisterTextProblem::UnexpectedText, text, j));
            ++j;
        }
        const std::size_t count = j - digits;
        if (count == 0) return std::unexpected(At(RegisterTextProblem::UnexpectedText, text, j < end ? j : start));
        if (!prefixed && count == 6 && bytes.empty()) {
            // Six digits in one word are the three bytes; nothing may follow.
            for (std::size_t k = 0; k < 6; k += 2) {
                bytes.push_back(text::HexValue(text[digits + k]) * 16 + text::HexValue(text[digits + k + 1]));
            }
            std::size_t rest = j;
            while (rest < end && IsSeparator(text[rest])) ++rest;
            if (rest < end) return std::unexpected(At(RegisterTextProblem::UnexpectedText, text, rest));
            break;
        }
        if (count > 2) {
            // Leading zeros still make a byte ("0x003"); anything more does not.
            std::size_t first = digits;
            while (first < j - 1 && text[first] == '0') ++first;
            if (j - first > 2) return std::unexpected(At(RegisterTextProblem::ByteTooLarge, text, start));
        }
        int value = 0;
        for (std::size_t k = digits; k < j; ++k) value = value * 16 + text::HexValue(text[k]);
        if (value > 0xFF) return std::unexpected(At(RegisterTextProblem::ByteTooLarge, text, start));
        bytes.push_back(value);
        commaAllowed = true;
        i = j;
    }
    if (bytes.size() != 3) {
        return std::unexpected(
            RegisterTextError{.Problem = RegisterTextProblem::WrongCount, .Count = bytes.size()});
    }
    return chip::Registers{bytes[0], bytes[1], bytes[2]};
}

// ---- C, as a compiler's first phases see it ----

enum class TokenKind { Name, Number, Punct, Comment, Literal, LineEnd };

struct Token {
    TokenKind kind;
    std::string_view text;
    std::size_t offset;
    std::size_t line;     // where it starts
    std::size_t endLine;  // where it ends (a comment may run over lines)
};

// The length of a "\" that joins text[i]'s line to the next ("\\\n" or
// "\\\r\n"), or 0.
std::size_t LineJoinAt(std::string_view text, std::size_t i) {
    const std::size_t n = text.size();
    if (text[i] != '\\' || i + 1 >= n) return 0;
    if (text[i + 1] == '\n') return 2;
    return text[i + 1] == '\r' && i + 2 < n && text[i + 2] == '\n' ? 3 : 0;
}

// The end of the string or character literal opened at text[i]: its closing
// quote, or the line end that leaves it open.
std::size_t LiteralEnd(std::string_view text, std::size_t i) {
    const std::size_t n = text.size();
    const char quote = text[i];
    std::size_t j = i + 1;
    while (j < n && text[j] != quote && text[j] != '\n') j += text[j] == '\\' && j + 1 < n && text[j + 1] != '\n' ? 2 : 1;
    if (j < n && text[j] == quote) ++j;
    return j;
}

// The end of the preprocessing number at text[i]: digits, letters, "_",
// ".", digit separators and a signed exponent.
std::size_t NumberEnd(std::string_view text, std::size_t i) {
    const std::size_t n = text.size();
    std::size_t j = i + 1;
    while (j < n) {
        const char d = text[j];
        if (IsNameChar(d) || d == '.') {
            ++j;
        } else if ((d == '+' || d == '-') && (ToUpper(text[j - 1]) == 'E' || ToUpper(text[j - 1]) == 'P')) {
            ++j;
        } else if (d == '\'' && j + 1 < n && IsNameChar(text[j + 1])) {
            ++j;
        } else {
            break;
        }
    }
    return j;
}

// Whether the "#" at text[i], the first of its line, opens a preprocessor
// directive; else it opens a comment, as in Python, shell text or Markdown.
bool OpensDirective(std::string_view text, std::size_t i) {
    std::size_t j = i + 1;
    while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
    std::size_t end = j;
    while (end < text.size() && IsLetter(text[end])) ++end;
    const std::string_view word = text.substr(j, end - j);
    if (word == "define") return true;  // the most of a header's
    static constexpr std::string_view kDirectives[] = {"undef", "if",      "ifdef", "ifndef",  "elif",
                                                       "else",  "endif",   "include", "pragma", "error",
                                                       "warning", "line", "elifdef", "elifndef"};
    return std::find(std::begin(kDirectives), std::end(kDirectives), word) != std::end(kDirectives);
}

// Tokens of code: a "\" at a line end joins the lines, comments are kept
// (they label sets and claim what they are for), string and character
// literals are passed over whole. "#" opens a directive at the start of a
// line that names one, and a comment anywhere else outside a directive.
void Tokenize(std::string_view text, std::vector<Token>& tokens) {
    tokens.clear();
    tokens.reserve(text.size() / 5 + 8);  // about one token per five characters of code
    const std::size_t n = text.size();
    std::size_t line = 1;
    std::size_t i = 0;
    bool lineStart = true;
    bool directive = false;
    const auto push = [&](TokenKind kind, std::size_t begin, std::size_t end, std::size_t first) {
        tokens.push_back({kind, text.substr(begin, end - begin), begin, first, line});
    };
    while (i < n) {
        const char c = text[i];
        if (const std::size_t join = LineJoinAt(text, i); join != 0) {
            i += join;
            ++line;
            continue;
        }
        if (c == '\n') {
            push(TokenKind::LineEnd, i, i + 1, line);
            ++line;
            ++i;
            lineStart = true;
            directive = false;
            continue;
        }
        if (IsBlank(c)) {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        TokenKind kind = TokenKind::Punct;
        const std::size_t first = line;
        const bool atLineStart = lineStart;
        lineStart = false;
        if (c == '#' && !directive && !(atLineStart && OpensDirective(text, i))) {
            j = text.find('\n', i);
            if (j == std::string_view::npos) j = n;
            kind = TokenKind::Comment;
        } else if (c == '#' && atLineStart) {
            directive = true;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            j = text.find('\n', i);
            if (j == std::string_view::npos) j = n;
            kind = TokenKind::Comment;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            const std::size_t close = text.find("*/", i + 2);
            j = close == std::string_view::npos ? n : close + 2;
            line += static_cast<std::size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(i),
                                                        text.begin() + static_cast<std::ptrdiff_t>(j), '\n'));
            kind = TokenKind::Comment;
        } else if (c == '"' || c == '\'') {
            j = LiteralEnd(text, i);
            kind = TokenKind::Literal;
        } else if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit(text[i + 1]))) {
            j = NumberEnd(text, i);
            kind = TokenKind::Number;
        } else if (IsNameChar(c)) {
            while (j < n && IsNameChar(text[j])) ++j;
            kind = TokenKind::Name;
        }
        push(kind, i, j, first);
        i = j;
    }
}

bool IsPunct(const Token* t, char c) { return t->kind == TokenKind::Punct && t->text[0] == c; }

struct Value {
    int value = 0;
    ValueProblem problem = ValueProblem::None;
};

// An integer literal as C reads it.
Value ReadLiteral(std::string_view literal) {
    // Digit separators: C++'s "'", and the "_" of Python, Go, C#, Rust.
    std::string digits;
    for (char c : literal) {
        if (c != '\'' && c != '_') digits.push_back(c);
    }
    std::string_view t = digits;
    int base = 10;
    if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        t.remove_prefix(2);
    } else if (t.size() >= 2 && t[0] == '0' && (t[1] == 'b' || t[1] == 'B')) {
        base = 2;
        t.remove_prefix(2);
    } else if (t.size() >= 2 && t[0] == '0' && (t[1] == 'o' || t[1] == 'O')) {
        base = 8;  // Python, Go, Rust
        t.remove_prefix(2);
    } else if (t.size() >= 2 && t[0] == '0' && IsDigit(t[1])) {
        base = 8;
        t.remove_prefix(1);
    }
    std::size_t end = 0;
    while (end < t.size() && (base == 16 ? IsHexDigit(t[end]) : IsDigit(t[end]))) ++end;
    const std::string_view body = t.substr(0, end);
    const std::string_view suffix = t.substr(end);
    if (!suffix.empty() && (suffix[0] == '.' || (base != 16 && ToUpper(suffix[0]) == 'E') ||
                            (base == 16 && ToUpper(suffix[0]) == 'P'))) {
        return {0, ValueProblem::NotInteger};
    }
    std::string upper;
    for (char c : suffix) upper.push_back(ToUpper(c));
    // C's and C#'s suffixes, and Rust's integer types.
    static constexpr std::string_view kSuffixes[] = {"",    "U",   "L",   "UL",   "LU",    "LL",   "ULL",
                                                     "LLU", "U8",  "I8",  "U16",  "I16",   "U32",  "I32",
                                                     "U64", "I64", "USIZE", "ISIZE", "Z", "UZ"};
    if (body.empty() || std::find(std::begin(kSuffixes), std::end(kSuffixes), upper) == std::end(kSuffixes)) {
        return {0, ValueProblem::BadDigit};
    }
    long long number = 0;
    bool tooLarge = false;
    for (char c : body) {
        const int digit = text::HexValue(c);
        if (digit >= base) return {0, ValueProblem::BadDigit};
        number = number * base + digit;
        if (number > 0xFF) {
            tooLarge = true;
            number = 0x100;
        }
    }
    if (tooLarge) return {0, ValueProblem::TooLarge};
    return {static_cast<int>(number), ValueProblem::None};
}

using Tokens = std::vector<const Token*>;

struct Define {
    std::string_view name;
    Tokens value;
    std::size_t line;
    std::size_t offset;
    std::size_t context = 0;  // the claims around it (Parsed::contexts), 0 for none
};

// The defines by name, in the order they stand.
using DefinesByName = std::unordered_map<std::string_view, std::vector<const Define*>>;

// The define a name in a value means: of the defines of that name, the last
// one standing before the value (else the last of all), as a compiler reads
// the text down to there; none without defines.
struct DefineLookup {
    const DefinesByName* byName = nullptr;
    std::size_t before = std::string_view::npos;  // the offset of the value's define

    const Define* operator()(std::string_view name) const {
        if (byName == nullptr) return nullptr;
        const auto named = byName->find(name);
        if (named == byName->end()) return nullptr;
        const Define* best = named->second.back();
        for (const Define* candidate : named->second) {
            if (candidate->offset < before) best = candidate;
        }
        return best;
    }
};

// The chip's bit names in CNF1, CNF2 and CNF3 as its register map writes
// them, with their bit numbers: "BTLMODE | SAM" are masks, "1 << BRP0" a
// shift by the number.
struct BitName {
    std::string_view name;
    int bit;
};
constexpr BitName kBitNames[] = {
    {"SJW1", 7},    {"SJW0", 6},    {"BRP5", 5},    {"BRP4", 4},    {"BRP3", 3},    {"BRP2", 2},
    {"BRP1", 1},    {"BRP0", 0},    {"BTLMODE", 7}, {"SAM", 6},     {"PHSEG12", 5}, {"PHSEG11", 4},
    {"PHSEG10", 3}, {"PRSEG2", 2},  {"PRSEG1", 1},  {"PRSEG0", 0},  {"SOF", 7},     {"WAKFIL", 6},
    {"PHSEG22", 2}, {"PHSEG21", 1}, {"PHSEG20", 0},
};

std::optional<int> BitOfName(std::string_view name) {
    for (const BitName& b : kBitNames) {
        if (b.name == name) return b.bit;
    }
    return std::nullopt;
}

// Arduino's binary constants, B0 ... B11111111.
std::optional<int> ArduinoBinary(std::string_view name) {
    if (name.size() < 2 || name.size() > 9 || name[0] != 'B') return std::nullopt;
    int value = 0;
    for (char c : name.substr(1)) {
        if (c != '0' && c != '1') return std::nullopt;
        value = value * 2 + (c - '0');
    }
    return value;
}

// Type names a value may be cast to or converted by, in the languages read.
bool IsTypeName(std::string_view name) {
    static constexpr std::string_view kTypes[] = {
        "uint8_t", "int8_t", "uint16_t", "int16_t", "uint32_t", "int32_t", "unsigned", "signed", "char",
        "int",     "long",   "short",    "byte",    "uint8",    "uint16",  "uint32",   "u8",       "u16",
        "u32",     "i32",    "usize",    "sbyte",   "ushort",   "uint",    "UINT8",    "BYTE",     "uint_fast8_t",
        "uint_least8_t", "const", "volatile", "std", "UINT8_C", "U8", "INT8_C"};
    return std::find(std::begin(kTypes), std::end(kTypes), name) != std::end(kTypes);
}

// A value as the languages read write it: literals, the names of defines and
// constants, the chip's bit names, casts and conversions, and the operators
// | ^ & << >> + - * / % ~ in C's precedence. Each token is read once, and
// parentheses nest at most MaxValueNesting deep, so any text reads in linear
// time. lookup gives a name's define, or nullptr; chain holds the defines
// being read, to see a loop.
class ValueReader {
public:
    ValueReader(const Tokens& tokens, const DefineLookup& lookup, std::vector<std::string_view>& chain)
        : t_(tokens), lookup_(lookup), chain_(chain) {}

    Value Read() {
        if (t_.empty()) return {0, ValueProblem::Missing};
        const long long v = Or();
        if (problem_ == ValueProblem::None && pos_ != t_.size()) problem_ = ValueProblem::Expression;
        if (problem_ != ValueProblem::None) return {0, problem_};
        if (v < 0 || v > 0xFF) return {0, ValueProblem::TooLarge};
        return {static_cast<int>(v), ValueProblem::None};
    }

private:
    static constexpr long long kLimit = 1LL << 40;

    bool Failed() const { return problem_ != ValueProblem::None; }
    void Fail(ValueProblem why) {
        if (!Failed()) problem_ = why;
    }
    const Token* Peek(std::size_t ahead = 0) const {
        return pos_ + ahead < t_.size() ? t_[pos_ + ahead] : nullptr;
    }
    bool AtPunct(char c, std::size_t ahead = 0) const {
        const Token* tok = Peek(ahead);
        return tok && IsPunct(tok, c);
    }
    // Two punctuators written together: "<<", "||".
    bool AtPair(char c) const {
        return AtPunct(c) && AtPunct(c, 1) && t_[pos_ + 1]->offset == t_[pos_]->offset + 1;
    }
    long long Checked(long long v) {
        if (v > kLimit || v < -kLimit) Fail(ValueProblem::TooLarge);
        return Failed() ? 0 : v;
    }

    long long Or() {
        long long v = Xor();
        while (!Failed() && AtPunct('|') && !AtPair('|')) {
            ++pos_;
            v |= Xor();
        }
        return v;
    }
    long long Xor() {
        long long v = And();
        while (!Failed() && AtPunct('^')) {
            ++pos_;
            v ^= And();
        }
        return v;
    }
    long long And() {
        long long v = Shift();
        while (!Failed() && AtPunct('&') && !AtPair('&')) {
            ++pos_;
            v &= Shift();
        }
        return v;
    }
    long long Shift() {
        long long v = Sum();
        while (!Failed() && (AtPair('<') || AtPair('>'))) {
            const bool left = AtPunct('<');
            pos_ += 2;
            const bool was = position_;
            position_ = true;
            const long long by = Sum();
            position_ = was;
            if (Failed()) return 0;
            if (by < 0 || by > 40) {
                Fail(ValueProblem::TooLarge);
                return 0;
            }
            v = Checked(left ? v * (1LL << by) : v >> by);
        }
        return v;
    }
    long long Sum() {
        long long v = Product();
        while (!Failed() && (AtPunct('+') || AtPunct('-'))) {
            const bool plus = AtPunct('+');
            ++pos_;
            const long long w = Product();
            v = Checked(plus ? v + w : v - w);
        }
        return v;
    }
    long long Product() {
        long long v = Unary();
        while (!Failed() && (AtPunct('*') || AtPunct('/') || AtPunct('%'))) {
            const char op = t_[pos_]->text[0];
            ++pos_;
            const long long w = Unary();
            if (Failed()) return 0;
            if (op != '*' && w == 0) {
                Fail(ValueProblem::Expression);
                return 0;
            }
            v = Checked(op == '*' ? v * w : op == '/' ? v / w : v % w);
        }
        return v;
    }
    long long Unary() {
        if (++depth_ > MaxValueNesting) {
            Fail(ValueProblem::TooDeep);
            return 0;
        }
        const long long v = UnaryInner();
        --depth_;
        // Rust's and C#'s "as u8": the conversion of a byte leaves it.
        while (!Failed() && Peek() && Peek()->kind == TokenKind::Name && Peek()->text == "as" && Peek(1) &&
               Peek(1)->kind == TokenKind::Name && IsTypeName(Peek(1)->text)) {
            pos_ += 2;
        }
        return v;
    }
    long long UnaryInner() {
        const Token* tok = Peek();
        if (!tok) {
            Fail(ValueProblem::Missing);
            return 0;
        }
        if (IsPunct(tok, '~')) {
            ++pos_;
            return ~Unary();
        }
        if (IsPunct(tok, '-')) {
            ++pos_;
            return -Unary();
        }
        if (IsPunct(tok, '+')) {
            ++pos_;
            return Unary();
        }
        if (IsPunct(tok, '(')) {
            if (const std::size_t after = CastEnd(); after != 0) {
                pos_ = after;
                return Unary();
            }
            ++pos_;
            const long long v = Or();
            if (Failed()) return 0;
            if (!AtPunct(')')) {
                Fail(ValueProblem::Expression);
                return 0;
            }
            ++pos_;
            return v;
        }
        if (tok->kind == TokenKind::Number) {
            ++pos_;
            const Value v = ReadLiteral(tok->text);
            if (v.problem != ValueProblem::None && v.problem != ValueProblem::TooLarge) {
                Fail(v.problem);
                return 0;
            }
            if (v.problem == ValueProblem::TooLarge) return Checked(LargeLiteral(tok->text));
            return v.value;
        }
        if (tok->kind == TokenKind::Name) return Name(tok);
        Fail(ValueProblem::Expression);
        return 0;
    }

    // A literal beyond a byte, for an expression that masks or shifts it.
    long long LargeLiteral(std::string_view) {
        Fail(ValueProblem::TooLarge);
        return 0;
    }

    // The index after a cast's ")" when the "(" at pos_ opens one: type
    // names (and "*") up to the ")", and a value after it.
    std::size_t CastEnd() const {
        std::size_t k = pos_ + 1;
        while (k < t_.size() && (t_[k]->kind == TokenKind::Name || IsPunct(t_[k], '*') || IsPunct(t_[k], ':'))) ++k;
        if (k == pos_ + 1 || k + 1 >= t_.size() || !IsPunct(t_[k], ')')) return 0;
        bool types = true;
        for (std::size_t m = pos_ + 1; m < k; ++m) {
            types = types && (t_[m]->kind != TokenKind::Name || IsTypeName(t_[m]->text) ||
                              t_[m]->text.ends_with("_t"));
        }
        const Token* next = t_[k + 1];
        const bool value = next->kind == TokenKind::Number || next->kind == TokenKind::Name ||
                           IsPunct(next, '(') || IsPunct(next, '~');
        return types && value ? k + 1 : 0;
    }

    long long Name(const Token* tok) {
        ++pos_;
        const std::string_view name = tok->text;
        // Conversions written as calls: uint8_t(0x03), byte(3), _BV(SAM), bit(6).
        if (AtPunct('(')) {
            const bool bitOf = name == "_BV" || name == "bit" || name == "BIT";
            if (!bitOf && !IsTypeName(name)) {
                Fail(ValueProblem::Expression);
                return 0;
            }
            ++pos_;
            const bool was = position_;
            position_ = bitOf;
            const long long v = Or();
            position_ = was;
            if (Failed()) return 0;
            if (!AtPunct(')')) {
                Fail(ValueProblem::Expression);
                return 0;
            }
            ++pos_;
            if (!bitOf) return v;
            if (v < 0 || v > 40) {
                Fail(ValueProblem::TooLarge);
                return 0;
            }
            return 1LL << v;
        }
        // Qualified names (Registers::CNF1, self.SAM): the last part names it.
        if (const Define* other = lookup_(name)) {
            if (std::find(chain_.begin(), chain_.end(), name) != chain_.end()) {
                Fail(ValueProblem::Loop);
                return 0;
            }
            if (chain_.size() >= static_cast<std::size_t>(MaxDefineChain)) {
                Fail(ValueProblem::ChainTooLong);
                return 0;
            }
            chain_.push_back(name);
            ValueReader inner(other->value, lookup_, chain_);
            inner.position_ = position_;
            const long long v = inner.Whole();
            chain_.pop_back();
            if (inner.Failed()) {
                // What the other define lacks is this one's fault too, but
                // "missing" would point at the wrong line.
                Fail(inner.problem_ == ValueProblem::Missing ? ValueProblem::Unknown : inner.problem_);
                return 0;
            }
            return v;
        }
        if (const auto bit = BitOfName(name)) return position_ ? *bit : 1LL << *bit;
        if (const auto binary = ArduinoBinary(name)) return *binary;
        if (name == "true" || name == "True") return 1;
        if (name == "false" || name == "False") return 0;
        Fail(ValueProblem::Unknown);
        return 0;
    }

    // The whole token list as one value of any size (a define read inside
    // another's expression).
    long long Whole() {
        if (t_.empty()) {
            Fail(ValueProblem::Missing);
            return 0;
        }
        const long long v = Or();
        if (!Failed() && pos_ != t_.size()) Fail(ValueProblem::Expression);
        return v;
    }

    const Tokens& t_;
    const DefineLookup& lookup_;
    std::vector<std::string_view>& chain_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    bool position_ = false;  // a bit name here is a bit number (after "<<", in _BV())
    ValueProblem problem_ = ValueProblem::None;
};

Value Evaluate(const Tokens& all, const DefineLookup& lookup) {
    // A define copied from a statement may end in ";" ("#define CNF1 0x03;"),
    // and Markdown writes a value as code (`0x41`).
    std::size_t begin = 0;
    std::size_t end = all.size();
    if (end > begin && IsPunct(all[end - 1], ';')) --end;
    if (end >= begin + 3 && IsPunct(all[begin], '`') && IsPunct(all[end - 1], '`')) {
        ++begin;
        --end;
    }
    const Tokens trimmed = begin > 0 || end < all.size() ? Tokens(all.begin() + static_cast<std::ptrdiff_t>(begin),
                                                                  all.begin() + static_cast<std::ptrdiff_t>(end))
                                                         : Tokens();
    const Tokens& tokens = begin > 0 || end < all.size() ? trimmed : all;
    // Most values are one literal, alone or in parentheses.
    if (tokens.size() == 1 && tokens[0]->kind == TokenKind::Number) return ReadLiteral(tokens[0]->text);
    if (tokens.size() == 3 && IsPunct(tokens[0], '(') && tokens[1]->kind == TokenKind::Number && IsPunct(tokens[2], ')')) {
        return ReadLiteral(tokens[1]->text);
    }
    std::vector<std::string_view> chain;
    return ValueReader(tokens, lookup, chain).Read();
}

// A register a name may be for: a word CNF1 ... CNF3 or CFG1 ... CFG3 in
// any case and style: between "_" or at either end (MCP_CNF1, CNF1_VALUE,
// _CNF3), camel case (mcp16mHz500kBpsCfg1, Cnf1Value), or after an R
// (RCNF1, the register's name in some maps). prefix and suffix are the rest of
// the name around that word.
struct RegisterWord {
    int reg = 0;
    std::string_view prefix;  // up to the word, with its "_"
    std::string_view suffix;  // after the word, with its "_"
    std::size_t end = 0;      // where the word ends in the name

    std::string Key() const { return std::string(prefix) + '\x01' + std::string(suffix); }
};

// The first register word of name that begins at or after from, if any.
std::optional<RegisterWord> RegisterWordFrom(std::string_view name, std::size_t from) {
    for (std::size_t i = from; i + 4 <= name.size(); ++i) {
        if (name[i] != 'C' && name[i] != 'c') continue;
        const std::string_view word = name.substr(i, 4);
        if (!(StartsWithNoCase(word, "CNF") || StartsWithNoCase(word, "CFG")) || word[3] < '1' || word[3] > '3') {
            continue;
        }
        // Where the word starts: the name's start, a "_", a camel-case hump
        // (an upper-case C after a lower-case letter or a digit), or an R
        // standing at such a start.
        const auto starts = [&](std::size_t at) {
            if (at == 0 || name[at - 1] == '_') return true;
            return IsUpper(name[at]) && (IsLower(name[at - 1]) || IsDigit(name[at - 1]));
        };
        std::size_t start = i;
        bool begins = starts(i);
        if (!begins && i > 0 && ToUpper(name[i - 1]) == 'R' && starts(i - 1) &&
            (IsUpper(name[i - 1]) == IsUpper(name[i]))) {
            start = i - 1;
            begins = true;
        }
        if (!begins) continue;
        // Where it ends: the name's end, a "_", or the next hump.
        const std::size_t end = i + 4;
        const bool ends = end == name.size() || name[end] == '_' || IsUpper(name[end]);
        if (!ends) continue;
        return RegisterWord{word[3] - '0', name.substr(0, start), name.substr(end), end};
    }
    return std::nullopt;
}

// Every register word of name, first to last.
std::vector<RegisterWord> RegisterWordsOfName(std::string_view name) {
    std::vector<RegisterWord> words;
    for (auto w = RegisterWordFrom(name, 0); w; w = RegisterWordFrom(name, w->end)) {
        words.push_back(*w);
    }
    return words;
}

// A set's name from the rest of its define names.
std::string SetName(std::string_view prefix, std::string_view suffix) {
    while (!prefix.empty() && prefix.back() == '_') prefix.remove_suffix(1);
    while (!suffix.empty() && suffix.front() == '_') suffix.remove_prefix(1);
    std::string name(prefix);
    if (!prefix.empty() && !suffix.empty()) name += '_';
    name += suffix;
    return name;
}

// The register a comment names ("// CNF3", "/* cfg1 */"), 0 for none or several.
int RegisterOfComment(std::string_view comment) {
    int found = 0;
    for (std::size_t i = 0; i + 4 <= comment.size(); ++i) {
        if (i > 0 && IsNameChar(comment[i - 1]) && comment[i - 1] != '_') continue;
        const std::string_view rest = comment.substr(i);
        if (!(StartsWithNoCase(rest, "CNF") || StartsWithNoCase(rest, "CFG"))) continue;
        if (rest[3] < '1' || rest[3] > '3') continue;
        if (rest.size() > 4 && IsLetter(rest[4])) continue;
        const int reg = rest[3] - '0';
        if (found != 0 && found != reg) return 0;
        found = reg;
    }
    return found;
}

// The text with every byte that is not part of valid UTF-8 replaced by
// U+FFFD and every control character by a blank, so that a name taken from a
// comment can be shown on a terminal and written as JSON as it stands.
std::string ValidUtf8(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const text::Utf8Char c = text::DecodeUtf8(text, i);
        if (!c.Valid) {
            out += text::kReplacementUtf8;
        } else if (c.Value < 0x20 || c.Value == 0x7F || (c.Value >= 0x80 && c.Value < 0xA0)) {
            out.push_back(' ');
        } else {
            out.append(text.substr(i, c.Length));
        }
        i += c.Length;
    }
    return out;
}

// A comment's words without its markers, blanks made single.
std::string CommentText(std::string_view comment) {
    if (comment.starts_with("//")) {
        comment.remove_prefix(2);
    } else if (comment.starts_with("#")) {
        while (comment.starts_with("#")) comment.remove_prefix(1);  // Python, shell, a Markdown heading
    } else {
        if (comment.starts_with("/*")) comment.remove_prefix(2);
        if (comment.ends_with("*/")) comment.remove_suffix(2);
    }
    // Doxygen's markers (//!, ///<, /**<, /*!) are no part of the words.
    while (!comment.empty() && (comment.front() == '/' || comment.front() == '*' || comment.front() == '!' ||
                                comment.front() == '<')) {
        comment.remove_prefix(1);
    }
    const std::string shown = ValidUtf8(comment);
    std::string out;
    bool blank = false;
    for (char c : shown) {
        if (IsBlank(c) || c == '*' || c == '/') {
            blank = !out.empty();
            continue;
        }
        if (blank) out.push_back(' ');
        blank = false;
        out.push_back(c);
    }
    // Long comments are notes, not labels: a label keeps its first words.
    if (out.size() > 60) {
        std::size_t cut = out.rfind(' ', 60);
        out.resize(cut == std::string::npos || cut < 20 ? 60 : cut);
        // A cut inside a UTF-8 sequence drops the sequence.
        while (!out.empty() && !text::IsAscii(out.back())) {
            const bool lead = !text::IsContinuationByte(out.back());
            out.pop_back();
            if (lead) break;
        }
    }
    return out;
}

std::string TokensText(const Tokens& tokens) {
    std::string out;
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        if (k > 0 && !(IsPunct(tokens[k], ')') || IsPunct(tokens[k - 1], '(') || IsPunct(tokens[k - 1], ')'))) {
            out.push_back(' ');
        }
        out += tokens[k]->text;
    }
    return out;
}

// The claims of code around a set: a condition, a case label, a key, a
// function name, as numbers and units say them ("MCP_CLOCK == 8000000",
// "16MHz", "(8_000_000, 500_000)"): bare numbers from 2 MHz up are an
// oscillator in Hz, from 1 kHz to 1 MHz a rate in bit/s.
Claims ClaimsOfCode(std::string_view text) {
    Claims claims = ClaimsOf(text);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsDigit(text[i]) || (i > 0 && (IsNameChar(text[i - 1]) || text[i - 1] == '.'))) continue;
        if (text[i] == '0' && i + 1 < text.size() && IsLetter(text[i + 1])) {
            while (i < text.size() && IsNameChar(text[i])) ++i;  // 0x28, 0b101: no claim
            continue;
        }
        std::string digits;
        std::size_t j = i;
        while (j < text.size() && (IsDigit(text[j]) || text[j] == '_' || text[j] == '\'' || text[j] == '.')) {
            if (text[j] != '_' && text[j] != '\'') digits.push_back(text[j]);
            ++j;
        }
        if (j + 1 < text.size() && (text[j] == 'e' || text[j] == 'E') && IsDigit(text[j + 1])) {
            digits.push_back('e');
            ++j;
            while (j < text.size() && IsDigit(text[j])) digits.push_back(text[j++]);
        }
        // A unit after it is ClaimsOf's; suffixes (UL, L, f) are not units.
        std::size_t k = j;
        while (k < text.size() && IsLetter(text[k])) ++k;
        std::string suffix;
        for (std::size_t m = j; m < k; ++m) suffix.push_back(ToUpper(text[m]));
        i = j;
        if (!(suffix.empty() || suffix == "UL" || suffix == "L" || suffix == "U" || suffix == "F" || suffix == "ULL")) {
            continue;
        }
        const double value = ReadNumber(digits);
        if (!std::isfinite(value)) continue;
        if (value >= 2e6 && value <= 1e8 && !claims.OscillatorHz) claims.OscillatorHz = value;
        if (value >= 1e3 && value <= 1e6 && !claims.Rate) claims.Rate = value;
    }
    return claims;
}

// One claim of a context, with where it stands.
struct Claim {
    std::optional<double> value;
    ClaimSource source = ClaimSource::None;
    std::size_t line = 0;
};

// What the code around a point claims, and names: the nearest claim of each
// kind (largest line), the key path of the tables it stands in, the case
// label or function that holds it.
struct Context {
    Claim oscillator;
    Claim rate;
    std::string key;    // "16000000 / 500000"
    std::string label;  // the case label or the function's name
};

// A scope the parser is in: a condition, a case, a key, a function. Brace
// and bracket scopes end with their group (depth); Python's with its indent.
struct Scope {
    ClaimSource source;
    Claims claims;
    std::string name;
    std::size_t line;
    std::size_t depth;
    std::size_t indent = 0;
    bool byIndent = false;
};

// A bracket group being read ({...}, (...), [...]): its elements, split at
// top-level commas.
struct Group {
    std::size_t id;
    std::size_t openLine;
    std::string_view declared;  // the name of the variable it initialises, at the top
    char open = '{';
    bool call = false;          // "(" right after a name: a call's arguments
    std::string_view callee;
    std::size_t openIndex = 0;  // the "(" in the token list
    std::vector<Tokens> elements{Tokens{}};
    std::vector<bool> nested{false};  // the element holds a group of its own
    std::vector<std::size_t> starts{0};  // each element's first token index
    std::size_t elementOffset = 0;       // where the current element starts in the text
    std::size_t brace = std::string_view::npos;  // the stack index of the brace group around it
};

struct Triple {
    std::array<const Token*, 3> firsts;  // the first token of each element
    std::array<int, 3> values;
    std::array<int, 3> designated;  // the register a designator names (.cnf1 = ...), or 0
    std::size_t openLine;
    std::size_t closeLine;
    std::size_t parent;  // the enclosing group's id, or npos
    std::string_view declared;
    std::size_t context = 0;
};

// A register written: write_register(CNF1, 0x03), writeReg(0x2A, 3).
struct Write {
    int reg;
    Tokens value;
    std::size_t line;
    std::size_t context;
};

// Three bytes written from CNF3 (0x28) on: CNF3, CNF2, CNF1.
struct Burst {
    std::array<Tokens, 3> values;  // in the order written
    std::array<std::size_t, 3> lines;
    std::size_t line;
    std::size_t context;
};

// A one-byte call's argument, for bursts sent one byte per call.
struct StreamByte {
    std::string_view callee;
    Tokens value;
    std::size_t line;
};

struct ClaimingComment {
    std::size_t line;
    Claims claims;
    // The nearest claiming comment at or above this one that claims an
    // oscillator, and one that claims a rate (indexes), or npos.
    std::size_t oscillatorAt = std::string_view::npos;
    std::size_t rateAt = std::string_view::npos;
};

struct Parsed {
    std::vector<Define> defines;
    std::vector<Triple> triples;
    std::vector<Write> writes;
    std::vector<Burst> bursts;
    std::map<std::size_t, std::vector<Tokens>> groups;  // id -> elements of closed groups
    std::map<std::size_t, std::vector<bool>> groupsNested;
    std::map<std::size_t, std::string_view> groupsDeclared;
    std::vector<const Token*> comments;
    std::vector<const Token*> numberComments;  // comments with a digit, in line order
    mutable std::vector<ClaimingComment> claimingComments;  // of those, the ones that claim
    mutable std::size_t claimsRead = 0;  // numberComments read into claimingComments
    std::vector<bool> lineHasCode;  // by line: a token that is not a comment
    std::vector<Context> contexts{Context{}};  // 0: none
};

void MarkCode(Parsed& p, const Token& t) {
    if (p.lineHasCode.size() <= t.line) p.lineHasCode.resize(t.line + 1, false);
    p.lineHasCode[t.line] = true;
}

void NoteComment(Parsed& p, const Token& c) {
    p.comments.push_back(&c);
    // A claim has a number; what it claims is read when a set needs it.
    if (std::none_of(c.text.begin(), c.text.end(), IsDigit)) return;
    p.numberComments.push_back(&c);
}

// The comments that claim an oscillator or a rate, in line order, read
// once each, as far as a set at a line needs them.
const std::vector<ClaimingComment>& ClaimingComments(const Parsed& p, std::size_t upToLine) {
    while (p.claimsRead < p.numberComments.size() && p.numberComments[p.claimsRead]->line <= upToLine) {
        const Token* c = p.numberComments[p.claimsRead++];
        if (RegisterOfComment(c->text) != 0) continue;
        const Claims claims = ClaimsOf(CommentText(c->text));
        if (!claims.OscillatorHz && !claims.Rate) continue;
        std::vector<ClaimingComment>& list = p.claimingComments;
        const std::size_t index = list.size();
        ClaimingComment entry{c->line, claims};
        entry.oscillatorAt = claims.OscillatorHz ? index : index > 0 ? list.back().oscillatorAt : std::string_view::npos;
        entry.rateAt = claims.Rate ? index : index > 0 ? list.back().rateAt : std::string_view::npos;
        list.push_back(entry);
    }
    return p.claimingComments;
}

// The name a key or label is shown by: its text without the punctuation
// around it ("16000000", "(8_000_000, 500_000)", "CAN_500KBPS").
std::string ShownKey(std::string_view text) {
    const auto trim = [&] {
        while (!text.empty() && (IsBlank(text.front()) || text.front() == '[' || text.front() == '"')) {
            text.remove_prefix(1);
        }
        while (!text.empty() && (IsBlank(text.back()) || text.back() == ':' || text.back() == '=' ||
                                 text.back() == '>' || text.back() == ']' || text.back() == '"' ||
                                 text.back() == ',')) {
            text.remove_suffix(1);
        }
    };
    trim();
    if (text.starts_with("case ")) text.remove_prefix(5);
    trim();
    std::string out;
    for (char c : text) {
        if (IsBlank(c)) {
            if (!out.empty() && out.back() != ' ') out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return ValidUtf8(out.substr(0, 60));
}

bool IsKeyword(std::string_view name) {
    static constexpr std::string_view kKeywords[] = {
        "if",     "else", "elif",  "for",    "while", "switch", "case",  "return", "sizeof", "do",
        "catch",  "match", "in",   "and",    "or",    "not",    "yield", "await",  "new",    "typeof",
        "when",   "with", "def",   "func",   "fn",    "class",  "struct", "enum",  "lambda", "throw"};
    return std::find(std::begin(kKeywords), std::end(kKeywords), name) != std::end(kKeywords);
}

class Parser {
public:
    explicit Parser(const std::vector<Token>& tokens, std::string_view text) : tokens_(tokens), text_(text) {}

    Parsed Run();

private:
    std::size_t Snapshot(std::size_t line);
    void PopScopes();
    std::size_t ReadDirective(std::size_t k);
    void Condition(std::string_view word, std::size_t begin, std::size_t end, std::size_t line);
    void Assignment(std::size_t k);
    void CloseGroup(const Token& t);
    std::optional<Triple> TripleOf(Group& closed, std::size_t closeLine, std::size_t parent, std::size_t closeIndex);
    std::size_t LineBegin(std::size_t line) const { return line < lineStarts_.size() ? lineStarts_[line] : 0; }
    void Add(const Token* t);
    Tokens ElementTokens(const Group& g, std::size_t e, std::size_t end) const;
    int RegisterOfElement(const Tokens& element, const Group& g) const;
    void CallWrites(const Group& g, std::size_t closeIndex);
    void GroupBurst(const Group& g, std::size_t closeIndex);
    void StreamOf(const Group& g, std::size_t closeIndex);
    void OpenBrace(std::size_t k);
    void LineHeader(std::size_t lineFirst, std::size_t lineLast);
    void LooseValue(std::size_t lineFirst, std::size_t lineLast);

    const std::vector<Token>& tokens_;
    std::string_view text_;
    Parsed p_;
    std::vector<Group> stack_;
    std::vector<Scope> scopes_;
    std::vector<Scope> conditions_;  // #if ... #endif
    std::vector<StreamByte> stream_;
    std::vector<std::size_t> lineStarts_;  // by line, the offset where it begins
    std::size_t nextId_ = 0;
    std::string_view lastName_;
    std::string_view declared_;
    std::size_t listEnd_ = 0;      // the last name of the last "A, B, C = ..." read
    const Token* lineComment_ = nullptr;  // the last comment read
    std::size_t headerBegin_ = 0;  // the first token of the statement being read
    bool headerEmpty_ = true;
};

std::size_t Parser::Snapshot(std::size_t line) {
    Context c;
    const auto consider = [&](const Scope& s) {
        if (s.line > line) return;
        if (s.claims.OscillatorHz && s.line >= c.oscillator.line) c.oscillator = {s.claims.OscillatorHz, s.source, s.line};
        if (s.claims.Rate && s.line >= c.rate.line) c.rate = {s.claims.Rate, s.source, s.line};
    };
    for (const Scope& s : conditions_) consider(s);
    for (const Scope& s : scopes_) {
        consider(s);
        if (s.source == ClaimSource::Key && !s.name.empty()) {
            if (!c.key.empty()) c.key += " / ";
            c.key += s.name;
        }
        if ((s.source == ClaimSource::CaseLabel || s.source == ClaimSource::Function) && !s.name.empty()) {
            c.label = s.name;
        }
    }
    const Context& last = p_.contexts.back();
    if (last.oscillator.value == c.oscillator.value && last.oscillator.line == c.oscillator.line &&
        last.rate.value == c.rate.value && last.rate.line == c.rate.line && last.key == c.key &&
        last.label == c.label && p_.contexts.size() > 1) {
        return p_.contexts.size() - 1;
    }
    p_.contexts.push_back(std::move(c));
    return p_.contexts.size() - 1;
}

// Ends the scopes of groups that have closed.
void Parser::PopScopes() {
    while (!scopes_.empty() && !scopes_.back().byIndent && scopes_.back().depth > stack_.size()) scopes_.pop_back();
}

void Parser::Condition(std::string_view word, std::size_t begin, std::size_t end, std::size_t line) {
    const std::string_view text = begin < end ? text_.substr(begin, end - begin) : std::string_view();
    // F_CPU is the microcontroller's clock, not the CAN controller's.
    const bool own = text.find("F_CPU") == std::string_view::npos;
    Scope s{.source = ClaimSource::Condition, .claims = own ? ClaimsOfCode(text) : Claims{}, .name = {}, .line = line,
            .depth = 0};
    if (word == "if" || word == "ifdef" || word == "ifndef") {
        conditions_.push_back(std::move(s));
    } else if (word == "elif" || word == "else" || word == "elifdef" || word == "elifndef") {
        if (word == "else") s.claims = {};
        if (conditions_.empty()) conditions_.push_back(std::move(s));
        else conditions_.back() = std::move(s);
    } else if (word == "endif" && !conditions_.empty()) {
        conditions_.pop_back();
    }
}

// A directive, from its "#" at tokens[k] to the end of its (joined) line: a
// define of a value is kept, a condition opens or ends a scope. Gives the
// index of its last token.
std::size_t Parser::ReadDirective(std::size_t k) {
    const std::vector<Token>& tokens = tokens_;
    std::size_t j = k + 1;
    const auto next = [&] {
        while (j < tokens.size() && tokens[j].kind == TokenKind::Comment) {
            NoteComment(p_, tokens[j]);
            ++j;
        }
        return j < tokens.size() && tokens[j].kind != TokenKind::LineEnd ? &tokens[j] : nullptr;
    };
    const Token* word = next();
    if (word && word->kind == TokenKind::Name && word->text == "define") {
        ++j;
        const Token* name = next();
        if (name && name->kind == TokenKind::Name) {
            ++j;
            const Token* after = next();
            // A function-like macro is not a value.
            const bool function = after && IsPunct(after, '(') &&
                                  after->offset == name->offset + name->text.size();
            Define d{name->text, {}, name->line, name->offset, Snapshot(name->line)};
            while (const Token* v = next()) {
                MarkCode(p_, *v);
                d.value.push_back(v);
                ++j;
            }
            if (!function) p_.defines.push_back(std::move(d));
        }
    } else if (word && word->kind == TokenKind::Name) {
        ++j;
        const std::size_t begin = next() ? tokens[j].offset : word->offset + word->text.size();
        std::size_t end = begin;
        while (const Token* v = next()) {
            MarkCode(p_, *v);
            end = v->offset + v->text.size();
            ++j;
        }
        Condition(word->text, begin, end, word->line);
        return j - 1;
    }
    while (next()) {
        MarkCode(p_, tokens[j]);
        ++j;
    }
    return j - 1;  // the line end, if any, comes next
}

// A constant or an assignment of a register's value at tokens[k], a name
// holding a register word: "cnf1 = 0x03;", "CNF1: u8 = 3;", "const byte CNF1
// = 3;", or the names of "CNF1, CNF2, CNF3 = 0x00, 0x90, 0x02". Its value
// runs to a ";", a "," or a line end outside brackets.
void Parser::Assignment(std::size_t k) {
    const auto code = [&](std::size_t i) -> const Token* {
        while (i < tokens_.size() && tokens_[i].kind == TokenKind::Comment) ++i;
        return i < tokens_.size() ? &tokens_[i] : nullptr;
    };
    // A designator ({ .cnf1 = 3 }) belongs to its initialiser, a comparison to code.
    if (k >= 2 && IsPunct(&tokens_[k - 1], '.') &&
        (IsPunct(&tokens_[k - 2], '{') || IsPunct(&tokens_[k - 2], ','))) {
        return;
    }
    // After "=" or a comparison it is read, not assigned; after a comma it is
    // one of a list of names the first one's assignment reads.
    if (k >= 1 && (IsPunct(&tokens_[k - 1], '=') || IsPunct(&tokens_[k - 1], '!') || IsPunct(&tokens_[k - 1], '<') ||
                   IsPunct(&tokens_[k - 1], '>') || (IsPunct(&tokens_[k - 1], ',') && k - 1 <= listEnd_))) {
        return;
    }
    std::vector<std::size_t> names{k};
    std::size_t i = k + 1;
    // CNF1, CNF2, CNF3 = ...
    while (i + 1 < tokens_.size() && IsPunct(&tokens_[i], ',') && tokens_[i + 1].kind == TokenKind::Name &&
           RegisterWordFrom(tokens_[i + 1].text, 0)) {
        names.push_back(i + 1);
        i += 2;
    }
    // A type after the name: "CNF1: u8 = 3", "CNF1 byte = 3" (Go).
    if (i + 1 < tokens_.size() && IsPunct(&tokens_[i], ':') && tokens_[i + 1].kind == TokenKind::Name) i += 2;
    if (names.size() == 1 && i < tokens_.size() && tokens_[i].kind == TokenKind::Name && IsTypeName(tokens_[i].text)) ++i;
    if (i >= tokens_.size() || !IsPunct(&tokens_[i], '=')) return;
    if (const Token* after = code(i + 1); !after || IsPunct(after, '=')) return;
    ++i;
    std::vector<Tokens> values{Tokens{}};
    int depth = 0;
    for (; i < tokens_.size(); ++i) {
        const Token& v = tokens_[i];
        if (v.kind == TokenKind::Comment) continue;
        if (v.kind == TokenKind::LineEnd) {
            if (depth == 0) break;
            continue;
        }
        if (IsPunct(&v, '(') || IsPunct(&v, '[') || IsPunct(&v, '{')) ++depth;
        if (IsPunct(&v, ')') || IsPunct(&v, ']') || IsPunct(&v, '}')) {
            if (depth == 0) break;
            --depth;
        }
        if (depth == 0 && IsPunct(&v, ';')) break;
        if (depth == 0 && IsPunct(&v, ',')) {
            if (names.size() == 1) break;
            values.emplace_back();
            continue;
        }
        values.back().push_back(&v);
    }
    if (values.size() != names.size()) return;
    if (names.size() > 1) listEnd_ = names.back();
    for (std::size_t n = 0; n < names.size(); ++n) {
        const Token& name = tokens_[names[n]];
        p_.defines.push_back(Define{name.text, std::move(values[n]), name.line, name.offset, Snapshot(name.line)});
    }
}

Tokens Parser::ElementTokens(const Group& g, std::size_t e, std::size_t end) const {
    const std::size_t from = g.starts[e];
    const std::size_t to = e + 1 < g.starts.size() ? g.starts[e + 1] - 1 : end;
    Tokens out;
    // A value is short; a longer element is none (and reading it stays linear).
    if (to > from + 256) return out;
    for (std::size_t i = from; i < to && i < tokens_.size(); ++i) {
        if (tokens_[i].kind == TokenKind::Comment || tokens_[i].kind == TokenKind::LineEnd) continue;
        out.push_back(&tokens_[i]);
    }
    return out;
}

// The register an argument or element names: a name with its word (CNF1,
// MCP_CNF2, self._CNF3, Reg::CNF1), or, as an address, 0x2A, 0x29 or 0x28
// where the call or list writes registers; 0 for none.
int Parser::RegisterOfElement(const Tokens& element, const Group& g) const {
    if (element.empty()) return 0;
    const Token* last = element.back();
    if (last->kind == TokenKind::Name) {
        for (std::size_t i = 0; i + 1 < element.size(); ++i) {
            const Token* q = element[i];
            if (!(q->kind == TokenKind::Name || IsPunct(q, '.') || IsPunct(q, ':'))) return 0;
        }
        const auto word = RegisterWordFrom(last->text, 0);
        return word ? word->reg : 0;
    }
    if (element.size() == 1 && last->kind == TokenKind::Number) {
        std::string lower;
        for (char c : g.callee) lower.push_back(text::ToLower(c));
        if (lower.find("write") == std::string::npos && lower.find("reg") == std::string::npos &&
            lower.find("set") == std::string::npos) {
            return 0;
        }
        const Value v = ReadLiteral(last->text);
        if (v.problem != ValueProblem::None) return 0;
        if (v.value == chip::Cnf1Address) return 1;
        if (v.value == chip::Cnf2Address) return 2;
        if (v.value == chip::Cnf3Address) return 3;
    }
    return 0;
}

// The chip's WRITE instruction (0x02), by value or by a name holding WRITE.
bool IsWriteInstruction(const Tokens& element) {
    if (element.size() != 1) return false;
    const Token* t = element.front();
    if (t->kind == TokenKind::Number) {
        const Value v = ReadLiteral(t->text);
        return v.problem == ValueProblem::None && v.value == 0x02;
    }
    if (t->kind != TokenKind::Name) return false;
    std::string upper;
    for (char c : t->text) upper.push_back(ToUpper(c));
    return upper.find("WRITE") != std::string::npos && !RegisterWordFrom(t->text, 0);
}

// Whether a value uses another set's names (write(CNF1, CNF1_500K)): the set
// is that define's, not the write's.
bool NamesRegister(const Tokens& value) {
    return std::any_of(value.begin(), value.end(), [](const Token* t) {
        return t->kind == TokenKind::Name && RegisterWordFrom(t->text, 0).has_value();
    });
}

void Parser::CallWrites(const Group& g, std::size_t closeIndex) {
    const std::size_t n = g.elements.size();
    for (std::size_t e = 0; e + 1 < n; ++e) {
        const Tokens element = ElementTokens(g, e, closeIndex);
        const int reg = RegisterOfElement(element, g);
        if (reg == 0) continue;
        if (reg == 3 && e + 4 == n && (e == 0 || IsWriteInstruction(ElementTokens(g, e - 1, closeIndex)))) {
            return;  // a burst, GroupBurst's
        }
        if (e + 2 != n) continue;  // the value is the last argument
        Tokens value = ElementTokens(g, e + 1, closeIndex);
        if (value.empty() || NamesRegister(value)) return;
        p_.writes.push_back(Write{reg, std::move(value), element.front()->line, Snapshot(element.front()->line)});
        return;
    }
}

// {WRITE, CNF3, 0x05, 0xB8, 0x03}, spi_write(MCP_WRITE, 0x28, a, b, c): the
// bytes after CNF3 fill CNF3, CNF2 and CNF1.
void Parser::GroupBurst(const Group& g, std::size_t closeIndex) {
    const std::size_t n = g.elements.size();
    if (n < 4) return;
    for (std::size_t e = 0; e + 3 < n; ++e) {
        const Tokens element = ElementTokens(g, e, closeIndex);
        if (RegisterOfElement(element, g) != 3 && !(e > 0 && element.size() == 1 && element[0]->kind == TokenKind::Number &&
                                                    ReadLiteral(element[0]->text).value == chip::Cnf3Address &&
                                                    IsWriteInstruction(ElementTokens(g, e - 1, closeIndex)))) {
            continue;
        }
        if (e + 4 != n || (e > 0 && !IsWriteInstruction(ElementTokens(g, e - 1, closeIndex)))) continue;
        Burst b{};
        for (std::size_t m = 0; m < 3; ++m) {
            b.values[m] = ElementTokens(g, e + 1 + m, closeIndex);
            if (b.values[m].empty() || NamesRegister(b.values[m])) return;
            b.lines[m] = b.values[m].front()->line;
        }
        b.line = element.front()->line;
        b.context = Snapshot(b.line);
        p_.bursts.push_back(std::move(b));
        return;
    }
}

// One byte per call: spi(WRITE); spi(0x28); spi(0x05); spi(0xB8); spi(0x03).
void Parser::StreamOf(const Group& g, std::size_t closeIndex) {
    if (g.elements.size() != 1 || !g.call) return;
    Tokens value = ElementTokens(g, 0, closeIndex);
    if (value.empty()) return;
    if (!stream_.empty() && stream_.back().callee != g.callee) stream_.clear();
    stream_.push_back(StreamByte{g.callee, std::move(value), tokens_[g.openIndex].line});
    if (stream_.size() > 5) stream_.erase(stream_.begin());
    if (stream_.size() < 5 || !IsWriteInstruction(stream_[0].value)) return;
    const Tokens& address = stream_[1].value;
    const bool cnf3 = address.size() == 1 &&
                      ((address[0]->kind == TokenKind::Number && ReadLiteral(address[0]->text).value == chip::Cnf3Address &&
                        ReadLiteral(address[0]->text).problem == ValueProblem::None) ||
                       (address[0]->kind == TokenKind::Name && RegisterWordFrom(address[0]->text, 0) &&
                        RegisterWordFrom(address[0]->text, 0)->reg == 3));
    if (!cnf3) return;
    Burst b{};
    for (std::size_t m = 0; m < 3; ++m) {
        b.values[m] = stream_[2 + m].value;
        if (NamesRegister(b.values[m])) return;
        b.lines[m] = stream_[2 + m].line;
    }
    b.line = stream_[0].line;
    b.context = Snapshot(b.line);
    p_.bursts.push_back(std::move(b));
    stream_.clear();
}

// A "{" at tokens[k] opens a block: the statement before it may be a
// condition or a function, whose claims and name hold inside.
void Parser::OpenBrace(std::size_t k) {
    if (headerEmpty_) return;
    std::size_t first = headerBegin_;
    while (first < k && tokens_[first].kind != TokenKind::Name && tokens_[first].kind != TokenKind::Number) ++first;
    if (first >= k) return;
    const std::string_view head = tokens_[first].text;
    const std::string_view text = text_.substr(tokens_[first].offset, tokens_[k].offset - tokens_[first].offset);
    if (head == "if" || (head == "else" && text.find("if") != std::string_view::npos)) {
        scopes_.push_back(Scope{.source = ClaimSource::Condition, .claims = ClaimsOfCode(text), .name = {},
                                .line = tokens_[first].line, .depth = stack_.size()});
        return;
    }
    if (text.find('=') != std::string_view::npos || IsKeyword(head)) return;
    for (std::size_t i = first; i + 1 < k; ++i) {
        if (tokens_[i].kind == TokenKind::Name && IsPunct(&tokens_[i + 1], '(') && !IsKeyword(tokens_[i].text) &&
            !IsTypeName(tokens_[i].text)) {
            scopes_.push_back(Scope{.source = ClaimSource::Function, .claims = ClaimsOf(tokens_[i].text),
                                    .name = std::string(tokens_[i].text), .line = tokens_[i].line,
                                    .depth = stack_.size()});
            return;
        }
    }
}

// A line of Python (or any code outside brackets) that ends in ":" opens a
// block held by its indent: "if osc == 8_000_000:", "def set_500k(self):",
// "case 500000:".
void Parser::LineHeader(std::size_t lineFirst, std::size_t lineLast) {
    const Token& head = tokens_[lineFirst];
    if (head.kind != TokenKind::Name || !IsPunct(&tokens_[lineLast], ':')) return;
    const std::size_t indent = head.offset - std::min(head.offset, LineBegin(head.line));
    const std::string_view text = text_.substr(head.offset, tokens_[lineLast].offset - head.offset);
    Scope s{.source = ClaimSource::Condition, .claims = {}, .name = {}, .line = head.line, .depth = 0,
            .indent = indent, .byIndent = true};
    if (head.text == "if" || head.text == "elif") {
        s.claims = ClaimsOfCode(text);
    } else if (head.text == "def" || head.text == "fn" || head.text == "func") {
        s.source = ClaimSource::Function;
        if (lineFirst + 1 <= lineLast && tokens_[lineFirst + 1].kind == TokenKind::Name) {
            s.name = std::string(tokens_[lineFirst + 1].text);
            s.claims = ClaimsOf(s.name);
        }
    } else if (head.text == "case") {
        s.source = ClaimSource::CaseLabel;
        s.name = ShownKey(text);
        s.claims = ClaimsOfCode(text);
    } else if (head.text != "else") {
        return;
    }
    scopes_.push_back(std::move(s));
}

// An array's lines copied without its braces, each a value and a comment
// naming its register ("0x04, // CNF3"): read as writes of those registers.
void Parser::LooseValue(std::size_t lineFirst, std::size_t lineLast) {
    if (!lineComment_ || lineComment_->line != tokens_[lineLast].line) return;
    const int reg = RegisterOfComment(lineComment_->text);
    if (reg == 0) return;
    std::size_t last = lineLast;
    if (IsPunct(&tokens_[last], ',') && last > lineFirst) --last;
    Tokens value;
    for (std::size_t i = lineFirst; i <= last; ++i) {
        if (tokens_[i].kind == TokenKind::Comment) continue;
        if (IsPunct(&tokens_[i], ',') || IsPunct(&tokens_[i], '=') || IsPunct(&tokens_[i], ';')) return;
        value.push_back(&tokens_[i]);
    }
    if (value.empty() || value.size() > 32 || NamesRegister(value)) return;
    p_.writes.push_back(Write{reg, std::move(value), tokens_[lineFirst].line, Snapshot(tokens_[lineFirst].line)});
}

// A closed group of three elements, each one value, as a triple; none when
// an element is empty, holds a group or code, or is no value.
std::optional<Triple> Parser::TripleOf(Group& closed, std::size_t closeLine, std::size_t parent,
                                      std::size_t closeIndex) {
    const DefineLookup nop{};
    Triple triple{.firsts = {}, .values = {}, .designated = {}, .openLine = closed.openLine, .closeLine = closeLine,
                  .parent = parent, .declared = closed.declared};
    bool bytes = true;
    if (closed.open != '{') {
        for (std::size_t e = 0; e < 3; ++e) closed.elements[e] = ElementTokens(closed, e, closeIndex);
    }
    for (std::size_t e = 0; e < 3 && bytes; ++e) {
        Tokens& element = closed.elements[e];
        // A designated initialiser, { .cnf1 = 0x00, ... }: its field may name the register.
        triple.designated[e] = 0;
        // Other fields ({ .brp = 1, ... }) are no register values.
        if (element.size() > 3 && IsPunct(element[0], '.') && element[1]->kind == TokenKind::Name &&
            IsPunct(element[2], '=') && RegisterOfComment(element[1]->text) != 0) {
            triple.designated[e] = RegisterOfComment(element[1]->text);
            element.erase(element.begin(), element.begin() + 3);
        }
        const Value v = Evaluate(element, nop);
        bytes = !closed.nested[e] && !closed.elements[e].empty() && v.problem == ValueProblem::None;
        triple.values[e] = v.value;
        if (bytes) triple.firsts[e] = closed.elements[e].front();
    }
    if (!bytes) return std::nullopt;
    triple.context = Snapshot(closed.openLine);
    return triple;
}

// The closing bracket t ends the innermost group: it is kept with its
// elements, as a triple, a write or a burst where it is one, and the
// enclosing group's element holds a group.
void Parser::CloseGroup(const Token& t) {
    Group closed = std::move(stack_.back());
    stack_.pop_back();
    const std::size_t closeIndex = static_cast<std::size_t>(&t - tokens_.data());
    if (closed.elements.size() > 1 && closed.elements.back().empty() && !closed.nested.back()) {
        closed.elements.pop_back();  // a trailing comma
        closed.nested.pop_back();
        closed.starts.pop_back();
    }
    if (closed.call) {
        CallWrites(closed, closeIndex);
        StreamOf(closed, closeIndex);
    }
    GroupBurst(closed, closeIndex);
    bool tripled = false;
    if (closed.elements.size() == 3 && !closed.call) {
        const std::size_t parent = stack_.empty() ? std::string_view::npos : stack_.back().id;
        if (auto triple = TripleOf(closed, t.line, parent, closeIndex)) {
            p_.triples.push_back(*triple);
            tripled = true;
        }
    }
    if (closed.open == '{') {
        p_.groups[closed.id] = std::move(closed.elements);
        p_.groupsNested[closed.id] = std::move(closed.nested);
        p_.groupsDeclared[closed.id] = closed.declared;
    }
    PopScopes();
    if (!stack_.empty()) {
        // A brace group or a triple is a group of its own in its parent's
        // element; parentheses around a value or a call are part of it.
        if (closed.open == '{' || tripled) stack_.back().nested.back() = true;
        if (closed.open == '{' || tripled) {
            const std::size_t brace = stack_.back().open == '{' ? stack_.size() - 1 : stack_.back().brace;
            if (brace != std::string_view::npos) stack_[brace].nested.back() = true;
        }
        if (closed.open != '{') Add(&t);
    } else {
        declared_ = {};
    }
}

// A token inside groups: in the innermost group's element, and, where that
// is in parentheses or brackets, in the element of the brace group around
// them, which reads casts and parentheses as part of its value.
void Parser::Add(const Token* t) {
    if (stack_.empty()) return;
    stack_.back().elements.back().push_back(t);
    if (stack_.back().open == '{' || stack_.back().brace == std::string_view::npos) return;
    stack_[stack_.back().brace].elements.back().push_back(t);
}

bool Closes(char open, const Token& t) {
    return (open == '{' && IsPunct(&t, '}')) || (open == '(' && IsPunct(&t, ')')) || (open == '[' && IsPunct(&t, ']'));
}

Parsed Parser::Run() {
    lineStarts_ = {0, 0};
    for (std::size_t i = 0; i < text_.size(); ++i) {
        if (text_[i] == '\n') lineStarts_.push_back(i + 1);
    }
    bool lineStart = true;
    std::size_t lineFirst = 0;  // the first code token of the line, for its header
    std::size_t lineLast = 0;
    bool lineHasToken = false;
    for (std::size_t k = 0; k < tokens_.size(); ++k) {
        const Token& t = tokens_[k];
        if (t.kind == TokenKind::Comment) {
            NoteComment(p_, t);
            lineComment_ = &t;
            continue;
        }
        if (t.kind == TokenKind::LineEnd) {
            if (lineHasToken && stack_.empty()) {
                LineHeader(lineFirst, lineLast);
                LooseValue(lineFirst, lineLast);
            }
            lineStart = true;
            lineHasToken = false;
            continue;
        }
        MarkCode(p_, t);
        if (lineStart && IsPunct(&t, '#')) {
            k = ReadDirective(k);
            continue;
        }
        if (lineStart && stack_.empty()) {
            // Python's blocks end where a line is indented no deeper.
            const std::size_t indent = t.offset - std::min(t.offset, LineBegin(t.line));
            while (!scopes_.empty() && scopes_.back().byIndent && scopes_.back().indent >= indent) scopes_.pop_back();
        }
        if (!lineHasToken) lineFirst = k;
        lineHasToken = true;
        lineLast = k;
        lineStart = false;
        if (headerEmpty_) {
            headerBegin_ = k;
            headerEmpty_ = false;
        }
        if (t.kind == TokenKind::Name && t.text == "case") {
            // case CAN_500KBPS: the label holds until the next one of its switch.
            std::size_t end = k + 1;
            while (end < tokens_.size() && tokens_[end].kind != TokenKind::LineEnd &&
                   !(IsPunct(&tokens_[end], ':') && !(end + 1 < tokens_.size() && IsPunct(&tokens_[end + 1], ':'))) &&
                   end - k < 32) {
                if (IsPunct(&tokens_[end], ':')) ++end;
                ++end;
            }
            const std::size_t from = k + 1 < tokens_.size() ? tokens_[k + 1].offset : t.offset;
            const std::size_t to = end < tokens_.size() ? tokens_[end].offset : text_.size();
            const std::string_view label = from < to ? text_.substr(from, to - from) : std::string_view();
            while (!scopes_.empty() && scopes_.back().source == ClaimSource::CaseLabel && !scopes_.back().byIndent &&
                   scopes_.back().depth == stack_.size()) {
                scopes_.pop_back();
            }
            scopes_.push_back(Scope{.source = ClaimSource::CaseLabel, .claims = ClaimsOfCode(label),
                                    .name = ShownKey(label), .line = t.line, .depth = stack_.size()});
        }
        if (t.kind == TokenKind::Name && RegisterWordFrom(t.text, 0)) Assignment(k);
        const bool opens = IsPunct(&t, '{') || IsPunct(&t, '(') || IsPunct(&t, '[');
        if (opens) {
            const char open = t.text[0];
            if (open == '{') OpenBrace(k);
            if (open != '{') Add(&t);
            Group g{.id = nextId_++, .openLine = t.line,
                    .declared = stack_.empty() && open == '{' ? declared_ : std::string_view()};
            g.open = open;
            g.openIndex = k;
            if (!stack_.empty()) g.brace = stack_.back().open == '{' ? stack_.size() - 1 : stack_.back().brace;
            g.starts = {k + 1};
            const Token* before = k > 0 ? &tokens_[k - 1] : nullptr;
            if (open != '{' && before &&
                ((before->kind == TokenKind::Name && !IsKeyword(before->text)) || IsPunct(before, ')') ||
                 IsPunct(before, ']'))) {
                g.call = open == '(';
                g.callee = before->kind == TokenKind::Name ? before->text : std::string_view();
                if (open == '[') g.call = true;  // an index, not a list
            }
            // A table's key: the text before the group on its line, ending
            // in ":", "=>" or "=" (Python and JSON dicts, Rust's match arms,
            // C's designated indexes).
            std::size_t keyBegin = stack_.empty() ? t.offset : stack_.back().elementOffset;
            keyBegin = std::max(keyBegin, std::min(t.offset, LineBegin(t.line)));
            keyBegin = std::max(keyBegin, t.offset > 120 ? t.offset - 120 : std::size_t{0});  // a key is short
            const std::string_view key = text_.substr(keyBegin, t.offset - keyBegin);
            std::string_view trimmed = key;
            while (!trimmed.empty() && IsBlank(trimmed.back())) trimmed.remove_suffix(1);
            stack_.push_back(std::move(g));
            if (!stack_.empty() && stack_.size() > 1 && (trimmed.ends_with(":") || trimmed.ends_with("=>") ||
                                                         (trimmed.ends_with("=") && trimmed.starts_with("[")))) {
                if (!trimmed.ends_with("::")) {
                    scopes_.push_back(Scope{.source = ClaimSource::Key, .claims = ClaimsOfCode(trimmed),
                                            .name = ShownKey(trimmed), .line = t.line, .depth = stack_.size()});
                }
            }
            stack_.back().elementOffset = t.offset + 1;
            if (open == '{') headerEmpty_ = true;
            continue;
        }
        if (IsPunct(&t, ';') || IsPunct(&t, '}')) headerEmpty_ = true;
        if (stack_.empty()) {
            if (t.kind == TokenKind::Name) lastName_ = t.text;
            if ((IsPunct(&t, '=') || IsPunct(&t, '[')) && declared_.empty()) declared_ = lastName_;
            if (IsPunct(&t, ';') || IsPunct(&t, '}') || IsPunct(&t, ')') || IsPunct(&t, ']')) declared_ = {};
            continue;
        }
        Group& g = stack_.back();
        if (IsPunct(&t, ',')) {
            // The comma splits the innermost group only; a brace group around
            // parentheses holds it as part of its element.
            if (g.open != '{') {
                Add(&t);
                g.elements.back().pop_back();
            }
            g.elements.emplace_back();
            g.nested.push_back(false);
            g.starts.push_back(k + 1);
            g.elementOffset = t.offset + 1;
            continue;
        }
        if (IsPunct(&t, ';')) {
            // Code, not an initialiser: nothing in it is a triple.
            g.nested.back() = true;
            g.elementOffset = t.offset + 1;
            continue;
        }
        if (IsPunct(&t, '}') || IsPunct(&t, ')') || IsPunct(&t, ']')) {
            // A closer ends its own group and any left open inside it; one
            // that closes nothing open is passed over.
            const auto match = std::find_if(stack_.rbegin(), stack_.rend(),
                                            [&](const Group& open) { return Closes(open.open, t); });
            if (match == stack_.rend()) {
                g.nested.back() = true;
                continue;
            }
            const std::size_t depth = static_cast<std::size_t>(stack_.rend() - match);
            while (stack_.size() >= depth) CloseGroup(t);
            continue;
        }
        Add(&t);
    }
    return std::move(p_);
}

Parsed Parse(const std::vector<Token>& tokens, std::string_view text) { return Parser(tokens, text).Run(); }

// What a name, label or comment claims, filled in where nothing nearer
// has claimed yet.
void AddClaims(RegisterSet& set, std::string_view text, ClaimSource source = ClaimSource::Name,
               std::size_t line = 0) {
    const Claims claims = ClaimsOf(text);
    if (!set.ClaimedOscillatorHz && claims.OscillatorHz) {
        set.ClaimedOscillatorHz = claims.OscillatorHz;
        set.OscillatorSource = source;
        set.OscillatorSourceLine = line;
    }
    if (!set.ClaimedRate && claims.Rate) {
        set.ClaimedRate = claims.Rate;
        set.RateSource = source;
        set.RateSourceLine = line;
    }
}

// The claims around a set where its own say nothing: the nearest above it
// of the code's (a key, a case label, a condition, a function) and of the
// comments (on its line, above it, a heading). Its name, where it has none,
// from the keys, else the label, else what it claims.
void ApplyContext(RegisterSet& set, const Parsed& p, std::size_t contextIndex, std::size_t line) {
    const Context& c = p.contexts[contextIndex < p.contexts.size() ? contextIndex : 0];
    // The last comment with a claim standing at or above the line.
    if (set.ClaimedOscillatorHz && set.ClaimedRate && !set.Name.empty()) return;
    const auto nearestComment = [&](bool oscillator) -> Claim {
        const std::vector<ClaimingComment>& claiming = ClaimingComments(p, line);
        auto it = std::upper_bound(claiming.begin(), claiming.end(), line,
                                   [](std::size_t l, const ClaimingComment& cc) { return l < cc.line; });
        if (it == claiming.begin()) return Claim{};
        const std::size_t at = oscillator ? std::prev(it)->oscillatorAt : std::prev(it)->rateAt;
        if (at == std::string_view::npos) return Claim{};
        const ClaimingComment& c = claiming[at];
        return Claim{oscillator ? c.claims.OscillatorHz : c.claims.Rate, ClaimSource::Comment, c.line};
    };
    const auto apply = [&](std::optional<double>& value, ClaimSource& source, std::size_t& sourceLine,
                           const Claim& code, const Claim& comment) {
        if (value) return;
        const Claim* best = code.value ? &code : nullptr;
        if (comment.value && (!best || comment.line > best->line)) best = &comment;
        if (!best) return;
        value = best->value;
        source = best->source;
        sourceLine = best->line;
    };
    apply(set.ClaimedOscillatorHz, set.OscillatorSource, set.OscillatorSourceLine, c.oscillator, nearestComment(true));
    apply(set.ClaimedRate, set.RateSource, set.RateSourceLine, c.rate, nearestComment(false));
    if (!set.Name.empty()) return;
    // Named by what claims it: the keys, the case label, else its claims
    // ("8 MHz / 500 kbps"), else the function that holds it.
    if (!c.key.empty()) {
        set.Name = c.key;
        return;
    }
    if (!c.label.empty() && (c.oscillator.source == ClaimSource::CaseLabel || c.rate.source == ClaimSource::CaseLabel ||
                             c.oscillator.source == ClaimSource::Function || c.rate.source == ClaimSource::Function ||
                             (!set.ClaimedOscillatorHz && !set.ClaimedRate))) {
        set.Name = c.label;
        return;
    }
    std::string claims;
    if (set.ClaimedOscillatorHz) claims = FormatTrimmed(*set.ClaimedOscillatorHz / OscillatorScale, 6) + " MHz";
    if (set.ClaimedRate) {
        if (!claims.empty()) claims += " / ";
        claims += FormatTrimmed(*set.ClaimedRate / RateScale, 6) + " kbps";
    }
    set.Name = claims.empty() ? c.label : claims;
}

// A triple's name and claims: a comment on its line or the comment line just
// above, the other values of the initialiser it stands in (a row such as
// { 16E6, 500E3, { 0x00, 0xf0, 0x86 } } names the oscillator and the rate in
// Hz and bit/s), or the name of the array it initialises.
void LabelTriple(RegisterSet& set, const Triple& triple, const Parsed& p) {
    struct Label {
        std::string text;
        std::size_t line;
    };
    std::vector<Label> labels;
    for (const Token* c : p.comments) {
        // A comment beside a value spread over lines is that value's.
        const auto holdsValue = [&](std::size_t line) {
            return std::any_of(triple.firsts.begin(), triple.firsts.end(),
                               [&](const Token* t) { return t->line == line; });
        };
        const bool oneLine = triple.openLine == triple.closeLine;
        const bool onLine = (oneLine && c->line == triple.openLine) ||
                            (!oneLine && (c->line == triple.openLine || c->line == triple.closeLine) &&
                             !holdsValue(c->line));
        const bool above = c->endLine + 1 == triple.openLine &&
                           (c->line >= p.lineHasCode.size() || !p.lineHasCode[c->line]);
        if ((onLine || above) && RegisterOfComment(c->text) == 0) {
            std::string text = CommentText(c->text);
            if (!text.empty()) labels.push_back(Label{std::move(text), c->line});
        }
    }
    std::string siblings;
    std::optional<double> siblingOscillator;
    std::optional<double> siblingRate;
    if (const auto it = p.groups.find(triple.parent); it != p.groups.end()) {
        const auto& nested = p.groupsNested.at(triple.parent);
        for (std::size_t e = 0; e < it->second.size(); ++e) {
            if (nested[e] || it->second[e].empty()) continue;
            if (!siblings.empty()) siblings += ", ";
            siblings += TokensText(it->second[e]);
            // A number after its casts: Hz from 1 MHz up is an oscillator,
            // 1 kHz ... 1 MHz a rate in bit/s.
            const Token* last = it->second[e].back();
            if (last->kind == TokenKind::Number) {
                std::string literal(last->text);
                while (!literal.empty() && IsLetter(literal.back()) && ToUpper(literal.back()) != 'E') literal.pop_back();
                const double value = ReadNumber(literal);
                if (value >= 2e6 && value <= 1e8 && !siblingOscillator) siblingOscillator = value;
                else if (value >= 1e3 && value <= 1e6 && !siblingRate) siblingRate = value;
            }
        }
    }
    std::string_view declared = triple.declared;
    if (declared.empty()) {
        if (const auto it = p.groupsDeclared.find(triple.parent); it != p.groupsDeclared.end()) declared = it->second;
    }
    for (const Label& label : labels) {
        if (set.Name.empty()) {
            set.Name = label.text;
        } else {
            set.Name += " " + label.text;
        }
    }
    if (set.Name.empty()) set.Name = siblings;
    const Context& context = p.contexts[triple.context < p.contexts.size() ? triple.context : 0];
    if (set.Name.empty()) set.Name = context.key;
    if (set.Name.empty()) set.Name = std::string(declared);
    for (const Label& label : labels) AddClaims(set, label.text, ClaimSource::Comment, label.line);
    if (!set.ClaimedOscillatorHz && siblingOscillator) {
        set.ClaimedOscillatorHz = siblingOscillator;
        set.OscillatorSource = ClaimSource::Row;
        set.OscillatorSourceLine = triple.openLine;
    }
    if (!set.ClaimedRate && siblingRate) {
        set.ClaimedRate = siblingRate;
        set.RateSource = ClaimSource::Row;
        set.RateSourceLine = triple.openLine;
    }
    AddClaims(set, declared);
    ApplyContext(set, p, triple.context, triple.openLine);
}

// Defines of interest, grouped into sets by the rest of their names; a
// register defined again starts another set of the same name (#if branches
// give one each).
struct Pending {
    std::string key;
    std::string name;
    std::array<const Define*, 4> defines{};
    std::size_t repeatLine = 0;  // where a define started this set by repeating one
    int repeatRegister = 0;
    std::vector<SetNote> notes;
    bool merged = false;  // its registers went on in a later set that redefined one

    int Count() const {
        int count = 0;
        for (int reg = 1; reg <= 3; ++reg) count += defines[static_cast<std::size_t>(reg)] ? 1 : 0;
        return count;
    }
};

// The register word each define's name is read by, if any. Most names hold
// one. A name that holds several, as when a set is named after a register
// (the planner names node CNF1's defines CNF1_MCP2515_CNF1 ... _CNF3), is
// read by the word whose rest of the name the most registers share among
// all the defines; of equals, the last, as names mostly end in the register
// (so nodes CNF1, CNF2 and CNF3 in one text are three sets, not one).
std::vector<std::optional<RegisterWord>> ChooseRegisterWords(const std::vector<Define>& defines) {
    std::vector<std::optional<RegisterWord>> chosen;
    chosen.reserve(defines.size());
    bool several = false;
    for (const Define& d : defines) {
        chosen.push_back(RegisterWordFrom(d.name, 0));
        several = several || (chosen.back() && RegisterWordFrom(d.name, chosen.back()->end));
    }
    if (!several) return chosen;

    std::vector<std::vector<RegisterWord>> words;
    std::map<std::string, unsigned> registersOfKey;  // bit reg set for each register seen
    for (const Define& d : defines) {
        words.push_back(RegisterWordsOfName(d.name));
        for (const RegisterWord& w : words.back()) registersOfKey[w.Key()] |= 1U << w.reg;
    }
    for (std::size_t i = 0; i < defines.size(); ++i) {
        int bestShared = 0;
        for (const RegisterWord& w : words[i]) {
            const int shared = std::popcount(registersOfKey[w.Key()]);
            if (shared >= bestShared) {
                chosen[i] = w;
                bestShared = shared;
            }
        }
    }
    return chosen;
}

std::vector<Pending> GroupDefines(const std::vector<Define>& defines, bool& anyDefine) {
    std::vector<Pending> pending;
    std::unordered_map<std::string, std::size_t> latest;
    latest.reserve(defines.size());
    const std::vector<std::optional<RegisterWord>> words = ChooseRegisterWords(defines);
    for (std::size_t i = 0; i < defines.size(); ++i) {
        const Define& d = defines[i];
        if (!words[i]) continue;
        const RegisterWord& word = *words[i];
        anyDefine = true;
        std::string key = word.Key();
        const auto it = latest.find(key);
        if (it != latest.end() && !pending[it->second].defines[static_cast<std::size_t>(word.reg)]) {
            pending[it->second].defines[static_cast<std::size_t>(word.reg)] = &d;
            continue;
        }
        Pending next{.key = key, .name = SetName(word.prefix, word.suffix)};
        if (it != latest.end() && pending[it->second].Count() < 3) {
            // A register of an unfinished set defined again: as a compiler
            // reads it, the later value stands and the others stay.
            Pending& earlier = pending[it->second];
            next.defines = earlier.defines;
            next.notes = earlier.notes;
            next.notes.push_back(SetNote{.Kind = SetNoteKind::Redefined, .Line = d.line, .Register = word.reg});
            earlier.merged = true;
        }
        next.defines[static_cast<std::size_t>(word.reg)] = &d;
        if (it != latest.end() && !pending[it->second].merged) {
            next.repeatLine = d.line;
            next.repeatRegister = word.reg;
        }
        latest[key] = pending.size();
        pending.push_back(std::move(next));
    }
    return pending;
}


// A whole set of defines as bytes, each value read with the defines that
// stand before it; the first value that is no byte is the error.
std::expected<RegisterSet, RegisterTextError> SetOfDefines(const Pending& set, const DefinesByName& byName,
                                                           std::string_view text, const Parsed& p) {
    RegisterSet found{.Name = set.name};
    std::array<int, 4> values{};
    found.Line = set.defines[1]->line;
    for (int reg = 1; reg <= 3; ++reg) {
        const Define* d = set.defines[static_cast<std::size_t>(reg)];
        found.Line = std::min(found.Line, d->line);
        const Value v = Evaluate(d->value, DefineLookup{&byName, d->offset});
        if (v.problem != ValueProblem::None) {
            return std::unexpected(RegisterTextError{.Problem = RegisterTextProblem::BadValue,
                                                     .Position = text::CharacterAt(text, d->offset),
                                                     .Line = d->line,
                                                     .Register = reg,
                                                     .Name = std::string(d->name),
                                                     .Why = v.problem});
        }
        values[static_cast<std::size_t>(reg)] = v.value;
    }
    found.Bytes = {values[1], values[2], values[3]};
    found.Addresses = SameBytes(found.Bytes, kRegisterAddresses);
    found.Notes = set.notes;
    AddClaims(found, found.Name);
    const Define* first = set.defines[1];
    for (int reg = 2; reg <= 3; ++reg) {
        if (set.defines[static_cast<std::size_t>(reg)]->offset < first->offset) first = set.defines[static_cast<std::size_t>(reg)];
    }
    ApplyContext(found, p, first->context, found.Line);
    return found;
}

// A triple's bytes, in the order its designators, or else comments on the
// values' own lines, name; CNF1, CNF2, CNF3 when they name none.
RegisterSet SetOfTriple(const Triple& triple, const Parsed& p) {
    std::array<int, 3> order{1, 2, 3};
    std::array<int, 3> named{};
    const auto names = [](std::array<int, 3> registers) {
        std::sort(registers.begin(), registers.end());
        return registers == std::array<int, 3>{1, 2, 3};
    };
    const bool ownLines = triple.firsts[0]->line != triple.firsts[1]->line &&
                          triple.firsts[1]->line != triple.firsts[2]->line &&
                          triple.firsts[0]->line != triple.firsts[2]->line;
    if (ownLines) {
        for (std::size_t e = 0; e < 3; ++e) {
            for (const Token* c : p.comments) {
                if (c->line == triple.firsts[e]->line) {
                    const int reg = RegisterOfComment(c->text);
                    if (reg != 0) named[e] = reg;
                }
            }
        }
        if (names(named)) order = named;
    }
    if (names(triple.designated)) order = triple.designated;
    std::array<int, 4> values{};
    for (std::size_t e = 0; e < 3; ++e) values[static_cast<std::size_t>(order[e])] = triple.values[e];
    RegisterSet found{.Name = {}, .Bytes = {values[1], values[2], values[3]}, .Line = triple.firsts[0]->line};
    found.Addresses = SameBytes(found.Bytes, kRegisterAddresses);
    LabelTriple(found, triple, p);
    return found;
}

// Why a text gives no set although it defines registers: a repeat that
// leaves its set or the one before it incomplete, else the most complete
// set's first missing register.
class IncompleteSets {
public:
    void Note(const Pending& set, int count, const std::vector<Pending>& pending) {
        if (count > mostCount_) {
            mostCount_ = count;
            mostComplete_ = &set;
        }
        if (!repeated_) {
            for (const Pending& other : pending) {
                if (other.key == set.key && other.repeatLine != 0) {
                    repeated_ = &other;
                    break;
                }
            }
        }
    }

    std::optional<RegisterTextError> Error() const {
        if (repeated_) {
            return RegisterTextError{.Problem = RegisterTextProblem::RepeatedRegister,
                                     .Line = repeated_->repeatLine,
                                     .Register = repeated_->repeatRegister,
                                     .Name = repeated_->name};
        }
        if (mostComplete_) {
            int missing = 1;
            while (mostComplete_->defines[static_cast<std::size_t>(missing)]) ++missing;
            return RegisterTextError{.Problem = RegisterTextProblem::MissingRegister,
                                     .Register = missing,
                                     .Name = mostComplete_->name};
        }
        return std::nullopt;
    }

private:
    const Pending* mostComplete_ = nullptr;
    int mostCount_ = 0;
    const Pending* repeated_ = nullptr;
};

// Words that name no set of their own in a register's name (BAUD_RATE_CNF1
// beside CNF2_VALUE): sets whose names differ only in them are one set.
std::string LooseKey(const std::string& key) {
    static constexpr std::string_view kNoise[] = {"BAUD", "RATE", "VALUE", "VAL", "REG", "REGISTER", "MCP",
                                                  "MCP2515", "CAN", "CONFIG", "DEFAULT", "BITRATE", "TIMING",
                                                  "SETTING", "R", "K", "V"};
    std::string out;
    std::string word;
    const auto flush = [&] {
        if (!word.empty() && std::find(std::begin(kNoise), std::end(kNoise), word) == std::end(kNoise)) {
            out += word;
            out += '_';
        }
        word.clear();
    };
    for (std::size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        if (!IsNameChar(c) || c == '_' || (IsUpper(c) && i > 0 && IsLower(key[i - 1]))) flush();
        if (IsNameChar(c) && c != '_') word.push_back(ToUpper(c));
    }
    flush();
    return out;
}

// Sets left incomplete by their exact names, joined by their loose ones.
std::vector<Pending> JoinLoosely(const std::vector<Pending>& pending) {
    std::vector<Pending> joined;
    std::map<std::string, std::size_t> latest;
    for (const Pending& set : pending) {
        if (set.merged || set.Count() >= 3) continue;
        const std::string key = LooseKey(set.key);
        const auto it = latest.find(key);
        bool fits = it != latest.end();
        for (int reg = 1; fits && reg <= 3; ++reg) {
            fits = !(set.defines[static_cast<std::size_t>(reg)] && joined[it->second].defines[static_cast<std::size_t>(reg)]);
        }
        if (fits) {
            Pending& into = joined[it->second];
            for (int reg = 1; reg <= 3; ++reg) {
                if (set.defines[static_cast<std::size_t>(reg)]) into.defines[static_cast<std::size_t>(reg)] = set.defines[static_cast<std::size_t>(reg)];
            }
            if (into.name != set.name) into.name.clear();
            continue;
        }
        latest[key] = joined.size();
        joined.push_back(set);
    }
    return joined;
}

// Three bytes as their set, or the first value that is none.
std::expected<chip::Registers, ValueProblem> BytesOf(const std::array<const Tokens*, 4>& values, const DefineLookup& lookup) {
    std::array<int, 4> bytes{};
    for (int reg = 1; reg <= 3; ++reg) {
        const Value v = Evaluate(*values[static_cast<std::size_t>(reg)], lookup);
        if (v.problem != ValueProblem::None) return std::unexpected(v.problem);
        bytes[static_cast<std::size_t>(reg)] = v.value;
    }
    return chip::Registers{bytes[1], bytes[2], bytes[3]};
}

// A define of three values and no register word: "#define T_10K 0xfb, 0xad,
// 0x06", "#define CAN_500K {0x00, 0xF0, 0x86}".
std::optional<std::array<Tokens, 3>> ValueList(const Define& d) {
    Tokens value = d.value;
    if (value.size() >= 2 && IsPunct(value.front(), '{') && IsPunct(value.back(), '}')) {
        value.erase(value.begin());
        value.pop_back();
    }
    std::array<Tokens, 3> parts;
    std::size_t part = 0;
    int depth = 0;
    for (const Token* t : value) {
        if (IsPunct(t, '(') || IsPunct(t, '{') || IsPunct(t, '[')) ++depth;
        if (IsPunct(t, ')') || IsPunct(t, '}') || IsPunct(t, ']')) --depth;
        if (depth == 0 && IsPunct(t, ',')) {
            if (++part == 3) return std::nullopt;
            continue;
        }
        parts[part].push_back(t);
    }
    if (part != 2 && !(part == 3)) return std::nullopt;
    for (const Tokens& p : parts) {
        if (p.empty()) return std::nullopt;
    }
    return parts;
}

std::expected<std::vector<RegisterSet>, RegisterTextError> ReadC(std::string_view text,
                                                                  bool& anyDefine) {
    std::vector<Token> tokens;
    Tokenize(text, tokens);
    const Parsed p = Parse(tokens, text);
    DefinesByName byName;
    byName.reserve(p.defines.size());
    for (const Define& d : p.defines) byName[d.name].push_back(&d);
    std::vector<Pending> pending = GroupDefines(p.defines, anyDefine);
    std::vector<Pending> loose = JoinLoosely(pending);
    for (Pending& set : loose) {
        if (set.Count() == 3) {
            for (Pending& exact : pending) {
                for (int reg = 1; reg <= 3; ++reg) {
                    if (exact.defines[static_cast<std::size_t>(reg)] == set.defines[static_cast<std::size_t>(reg)]) exact.merged = true;
                }
            }
            pending.push_back(std::move(set));
        }
    }

    std::vector<RegisterSet> sets;
    std::optional<RegisterTextError> firstUnread;
    IncompleteSets incomplete;
    for (const Pending& set : pending) {
        if (set.merged) continue;
        if (const int count = set.Count(); count < 3) {
            incomplete.Note(set, count, pending);
            continue;
        }
        auto found = SetOfDefines(set, byName, text, p);
        if (!found) {
            // Kept as unread, named, while every other set is read.
            RegisterSet unread{.Name = set.name};
            unread.Line = found.error().Line;
            for (int reg = 1; reg <= 3; ++reg) unread.Line = std::min(unread.Line, set.defines[static_cast<std::size_t>(reg)]->line);
            unread.Unread = true;
            unread.UnreadWhy = found.error();
            if (!firstUnread) firstUnread = found.error();
            sets.push_back(std::move(unread));
            continue;
        }
        sets.push_back(std::move(*found));
    }
    for (const Triple& triple : p.triples) sets.push_back(SetOfTriple(triple, p));

    const DefineLookup lookup{&byName};
    // Register writes, in the order they stand; a register written again
    // starts the next set.
    std::array<const Write*, 4> written{};
    const auto flushWrites = [&] {
        std::array<const Tokens*, 4> values{};
        std::size_t line = written[1]->line;
        std::size_t context = written[1]->context;
        for (int reg = 1; reg <= 3; ++reg) {
            values[static_cast<std::size_t>(reg)] = &written[static_cast<std::size_t>(reg)]->value;
            if (written[static_cast<std::size_t>(reg)]->line < line) {
                line = written[static_cast<std::size_t>(reg)]->line;
                context = written[static_cast<std::size_t>(reg)]->context;
            }
        }
        written = {};
        // A write of a variable (write(CNF1, c1)) is code, not a setting.
        const auto bytes = BytesOf(values, lookup);
        if (!bytes) return;
        RegisterSet set{.Name = {}, .Bytes = *bytes, .Line = line};
        set.Addresses = SameBytes(set.Bytes, kRegisterAddresses);
        ApplyContext(set, p, context, line);
        sets.push_back(std::move(set));
    };
    for (const Write& w : p.writes) {
        if (written[static_cast<std::size_t>(w.reg)]) written = {};
        written[static_cast<std::size_t>(w.reg)] = &w;
        if (written[1] && written[2] && written[3]) flushWrites();
    }
    for (const Burst& b : p.bursts) {
        // Written from CNF3 up: CNF3, CNF2, CNF1, unless comments on the
        // bytes' own lines name them otherwise.
        std::array<int, 3> order{3, 2, 1};
        std::array<int, 3> named{};
        for (std::size_t m = 0; m < 3; ++m) {
            for (const Token* c : p.comments) {
                if (c->line == b.lines[m] && b.lines[0] != b.lines[1]) named[m] = RegisterOfComment(c->text);
            }
        }
        std::array<int, 3> sorted = named;
        std::sort(sorted.begin(), sorted.end());
        if (sorted == std::array<int, 3>{1, 2, 3}) order = named;
        std::array<const Tokens*, 4> values{};
        for (std::size_t m = 0; m < 3; ++m) values[static_cast<std::size_t>(order[m])] = &b.values[m];
        const auto bytes = BytesOf(values, lookup);
        if (!bytes) continue;
        RegisterSet set{.Name = {}, .Bytes = *bytes, .Line = b.line};
        set.Addresses = SameBytes(set.Bytes, kRegisterAddresses);
        ApplyContext(set, p, b.context, b.line);
        sets.push_back(std::move(set));
    }
    for (const Define& d : p.defines) {
        if (d.value.size() < 5 || RegisterWordFrom(d.name, 0)) continue;
        const auto list = ValueList(d);
        if (!list) continue;
        std::array<const Tokens*, 4> values{nullptr, &(*list)[0], &(*list)[1], &(*list)[2]};
        const auto bytes = BytesOf(values, lookup);
        if (!bytes) continue;
        RegisterSet set{.Name = std::string(d.name), .Bytes = *bytes, .Line = d.line};
        set.Addresses = SameBytes(set.Bytes, kRegisterAddresses);
        AddClaims(set, set.Name);
        ApplyContext(set, p, d.context, d.line);
        sets.push_back(std::move(set));
    }

    const auto byLine = [](const RegisterSet& a, const RegisterSet& b) { return a.Line < b.Line; };
    if (!std::is_sorted(sets.begin(), sets.end(), byLine)) std::stable_sort(sets.begin(), sets.end(), byLine);
    for (RegisterSet& set : sets) {
        const bool plain = std::all_of(set.Name.begin(), set.Name.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
        if (!plain) set.Name = ValidUtf8(set.Name);
    }
    const bool anyRead = std::any_of(sets.begin(), sets.end(), [](const RegisterSet& set) { return !set.Unread; });
    if (!anyRead && firstUnread) return std::unexpected(std::move(*firstUnread));
    if (sets.empty()) {
        if (auto error = incomplete.Error()) return std::unexpected(std::move(*error));
    }
    return sets;
}

std::string Quote(std::string_view text, std::size_t position, Language language) {
    // The character at the 1-based position, as UTF-8.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text::IsContinuationByte(text[i])) continue;
        if (++characters == position) {
            std::size_t length = 1;
            while (i + length < text.size() && text::IsContinuationByte(text[i + length])) ++length;
            std::string shown(text.substr(i, length));
            if (shown == "\n" || shown == "\r" || shown == "\t") shown = " ";
            shown = ShownInput(shown);
            return std::string(Pattern(Msg::QuoteOpen, language)) + shown +
                   std::string(Pattern(Msg::QuoteClose, language));
        }
    }
    return std::string(Pattern(Msg::QuoteOpen, language)) + std::string(Pattern(Msg::QuoteClose, language));
}

// The word starting at a 1-based character position, up to a separator.
std::string WordAt(std::string_view text, std::size_t position) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text::IsContinuationByte(text[i])) continue;
        if (++characters == position) {
            std::size_t j = i;
            while (j < text.size() && !IsSeparator(text[j]) && text[j] != '}' && j - i < 24) ++j;
            return std::string(text.substr(i, j - i));
        }
    }
    return {};
}

// Whether a line of the text begins with "#" (after blanks): C, not bytes.
bool HasDirective(std::string_view text) {
    bool lineStart = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            lineStart = true;
        } else if (c == '#' && lineStart && OpensDirective(text, i)) {
            return true;
        } else if (!IsBlank(c)) {
            lineStart = false;
        }
    }
    return false;
}

// A number that starts at text[i], as a name or label writes it: digits,
// "." and digits; none when none stands there.
std::optional<std::pair<std::string, std::size_t>> NumberAt(std::string_view text, std::size_t i) {
    if (i >= text.size() || !IsDigit(text[i]) || (i > 0 && (IsDigit(text[i - 1]) || text[i - 1] == '.'))) {
        return std::nullopt;
    }
    std::size_t j = i;
    while (j < text.size() && IsDigit(text[j])) ++j;
    if (j + 1 < text.size() && text[j] == '.' && IsDigit(text[j + 1])) {
        ++j;
        while (j < text.size() && IsDigit(text[j])) ++j;
    }
    return std::pair{std::string(text.substr(i, j - i)), j};
}

// The unit word at text[i] when it stands whole there (no letter after it),
// as its length; 0 otherwise.
std::size_t UnitAt(std::string_view text, std::size_t i, std::string_view unit) {
    if (!StartsWithNoCase(text.substr(i), unit)) return 0;
    const std::size_t end = i + unit.size();
    if (end < text.size() && IsLetter(text[end])) return 0;
    return unit.size();
}

}  // namespace

Claims ClaimsOf(std::string_view name) {
    Claims claims;
    struct Unit {
        std::string_view word;
        bool oscillator;
        double scale;  // to Hz or bit/s
    };
    // Longest first: "MBPS" before "MB" before "M".
    static constexpr Unit kAfter[] = {
        {"MHZ", true, 1e6},    {"KHZ", true, 1e3},     {"MBITS", false, 1e6}, {"MBIT", false, 1e6},
        {"MBAUD", false, 1e6}, {"MBPS", false, 1e6},   {"MB", false, 1e6},    {"M", true, 1e6},
        {"KBITS", false, 1e3}, {"KBIT", false, 1e3},   {"KBAUD", false, 1e3}, {"KBPS", false, 1e3},
        {"KBS", false, 1e3},   {"KB", false, 1e3},     {"K", false, 1e3},     {"BPS", false, 1.0},
    };
    // The scales are the boxes' (RateScale, OscillatorScale), so "500K"
    // claims exactly the rate the rate box reads from "500".
    const auto claim = [&](bool oscillator, const std::string& number, double scale) {
        const double value = ReadNumber(number) * scale;
        // A name of a thousand digits claims nothing the chip can run at.
        if (!std::isfinite(value) || value < 1.0) return;
        if (oscillator && !claims.OscillatorHz) claims.OscillatorHz = value;
        if (!oscillator && !claims.Rate) claims.Rate = value;
    };
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (const auto number = NumberAt(name, i)) {
            std::size_t k = number->second;
            // "33K3": a rate in kbps with its decimals after the K.
            if (k + 1 < name.size() && ToUpper(name[k]) == 'K' && IsDigit(name[k + 1]) &&
                number->first.find('.') == std::string::npos) {
                std::size_t j = k + 1;
                while (j < name.size() && IsDigit(name[j])) ++j;
                std::size_t tail = 0;
                for (std::string_view word : {"BPS", "BITS", "BIT", "B"}) {
                    if ((tail = UnitAt(name, j, word)) != 0) break;
                }
                if (tail != 0 || j >= name.size() || !IsLetter(name[j])) {
                    claim(false, number->first + "." + std::string(name.substr(k + 1, j - k - 1)), 1e3);
                    i = j + tail - 1;
                    continue;
                }
            }
            if (k < name.size() && (name[k] == '_' || name[k] == ' ')) ++k;
            for (const Unit& unit : kAfter) {
                const std::size_t length = UnitAt(name, k, unit.word);
                if (length == 0) continue;
                // A bare "1M" is a rate of 1 Mbit/s; no oscillator is that slow.
                const bool oscillator = unit.oscillator && !(unit.word == "M" && ReadNumber(number->first) == 1.0);
                claim(oscillator, number->first, unit.scale);
                break;
            }
            i = number->second - 1;
            continue;
        }
        // The unit before the number: "MHZ_16", "KBPS_500".
        if (IsLetter(name[i]) && (i == 0 || !IsLetter(name[i - 1]))) {
            for (const Unit& unit : {Unit{"MHZ", true, 1e6}, Unit{"KBPS", false, 1e3}}) {
                if (!StartsWithNoCase(name.substr(i), unit.word)) continue;
                std::size_t k = i + unit.word.size();
                if (k < name.size() && (name[k] == '_' || name[k] == ' ')) ++k;
                if (const auto number = NumberAt(name, k)) {
                    if (number->second >= name.size() || !IsLetter(name[number->second])) {
                        claim(unit.oscillator, number->first, unit.scale);
                    }
                }
            }
        }
    }
    return claims;
}

namespace {

// Whether a text that is not bytes reads as code: an assignment, a call, a
// statement's end, or a word that is no hexadecimal byte.
bool LooksLikeCode(std::string_view text) {
    if (text.find_first_of("=;()#") != std::string_view::npos) return true;
    std::size_t word = 0;
    bool hex = true;
    for (char c : text) {
        if (IsNameChar(c)) {
            ++word;
            hex = hex && (IsHexDigit(c) || c == 'x' || c == 'X');
            if (word >= 4 && !hex) return true;
        } else {
            word = 0;
            hex = true;
        }
    }
    return false;
}

}  // namespace

std::expected<std::vector<RegisterSet>, RegisterTextError> ReadRegisterSets(std::string_view original) {
    // Chinese input methods' blanks and comma read as ASCII ones, a byte
    // order mark as a blank; character positions stay the same.
    const bool ascii = std::all_of(original.begin(), original.end(), text::IsAscii);
    const std::string normal = ascii ? std::string() : AsciiBlanks(original);
    const std::string_view text = ascii ? original : std::string_view(normal);
    if (std::all_of(text.begin(), text.end(), IsBlank)) {
        return std::unexpected(RegisterTextError{.Problem = RegisterTextProblem::Empty});
    }
    const bool directive = HasDirective(text);
    std::optional<RegisterTextError> bytesError;
    if (!directive) {
        const BytesResult bytes = ReadBytes(text);
        if (bytes) {
            return std::vector<RegisterSet>{RegisterSet{
                .Name = {}, .Bytes = *bytes, .Line = 1,
                .Addresses = false, .ClaimedOscillatorHz = {}, .ClaimedRate = {}}};
        }
        bytesError = bytes.error();
    }
    bool anyDefine = false;
    auto sets = ReadC(text, anyDefine);
    if (!sets) return sets;
    if (!sets->empty()) {
        // Names and labels come from the text as given.
        for (RegisterSet& set : *sets) set.Name = ShownInput(set.Name);
        return sets;
    }
    if (bytesError && !anyDefine && !LooksLikeCode(text)) return std::unexpected(*bytesError);
    if (!anyDefine) return std::unexpected(RegisterTextError{.Problem = RegisterTextProblem::NoSetInCode});
    return std::unexpected(RegisterTextError{.Problem = RegisterTextProblem::MissingRegister, .Register = 1});
}

std::expected<chip::Registers, RegisterTextError> ReadRegisterText(std::string_view text) {
    const auto sets = ReadRegisterSets(text);
    if (!sets) return std::unexpected(sets.error());
    std::vector<const RegisterSet*> settings;
    for (const RegisterSet& set : *sets) {
        if (!set.Addresses) settings.push_back(&set);
    }
    if (settings.empty()) return std::unexpected(RegisterTextError{.Problem = RegisterTextProblem::OnlyAddresses});
    if (settings.size() > 1) {
        return std::unexpected(RegisterTextError{.Problem = RegisterTextProblem::ManySets,
                                                 .Count = settings.size()});
    }
    return settings.front()->Bytes;
}

std::string RegisterTextErrorMessage(const RegisterTextError& e, std::string_view text,
                                     Language language) {
    switch (e.Problem) {
    case RegisterTextProblem::Empty: return std::string(Pattern(Msg::RegisterTextEmpty, language));
    case RegisterTextProblem::UnexpectedText:
        return Say(Msg::RegisterTextUnexpected, language,
                   {FormatInt(static_cast<long long>(e.Position)), Quote(text, e.Position, language)});
    case RegisterTextProblem::ByteTooLarge:
        return Say(Msg::RegisterTextTooLarge, language,
                   {FormatInt(static_cast<long long>(e.Position)), ShownInput(WordAt(text, e.Position))});
    case RegisterTextProblem::WrongCount:
        if (e.Count == 1) return Say(Msg::RegisterTextWrongCountOne, language);
        return Say(Msg::RegisterTextWrongCount, language, {FormatInt(static_cast<long long>(e.Count))});
    case RegisterTextProblem::MissingRegister:
        if (!e.Name.empty()) {
            return Say(Msg::RegisterTextMissingInSet, language, {FormatInt(e.Register), ShownInput(e.Name)});
        }
        return Say(Msg::RegisterTextMissing, language, {FormatInt(e.Register)});
    case RegisterTextProblem::NoSetInCode:
        return Say(Msg::RegisterTextNoSetInCode, language,
                   {FormatHexByte(chip::Cnf1Address), FormatHexByte(chip::Cnf2Address),
                    FormatHexByte(chip::Cnf3Address)});
    case RegisterTextProblem::RepeatedRegister:
        return Say(Msg::RegisterTextRepeated, language,
                   {FormatInt(static_cast<long long>(e.Line)), FormatInt(e.Register)});
    case RegisterTextProblem::BadValue: {
        Msg why = Msg::ValueExpression;
        switch (e.Why) {
        case ValueProblem::Missing: why = Msg::ValueMissing; break;
        case ValueProblem::NotInteger: why = Msg::ValueNotInteger; break;
        case ValueProblem::BadDigit: why = Msg::ValueBadDigit; break;
        case ValueProblem::TooLarge: why = Msg::ValueTooLarge; break;
        case ValueProblem::Unknown: why = Msg::ValueUnknown; break;
        case ValueProblem::Loop: why = Msg::ValueLoop; break;
        case ValueProblem::ChainTooLong:
            return Say(Msg::RegisterTextBadValue, language,
                       {FormatInt(static_cast<long long>(e.Line)), ShownInput(e.Name),
                        Say(Msg::ValueChainTooLong, language, {FormatInt(MaxDefineChain)})});
        case ValueProblem::TooDeep:
            return Say(Msg::RegisterTextBadValue, language,
                       {FormatInt(static_cast<long long>(e.Line)), ShownInput(e.Name),
                        Say(Msg::ValueTooDeep, language, {FormatInt(MaxValueNesting)})});
        case ValueProblem::None:
        case ValueProblem::Expression: break;
        }
        return Say(Msg::RegisterTextBadValue, language,
                   {FormatInt(static_cast<long long>(e.Line)), ShownInput(e.Name), Pattern(why, language)});
    }
    case RegisterTextProblem::ManySets:
        return Say(Msg::RegisterTextManySets, language, {FormatInt(static_cast<long long>(e.Count))});
    case RegisterTextProblem::OnlyAddresses: break;
    }
    return Say(Msg::RegisterTextOnlyAddresses, language,
               {FormatHexByte(chip::Cnf1Address), FormatHexByte(chip::Cnf2Address),
                FormatHexByte(chip::Cnf3Address)});
}

}  // namespace calc
