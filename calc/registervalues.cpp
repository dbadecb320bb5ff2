#include "registervalues.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

namespace calc::registertext_internal {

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
    if (!suffix.empty() &&
        (suffix[0] == '.' || (base != 16 && ToUpper(suffix[0]) == 'E') || (base == 16 && ToUpper(suffix[0]) == 'P'))) {
        return {0, ValueProblem::NotInteger};
    }
    std::string upper;
    for (char c : suffix) upper.push_back(ToUpper(c));
    // C's and C#'s suffixes, and Rust's integer types.
    static constexpr std::string_view kSuffixes[] = {"",    "U",   "L",     "UL",    "LU",  "LL",  "ULL",
                                                     "LLU", "U8",  "I8",    "U16",   "I16", "U32", "I32",
                                                     "U64", "I64", "USIZE", "ISIZE", "Z",   "UZ"};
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

namespace {

// The chip's bit names in CNF1, CNF2 and CNF3 as its register map writes
// them, with their bit numbers: "BTLMODE | SAM" are masks, "1 << BRP0" a
// shift by the number.
struct BitName {
    std::string_view name;
    int bit;
};

constexpr BitName kBitNames[] = {
    {"SJW1", 7},   {"SJW0", 6},    {"BRP5", 5}, {"BRP4", 4},    {"BRP3", 3},    {"BRP2", 2},    {"BRP1", 1},
    {"BRP0", 0},   {"BTLMODE", 7}, {"SAM", 6},  {"PHSEG12", 5}, {"PHSEG11", 4}, {"PHSEG10", 3}, {"PRSEG2", 2},
    {"PRSEG1", 1}, {"PRSEG0", 0},  {"SOF", 7},  {"WAKFIL", 6},  {"PHSEG22", 2}, {"PHSEG21", 1}, {"PHSEG20", 0},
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

}  // namespace

bool IsTypeName(std::string_view name) {
    static constexpr std::string_view kTypes[] = {
        "uint8_t",       "int8_t", "uint16_t", "int16_t", "uint32_t", "int32_t", "unsigned", "signed", "char",
        "int",           "long",   "short",    "byte",    "uint8",    "uint16",  "uint32",   "u8",     "u16",
        "u32",           "i32",    "usize",    "sbyte",   "ushort",   "uint",    "UINT8",    "BYTE",   "uint_fast8_t",
        "uint_least8_t", "const",  "volatile", "std",     "UINT8_C",  "U8",      "INT8_C"};
    return std::find(std::begin(kTypes), std::end(kTypes), name) != std::end(kTypes);
}

namespace {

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
    const Token* Peek(std::size_t ahead = 0) const { return pos_ + ahead < t_.size() ? t_[pos_ + ahead] : nullptr; }
    bool AtPunct(char c, std::size_t ahead = 0) const {
        const Token* tok = Peek(ahead);
        return tok && IsPunct(tok, c);
    }
    // Two punctuators written together: "<<", "||".
    bool AtPair(char c) const { return AtPunct(c) && AtPunct(c, 1) && t_[pos_ + 1]->offset == t_[pos_]->offset + 1; }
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
            types = types && (t_[m]->kind != TokenKind::Name || IsTypeName(t_[m]->text) || t_[m]->text.ends_with("_t"));
        }
        const Token* next = t_[k + 1];
        const bool value = next->kind == TokenKind::Number || next->kind == TokenKind::Name || IsPunct(next, '(') ||
                           IsPunct(next, '~');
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

}  // namespace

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
    if (tokens.size() == 3 && IsPunct(tokens[0], '(') && tokens[1]->kind == TokenKind::Number &&
        IsPunct(tokens[2], ')')) {
        return ReadLiteral(tokens[1]->text);
    }
    std::vector<std::string_view> chain;
    return ValueReader(tokens, lookup, chain).Read();
}

}  // namespace calc::registertext_internal
