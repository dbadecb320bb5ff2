#pragma once
// Characters of the texts calc reads and shows: ASCII classes, the two sets
// of blanks the readers skip, trimming, ASCII case folding, one UTF-8
// decoder and one rule for how wide a character shows. Standard library
// only, and independent of the C locale: a byte of 0x80 or more is never a
// digit, a letter or a blank. Texts are UTF-8.

#include <cstddef>
#include <string>
#include <string_view>

namespace calc::text {

// ---- ASCII classes ----------------------------------------------------------

// '0' ... '9'. Example: IsDigit('7') and !IsDigit('x').
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// '0' ... '9', 'a' ... 'f', 'A' ... 'F'. Example: IsHexDigit('c').
constexpr bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A hex digit's value, 0 ... 15; -1 for any other character.
// Example: HexValue('B') == 11, HexValue('g') == -1.
constexpr int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// 'A' ... 'Z' / 'a' ... 'z' / either. Example: IsUpper('Q'), IsLower('q').
constexpr bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool IsLetter(char c) { return IsUpper(c) || IsLower(c); }

// A byte below 0x80: a character of its own in UTF-8. Example: IsAscii('~') and !IsAscii('\xE8').
constexpr bool IsAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// A letter or a digit. Example: IsAlnum('0') and !IsAlnum('_').
constexpr bool IsAlnum(char c) { return IsLetter(c) || IsDigit(c); }

// ---- ASCII case folding -------------------------------------------------------

// The upper / lower case of an ASCII letter; every other byte unchanged.
// Example: ToUpper('k') == 'K', ToLower('K') == 'k', ToLower('7') == '7'.
constexpr char ToUpper(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char ToLower(char c) { return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// The text with its ASCII letters in lower case.
// Example: Lowered("MHz") == "mhz".
std::string Lowered(std::string_view text);

// Whether two texts are equal once ASCII letters are folded.
// Example: EqualsNoCase("Hz", "hZ") and !EqualsNoCase("Hz", "H").
bool EqualsNoCase(std::string_view a, std::string_view b);

// Whether a text begins with a prefix once ASCII letters are folded.
// Example: StartsWithNoCase("cnf1_500k", "CNF") and !StartsWithNoCase("CN", "CNF").
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// ---- Blanks ---------------------------------------------------------------------

// The blanks of a box's line: space, tab and line feed. The number reader
// skips these wherever they stand, and a box holding only these is empty.
// Example: IsLineBlank('\t') and !IsLineBlank('\r').
constexpr bool IsLineBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The blanks of a pasted file, as C counts them: space, tab, line feed,
// carriage return, form feed and vertical tab.
// Example: IsFileBlank('\r') and !IsFileBlank('\0').
constexpr bool IsFileBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Whether a text is empty or holds only line blanks / file blanks.
// Example: IsLineBlankText(" \t") and !IsLineBlankText("\r"); IsFileBlankText("\r\n").
bool IsLineBlankText(std::string_view text);
bool IsFileBlankText(std::string_view text);

// The text without the blanks at its two ends (a view into it).
// Example: TrimLineBlanks("\t5 ms\n") == "5 ms"; TrimLineBlanks("\r5\r") == "\r5\r";
// TrimFileBlanks("\r 5\v") == "5".
std::string_view TrimLineBlanks(std::string_view text);
std::string_view TrimFileBlanks(std::string_view text);

// ---- UTF-8 ----------------------------------------------------------------------

// The character U+FFFD, which stands for bytes that are not UTF-8.
inline constexpr char32_t kReplacement = 0xFFFD;
inline constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// One character read from a text.
struct Utf8Char {
    char32_t Value;      // the code point; kReplacement when !Valid
    std::size_t Length;  // bytes taken: 1 ... 4; 1 when !Valid
    bool Valid;          // false for a byte that does not start a well-formed sequence
};

// The character at a byte offset (offset < text.size()). A sequence that
// is overlong, encodes a surrogate (U+D800 ... U+DFFF) or a value beyond
// U+10FFFF, or is cut short by the end of the text or by a byte that does
// not continue it, is not a character: its first byte is read alone as
// invalid, and reading goes on at the next byte.
// Example: DecodeUtf8("a误", 1) == {0x8BEF, 3, true};
// DecodeUtf8("\xC0\xAF", 0) == {kReplacement, 1, false}.
Utf8Char DecodeUtf8(std::string_view text, std::size_t offset = 0);

// Whether a byte continues a UTF-8 sequence (10xxxxxx) rather than starts a
// character. Example: IsContinuationByte('\x8B') and !IsContinuationByte('a').
constexpr bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The 1-based position of the character holding a byte offset, counting
// every byte that is not a continuation byte as a character start; an
// offset past the end counts to the end.
// Example: CharacterAt("误差x", 6) == 3.
std::size_t CharacterAt(std::string_view text, std::size_t offset);

// Appends a code point (at most U+10FFFF, not a surrogate) as UTF-8.
// Example: AppendUtf8(s, 0x8BEF) appends "误".
void AppendUtf8(std::string& out, char32_t c);

// How a character is named by its code: "U+" and at least four upper-case
// hex digits. Example: CodeName(0xA0) == "U+00A0", CodeName(0x1F697) == "U+1F697".
std::string CodeName(char32_t c);

// ---- Characters without a glyph ---------------------------------------------------

// Characters that show nothing, or that would reorder the text around them:
// the C0 and C1 controls and U+007F, the soft hyphen U+00AD, the Arabic
// letter mark U+061C, the zero-width spaces, joiners and direction marks
// U+200B ... U+200F, the line and paragraph separators and the embeddings
// U+2028 ... U+202E, the invisible operators and isolates U+2060 ... U+206F,
// the byte order mark U+FEFF.
// Example: IsGlyphless(0x202E) and IsGlyphless('\t') and !IsGlyphless(0xA0).
bool IsGlyphless(char32_t c);

// The blanks of other widths than a space's: U+00A0, U+2000 ... U+200A,
// U+202F, U+205F. (Not U+3000, which is as wide as an ideograph.)
// Example: IsOtherWidthSpace(0x2009) and !IsOtherWidthSpace(' ') and !IsOtherWidthSpace(0x3000).
bool IsOtherWidthSpace(char32_t c);

// ---- Width ----------------------------------------------------------------------

// Whether a character shows two columns wide: the East Asian wide and
// full-width ranges (Hangul, CJK ideographs, radicals and punctuation, kana,
// Yi, full-width forms and signs, the pictographs and emoticons).
// Example: IsWide(U'误') and IsWide(U'，') (U+FF0C) and !IsWide(U'µ') and !IsWide(U'ｱ') (U+FF71).
bool IsWide(char32_t c);

// Whether a character shows no column of its own: combining marks, zero-width
// spaces and marks, variation selectors.
// Example: IsZeroWidth(0x0301) and !IsZeroWidth('e').
bool IsZeroWidth(char32_t c);

}  // namespace calc::text
