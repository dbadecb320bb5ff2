#pragma once
// The first step of reading register text: its characters and its tokens,
// as a C compiler's first phases see them (comments kept). Internal to the
// reading of register text (registertext.h is its public face).

#include "text.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace calc::registertext_internal {

using text::IsDigit;
using text::IsHexDigit;
using text::IsLetter;
using text::IsLower;
using text::IsUpper;
using text::StartsWithNoCase;
using text::ToUpper;

// The blanks between the words of a pasted text.
inline constexpr auto IsBlank = text::IsFileBlank;
inline bool IsNameChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }

enum class TokenKind { Name, Number, Punct, Comment, Literal, LineEnd };

struct Token {
    TokenKind kind;
    std::string_view text;
    std::size_t offset;
    std::size_t line;     // where it starts
    std::size_t endLine;  // where it ends (a comment may run over lines)
};

using Tokens = std::vector<const Token*>;

inline bool IsPunct(const Token* t, char c) { return t->kind == TokenKind::Punct && t->text[0] == c; }

// Whether the "#" at text[i], the first of its line, opens a preprocessor
// directive; else it opens a comment, as in Python, shell text or Markdown.
bool OpensDirective(std::string_view text, std::size_t i);

// Tokens of code: a "\" at a line end joins the lines, comments are kept
// (they label sets and claim what they are for), string and character
// literals are passed over whole. "#" opens a directive at the start of a
// line that names one, and a comment anywhere else outside a directive.
void Tokenize(std::string_view text, std::vector<Token>& tokens);

}  // namespace calc::registertext_internal
