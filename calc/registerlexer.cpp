#include "registerlexer.h"

#include <algorithm>
#include <iterator>

namespace calc::registertext_internal {

// ---- C, as a compiler's first phases see it ----

namespace {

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
    while (j < n && text[j] != quote && text[j] != '\n')
        j += text[j] == '\\' && j + 1 < n && text[j + 1] != '\n' ? 2 : 1;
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

}  // namespace

bool OpensDirective(std::string_view text, std::size_t i) {
    std::size_t j = i + 1;
    while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
    std::size_t end = j;
    while (end < text.size() && IsLetter(text[end])) ++end;
    const std::string_view word = text.substr(j, end - j);
    if (word == "define") return true;  // the most of a header's
    static constexpr std::string_view kDirectives[] = {"undef",   "if",    "ifdef",   "ifndef",  "elif",
                                                       "else",    "endif", "include", "pragma",  "error",
                                                       "warning", "line",  "elifdef", "elifndef"};
    return std::find(std::begin(kDirectives), std::end(kDirectives), word) != std::end(kDirectives);
}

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

}  // namespace calc::registertext_internal
