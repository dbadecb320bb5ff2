#include "registertext.h"

#include "messages.h"
#include "timing.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <array>
#include <map>
#include <optional>

namespace calc {
namespace {

namespace chip = mcp2515;

// The chip's addresses of CNF1, CNF2 and CNF3.
constexpr chip::Registers kRegisterAddresses{0x2A, 0x29, 0x28};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool IsSeparator(char c) { return IsBlank(c) || c == ','; }
bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsNameChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (Upper(text[i]) != prefix[i]) return false;
    }
    return true;
}

bool SameBytes(const chip::Registers& a, const chip::Registers& b) {
    return a.cnf1 == b.cnf1 && a.cnf2 == b.cnf2 && a.cnf3 == b.cnf3;
}

// The 1-based character (code point) at a byte offset of a UTF-8 text.
std::size_t CharacterAt(std::string_view text, std::size_t offset) {
    std::size_t characters = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++characters;
    }
    return characters;
}

RegisterTextError At(RegisterTextProblem problem, std::string_view text, std::size_t offset) {
    return RegisterTextError{.Problem = problem, .Position = CharacterAt(text, offset)};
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
                bytes.push_back(HexValue(text[digits + k]) * 16 + HexValue(text[digits + k + 1]));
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
        for (std::size_t k = digits; k < j; ++k) value = value * 16 + HexValue(text[k]);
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
        } else if ((d == '+' || d == '-') && (Upper(text[j - 1]) == 'E' || Upper(text[j - 1]) == 'P')) {
            ++j;
        } else if (d == '\'' && j + 1 < n && IsNameChar(text[j + 1])) {
            ++j;
        } else {
            break;
        }
    }
    return j;
}

// Tokens of C text: a "\" at a line end joins the lines, comments are kept
// (they label sets), string and character literals are passed over whole.
std::vector<Token> Tokenize(std::string_view text) {
    std::vector<Token> tokens;
    const std::size_t n = text.size();
    std::size_t line = 1;
    std::size_t i = 0;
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
            continue;
        }
        if (IsBlank(c)) {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        TokenKind kind = TokenKind::Punct;
        const std::size_t first = line;
        if (c == '/' && i + 1 < n && text[i + 1] == '/') {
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
    return tokens;
}

bool IsPunct(const Token* t, char c) { return t->kind == TokenKind::Punct && t->text[0] == c; }

struct Value {
    int value = 0;
    ValueProblem problem = ValueProblem::None;
};

// An integer literal as C reads it.
Value ReadLiteral(std::string_view literal) {
    std::string digits;
    for (char c : literal) {
        if (c != '\'') digits.push_back(c);
    }
    std::string_view t = digits;
    int base = 10;
    if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        t.remove_prefix(2);
    } else if (t.size() >= 2 && t[0] == '0' && (t[1] == 'b' || t[1] == 'B')) {
        base = 2;
        t.remove_prefix(2);
    } else if (t.size() >= 2 && t[0] == '0' && IsDigit(t[1])) {
        base = 8;
        t.remove_prefix(1);
    }
    std::size_t end = 0;
    while (end < t.size() && (base == 16 ? IsHexDigit(t[end]) : IsDigit(t[end]))) ++end;
    const std::string_view body = t.substr(0, end);
    const std::string_view suffix = t.substr(end);
    if (!suffix.empty() && (suffix[0] == '.' || (base != 16 && Upper(suffix[0]) == 'E') ||
                            (base == 16 && Upper(suffix[0]) == 'P'))) {
        return {0, ValueProblem::NotInteger};
    }
    std::string upper;
    for (char c : suffix) upper.push_back(Upper(c));
    static constexpr std::string_view kSuffixes[] = {"", "U", "L", "UL", "LU", "LL", "ULL", "LLU"};
    if (body.empty() || std::find(std::begin(kSuffixes), std::end(kSuffixes), upper) == std::end(kSuffixes)) {
        return {0, ValueProblem::BadDigit};
    }
    long long number = 0;
    bool tooLarge = false;
    for (char c : body) {
        const int digit = HexValue(c);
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

// The index of the ")" closing the "(" at tokens[open], or tokens.size().
std::size_t Closing(const Tokens& tokens, std::size_t open, std::size_t end) {
    int depth = 0;
    for (std::size_t k = open; k < end; ++k) {
        if (IsPunct(tokens[k], '(')) ++depth;
        if (IsPunct(tokens[k], ')') && --depth == 0) return k;
    }
    return tokens.size();
}

struct Define {
    std::string_view name;
    Tokens value;
    std::size_t line;
    std::size_t offset;
};

// A value: one literal in any number of parentheses and casts, or the name of
// a define with such a value (lookup gives it, or nullptr).
template <typename Lookup>
Value Evaluate(const Tokens& tokens, const Lookup& lookup, int depth = 0) {
    std::size_t begin = 0;
    std::size_t end = tokens.size();
    while (begin < end) {
        if (!IsPunct(tokens[begin], '(')) break;
        const std::size_t close = Closing(tokens, begin, end);
        if (close == end - 1) {  // parentheses around all of it
            ++begin;
            --end;
            continue;
        }
        if (close >= end) return {0, ValueProblem::Expression};
        // A cast: only type names (and "*") between the parentheses.
        bool cast = close > begin + 1;
        for (std::size_t k = begin + 1; k < close; ++k) {
            cast = cast && (tokens[k]->kind == TokenKind::Name || IsPunct(tokens[k], '*'));
        }
        if (!cast) return {0, ValueProblem::Expression};
        begin = close + 1;
    }
    if (begin == end) return {0, ValueProblem::Missing};
    if (end - begin != 1) return {0, ValueProblem::Expression};
    const Token* t = tokens[begin];
    if (t->kind == TokenKind::Number) return ReadLiteral(t->text);
    if (t->kind == TokenKind::Name) {
        const Define* other = depth < 16 ? lookup(t->text) : nullptr;
        if (!other) return {0, ValueProblem::Unknown};
        const Value v = Evaluate(other->value, lookup, depth + 1);
        // What the other define lacks is this one's fault too, but "missing"
        // would point at the wrong line.
        return v.problem == ValueProblem::Missing ? Value{0, ValueProblem::Unknown} : v;
    }
    return {0, ValueProblem::Expression};
}

// A register a name may be for: a "_"-separated word that is CNF1 ... CNF3
// or CFG1 ... CFG3 (any case). prefix and suffix are the rest of the name
// around that word.
struct RegisterWord {
    int reg = 0;
    std::string_view prefix;  // up to the word, with its "_"
    std::string_view suffix;  // after the word, with its "_"

    std::string Key() const { return std::string(prefix) + '\x01' + std::string(suffix); }
};

// The first register word of name that begins at or after from, if any.
std::optional<RegisterWord> RegisterWordFrom(std::string_view name, std::size_t from) {
    std::size_t start = from;
    while (start <= name.size()) {
        std::size_t end = name.find('_', start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view word = name.substr(start, end - start);
        if (word.size() == 4 && (StartsWithNoCase(word, "CNF") || StartsWithNoCase(word, "CFG")) &&
            word[3] >= '1' && word[3] <= '3') {
            return RegisterWord{word[3] - '0', name.substr(0, start), name.substr(end)};
        }
        start = end + 1;
    }
    return std::nullopt;
}

// Every register word of name, first to last.
std::vector<RegisterWord> RegisterWordsOfName(std::string_view name) {
    std::vector<RegisterWord> words;
    for (auto w = RegisterWordFrom(name, 0); w; w = RegisterWordFrom(name, w->prefix.size() + 5)) {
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
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
        const unsigned char lead = byte(i);
        std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
                             : (lead & 0xF8) == 0xF0 ? 4 : 0;
        bool valid = length > 0 && i + length <= text.size();
        char32_t cp = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        for (std::size_t k = 1; valid && k < length; ++k) {
            valid = (byte(i + k) & 0xC0) == 0x80;
            cp = (cp << 6) | (byte(i + k) & 0x3F);
        }
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && cp >= kMin[length] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (valid && (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0))) {
            out.push_back(' ');
            i += length;
        } else if (valid) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

// A comment's words without its markers, blanks made single.
std::string CommentText(std::string_view comment) {
    if (comment.starts_with("//")) {
        comment.remove_prefix(2);
    } else {
        if (comment.starts_with("/*")) comment.remove_prefix(2);
        if (comment.ends_with("*/")) comment.remove_suffix(2);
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
        while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0x80) != 0) {
            const bool lead = (static_cast<unsigned char>(out.back()) & 0xC0) == 0xC0;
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

// A brace initialiser being read: its elements, split at top-level commas.
struct Group {
    std::size_t id;
    std::size_t openLine;
    std::string_view declared;  // the name of the variable it initialises, at the top
    std::vector<Tokens> elements{Tokens{}};
    std::vector<bool> nested{false};  // the element holds an initialiser of its own
};

struct Triple {
    std::array<const Token*, 3> firsts;  // the first token of each element
    std::array<int, 3> values;
    std::array<int, 3> designated;  // the register a designator names (.cnf1 = ...), or 0
    std::size_t openLine;
    std::size_t closeLine;
    std::size_t parent;  // the enclosing group's id, or npos
    std::string_view declared;
};

struct Parsed {
    std::vector<Define> defines;
    std::vector<Triple> triples;
    std::map<std::size_t, std::vector<Tokens>> groups;  // id -> elements of closed groups
    std::map<std::size_t, std::vector<bool>> groupsNested;
    std::map<std::size_t, std::string_view> groupsDeclared;
    std::vector<const Token*> comments;
    std::vector<bool> lineHasCode;  // by line: a token that is not a comment
};

void MarkCode(Parsed& p, const Token& t) {
    if (p.lineHasCode.size() <= t.line) p.lineHasCode.resize(t.line + 1, false);
    p.lineHasCode[t.line] = true;
}

// A directive, from its "#" at tokens[k] to the end of its (joined) line: a
// define of a value is kept. Gives the index of its last token.
std::size_t ReadDirective(const std::vector<Token>& tokens, std::size_t k, Parsed& p) {
    std::size_t j = k + 1;
    const auto next = [&] {
        while (j < tokens.size() && tokens[j].kind == TokenKind::Comment) {
            p.comments.push_back(&tokens[j]);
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
            Define d{name->text, {}, name->line, name->offset};
            while (const Token* v = next()) {
                MarkCode(p, *v);
                d.value.push_back(v);
                ++j;
            }
            if (!function) p.defines.push_back(std::move(d));
        }
    }
    while (next()) {
        MarkCode(p, tokens[j]);
        ++j;
    }
    return j - 1;  // the line end, if any, comes next
}

// A closed group of three elements, each one value, as a triple; none when
// an element is empty, holds a group or code, or is no value.
std::optional<Triple> TripleOf(Group& closed, std::size_t closeLine, std::size_t parent) {
    const auto nop = [](std::string_view) -> const Define* { return nullptr; };
    Triple triple{.firsts = {}, .values = {}, .designated = {}, .openLine = closed.openLine, .closeLine = closeLine,
                  .parent = parent, .declared = closed.declared};
    bool bytes = true;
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
    return triple;
}

// The "}" t closes the innermost group: it is kept with its elements, as a
// triple too when it is one, and the enclosing group's element holds a group.
void CloseGroup(std::vector<Group>& stack, const Token& t, Parsed& p, std::string_view& declared) {
    Group closed = std::move(stack.back());
    stack.pop_back();
    if (closed.elements.size() > 1 && closed.elements.back().empty() && !closed.nested.back()) {
        closed.elements.pop_back();  // a trailing comma
        closed.nested.pop_back();
    }
    if (closed.elements.size() == 3) {
        const std::size_t parent = stack.empty() ? std::string_view::npos : stack.back().id;
        if (auto triple = TripleOf(closed, t.line, parent)) p.triples.push_back(*triple);
    }
    p.groups[closed.id] = std::move(closed.elements);
    p.groupsNested[closed.id] = std::move(closed.nested);
    p.groupsDeclared[closed.id] = closed.declared;
    if (!stack.empty()) {
        stack.back().nested.back() = true;
    } else {
        declared = {};
    }
}

Parsed Parse(const std::vector<Token>& tokens) {
    Parsed p;
    std::vector<Group> stack;
    std::size_t nextId = 0;
    std::string_view lastName;
    std::string_view declared;
    bool lineStart = true;
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        if (t.kind == TokenKind::Comment) {
            p.comments.push_back(&t);
            continue;
        }
        if (t.kind == TokenKind::LineEnd) {
            lineStart = true;
            continue;
        }
        MarkCode(p, t);
        if (lineStart && IsPunct(&t, '#')) {
            k = ReadDirective(tokens, k, p);
            continue;
        }
        lineStart = false;
        if (IsPunct(&t, '{')) {
            stack.push_back(Group{.id = nextId++, .openLine = t.line,
                                  .declared = stack.empty() ? declared : std::string_view()});
            continue;
        }
        if (stack.empty()) {
            if (t.kind == TokenKind::Name) lastName = t.text;
            if ((IsPunct(&t, '=') || IsPunct(&t, '[')) && declared.empty()) declared = lastName;
            if (IsPunct(&t, ';') || IsPunct(&t, '}')) declared = {};
            continue;
        }
        Group& g = stack.back();
        if (IsPunct(&t, ',')) {
            g.elements.emplace_back();
            g.nested.push_back(false);
            continue;
        }
        if (IsPunct(&t, ';')) {
            // Code, not an initialiser: nothing in it is a triple.
            g.nested.back() = true;
            continue;
        }
        if (!IsPunct(&t, '}')) {
            g.elements.back().push_back(&t);
            continue;
        }
        CloseGroup(stack, t, p, declared);
    }
    return p;
}

// What the name claims, filled in where it says nothing yet.
void AddClaims(RegisterSet& set, std::string_view text) {
    const Claims claims = ClaimsOf(text);
    if (!set.ClaimedOscillatorHz) set.ClaimedOscillatorHz = claims.OscillatorHz;
    if (!set.ClaimedRate) set.ClaimedRate = claims.Rate;
}

// A triple's name and claims: a comment on its line or the comment line just
// above, the other values of the initialiser it stands in (a row such as
// { 16E6, 500E3, { 0x00, 0xf0, 0x86 } } names the oscillator and the rate in
// Hz and bit/s), or the name of the array it initialises.
void LabelTriple(RegisterSet& set, const Triple& triple, const Parsed& p) {
    std::vector<std::string> labels;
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
            if (!text.empty()) labels.push_back(std::move(text));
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
                while (!literal.empty() && IsLetter(literal.back()) && Upper(literal.back()) != 'E') literal.pop_back();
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
    for (const std::string& label : labels) {
        if (set.Name.empty()) {
            set.Name = label;
        } else {
            set.Name += " " + label;
        }
    }
    if (set.Name.empty()) set.Name = siblings;
    if (set.Name.empty()) set.Name = std::string(declared);
    for (const std::string& label : labels) AddClaims(set, label);
    if (!set.ClaimedOscillatorHz) set.ClaimedOscillatorHz = siblingOscillator;
    if (!set.ClaimedRate) set.ClaimedRate = siblingRate;
    AddClaims(set, declared);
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
        several = several || (chosen.back() && RegisterWordFrom(d.name, chosen.back()->prefix.size() + 5));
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
    std::map<std::string, std::size_t> latest;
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
        next.defines[static_cast<std::size_t>(word.reg)] = &d;
        if (it != latest.end()) {
            next.repeatLine = d.line;
            next.repeatRegister = word.reg;
        }
        latest[key] = pending.size();
        pending.push_back(std::move(next));
    }
    return pending;
}

// The defines by name, the last one standing before a position winning.
using DefinesByName = std::map<std::string_view, std::vector<const Define*>>;

// A whole set of defines as bytes, each value read with the defines that
// stand before it; the first value that is no byte is the error.
std::expected<RegisterSet, RegisterTextError> SetOfDefines(const Pending& set, const DefinesByName& byName,
                                                           std::string_view text) {
    RegisterSet found{.Name = set.name};
    std::array<int, 4> values{};
    found.Line = set.defines[1]->line;
    for (int reg = 1; reg <= 3; ++reg) {
        const Define* d = set.defines[static_cast<std::size_t>(reg)];
        found.Line = std::min(found.Line, d->line);
        const auto lookup = [&](std::string_view name) -> const Define* {
            const auto named = byName.find(name);
            if (named == byName.end()) return nullptr;
            const Define* best = named->second.back();
            for (const Define* candidate : named->second) {
                if (candidate->offset < d->offset) best = candidate;
            }
            return best;
        };
        const Value v = Evaluate(d->value, lookup);
        if (v.problem != ValueProblem::None) {
            return std::unexpected(RegisterTextError{.Problem = RegisterTextProblem::BadValue,
                                                     .Position = CharacterAt(text, d->offset),
                                                     .Line = d->line,
                                                     .Register = reg,
                                                     .Name = std::string(d->name),
                                                     .Why = v.problem});
        }
        values[static_cast<std::size_t>(reg)] = v.value;
    }
    found.Bytes = {values[1], values[2], values[3]};
    found.Addresses = SameBytes(found.Bytes, kRegisterAddresses);
    AddClaims(found, found.Name);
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

std::expected<std::vector<RegisterSet>, RegisterTextError> ReadC(std::string_view text,
                                                                  bool& anyDefine) {
    const std::vector<Token> tokens = Tokenize(text);
    const Parsed p = Parse(tokens);
    DefinesByName byName;
    for (const Define& d : p.defines) byName[d.name].push_back(&d);
    const std::vector<Pending> pending = GroupDefines(p.defines, anyDefine);

    std::vector<RegisterSet> sets;
    IncompleteSets incomplete;
    for (const Pending& set : pending) {
        if (const int count = set.Count(); count < 3) {
            incomplete.Note(set, count, pending);
            continue;
        }
        auto found = SetOfDefines(set, byName, text);
        if (!found) return std::unexpected(std::move(found.error()));
        sets.push_back(std::move(*found));
    }
    for (const Triple& triple : p.triples) sets.push_back(SetOfTriple(triple, p));
    std::stable_sort(sets.begin(), sets.end(),
                     [](const RegisterSet& a, const RegisterSet& b) { return a.Line < b.Line; });
    for (RegisterSet& set : sets) set.Name = ValidUtf8(set.Name);
    if (sets.empty()) {
        if (auto error = incomplete.Error()) return std::unexpected(std::move(*error));
    }
    return sets;
}

std::string Quote(std::string_view text, std::size_t position, Language language) {
    // The character at the 1-based position, as UTF-8.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (++characters == position) {
            std::size_t length = 1;
            while (i + length < text.size() &&
                   (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) {
                ++length;
            }
            std::string shown(text.substr(i, length));
            if (shown == "\n" || shown == "\r" || shown == "\t") shown = " ";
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
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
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
    for (char c : text) {
        if (c == '\n') {
            lineStart = true;
        } else if (c == '#' && lineStart) {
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
            if (k + 1 < name.size() && Upper(name[k]) == 'K' && IsDigit(name[k + 1]) &&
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

std::expected<std::vector<RegisterSet>, RegisterTextError> ReadRegisterSets(std::string_view text) {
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
    if (!sets || !sets->empty()) return sets;
    if (bytesError && !anyDefine) return std::unexpected(*bytesError);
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
                   {FormatInt(static_cast<long long>(e.Position)), WordAt(text, e.Position)});
    case RegisterTextProblem::WrongCount:
        if (e.Count == 1) return Say(Msg::RegisterTextWrongCountOne, language);
        return Say(Msg::RegisterTextWrongCount, language, {FormatInt(static_cast<long long>(e.Count))});
    case RegisterTextProblem::MissingRegister:
        if (!e.Name.empty()) {
            return Say(Msg::RegisterTextMissingInSet, language, {FormatInt(e.Register), e.Name});
        }
        return Say(Msg::RegisterTextMissing, language, {FormatInt(e.Register)});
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
        case ValueProblem::None:
        case ValueProblem::Expression: break;
        }
        return Say(Msg::RegisterTextBadValue, language,
                   {FormatInt(static_cast<long long>(e.Line)), e.Name, Pattern(why, language)});
    }
    case RegisterTextProblem::ManySets:
        return Say(Msg::RegisterTextManySets, language, {FormatInt(static_cast<long long>(e.Count))});
    case RegisterTextProblem::OnlyAddresses: break;
    }
    return std::string(Pattern(Msg::RegisterTextOnlyAddresses, language));
}

}  // namespace calc
