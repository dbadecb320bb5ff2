// The text module: the ASCII classes against C's in the "C" locale, the two
// sets of blanks, trimming, case folding, the UTF-8 decoder on well-formed
// and malformed input, and how wide a character shows.

#include "export.h"
#include "text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace text = calc::text;

// A text as C would write it, for the names of the cases.
std::string Escaped(std::string_view t) {
    std::string out = "\"";
    for (char c : t) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F && c != '"' && c != '\\') {
            out.push_back(c);
        } else {
            constexpr char kHex[] = "0123456789ABCDEF";
            out += std::string("\\x") + kHex[b >> 4] + kHex[b & 0xF];
        }
    }
    return out + '"';
}

// ---- Classes and case -----------------------------------------------------------

// Every byte, against <cctype> in the "C" locale; bytes of 0x80 and more
// belong to no class and fold to themselves whatever the locale.
TEST(TextClasses, MatchCInTheCLocaleForEveryByte) {
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const char c = static_cast<char>(b);
        EXPECT_EQ(text::IsDigit(c), std::isdigit(b) != 0);
        EXPECT_EQ(text::IsHexDigit(c), std::isxdigit(b) != 0);
        EXPECT_EQ(text::IsUpper(c), std::isupper(b) != 0);
        EXPECT_EQ(text::IsLower(c), std::islower(b) != 0);
        EXPECT_EQ(text::IsLetter(c), std::isalpha(b) != 0);
        EXPECT_EQ(text::IsAlnum(c), std::isalnum(b) != 0);
        EXPECT_EQ(text::IsFileBlank(c), std::isspace(b) != 0);
        EXPECT_EQ(text::IsAscii(c), b < 0x80);
        EXPECT_EQ(static_cast<unsigned char>(text::ToUpper(c)), std::toupper(b));
        EXPECT_EQ(static_cast<unsigned char>(text::ToLower(c)), std::tolower(b));
        const int hex = std::isdigit(b) ? b - '0' : std::isxdigit(b) ? std::tolower(b) - 'a' + 10 : -1;
        EXPECT_EQ(text::HexValue(c), hex);
    }
}

TEST(TextClasses, LineBlanksAreSpaceTabAndLineFeedOnly) {
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const char c = static_cast<char>(b);
        EXPECT_EQ(text::IsLineBlank(c), c == ' ' || c == '\t' || c == '\n');
        if (text::IsLineBlank(c)) {
            EXPECT_TRUE(text::IsFileBlank(c));
        }
    }
}

struct NoCaseCase {
    std::string_view a;
    std::string_view b;
    bool equal;
    bool aStartsWithB;
};

void PrintTo(const NoCaseCase& c, std::ostream* os) { *os << Escaped(c.a) << ' ' << Escaped(c.b); }

class TextNoCaseTest : public testing::TestWithParam<NoCaseCase> {};

TEST_P(TextNoCaseTest, FoldsAsciiLettersOnly) {
    const NoCaseCase& c = GetParam();
    EXPECT_EQ(text::EqualsNoCase(c.a, c.b), c.equal);
    EXPECT_EQ(text::EqualsNoCase(c.b, c.a), c.equal);
    EXPECT_EQ(text::StartsWithNoCase(c.a, c.b), c.aStartsWithB);
}

INSTANTIATE_TEST_SUITE_P(Texts, TextNoCaseTest,
                         testing::Values(NoCaseCase{"MHz", "mhz", true, true}, NoCaseCase{"", "", true, true},
                                         NoCaseCase{"cnf1_500k", "CNF", false, true},
                                         NoCaseCase{"CN", "CNF", false, false},
                                         NoCaseCase{"kbit/s", "KBIT/S", true, true},
                                         // '@' and '`' sit next to the letters; 32 apart, as the cases are
                                         NoCaseCase{"@", "`", false, false}, NoCaseCase{"[", "{", false, false},
                                         // é and É differ in more than ASCII case: not folded
                                         NoCaseCase{"\xC3\xA9", "\xC3\x89", false, false},
                                         NoCaseCase{"auto ", "AUTO", false, true}));

TEST(TextCase, LoweredFoldsEveryAsciiLetterAndKeepsTheRest) {
    EXPECT_EQ(text::Lowered("MHz 误 ÉA"), "mhz 误 Éa");
    EXPECT_EQ(text::Lowered(""), "");
}

// ---- Blanks and trimming ------------------------------------------------------------

struct TrimCase {
    std::string_view text;
    std::string_view line;  // TrimLineBlanks
    std::string_view file;  // TrimFileBlanks
};

void PrintTo(const TrimCase& c, std::ostream* os) { *os << Escaped(c.text); }

class TextTrimTest : public testing::TestWithParam<TrimCase> {};

TEST_P(TextTrimTest, TrimsItsOwnBlanksAtBothEnds) {
    const TrimCase& c = GetParam();
    EXPECT_EQ(text::TrimLineBlanks(c.text), c.line);
    EXPECT_EQ(text::TrimFileBlanks(c.text), c.file);
    EXPECT_EQ(text::IsLineBlankText(c.text), c.line.empty());
    EXPECT_EQ(text::IsFileBlankText(c.text), c.file.empty());
}

INSTANTIATE_TEST_SUITE_P(Texts, TextTrimTest,
                         testing::Values(TrimCase{"", "", ""}, TrimCase{" \t\n", "", ""},
                                         TrimCase{"\t5 ms\n", "5 ms", "5 ms"}, TrimCase{"\r5\r", "\r5\r", "5"},
                                         TrimCase{"\r\n\v\f", "\r\n\v\f", ""}, TrimCase{" \r 5 \v ", "\r 5 \v", "5"},
                                         // neither set holds U+3000 or U+00A0: those are the readers' to map
                                         TrimCase{"\xE3\x80\x80"
                                                  "5",
                                                  "\xE3\x80\x80"
                                                  "5",
                                                  "\xE3\x80\x80"
                                                  "5"},
                                         TrimCase{"\xC2\xA0", "\xC2\xA0", "\xC2\xA0"},
                                         TrimCase{std::string_view("\0 5", 3), std::string_view("\0 5", 3),
                                                  std::string_view("\0 5", 3)}));

// ---- UTF-8 ----------------------------------------------------------------------------

struct DecodeCase {
    const char* name;
    std::string_view text;
    std::size_t offset;
    char32_t value;
    std::size_t length;
    bool valid;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << Escaped(c.text) << " at " << c.offset; }

class TextDecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(TextDecodeTest, ReadsOneCharacterOrOneInvalidByte) {
    const DecodeCase& c = GetParam();
    const text::Utf8Char got = text::DecodeUtf8(c.text, c.offset);
    EXPECT_EQ(got.Value, c.value);
    EXPECT_EQ(got.Length, c.length);
    EXPECT_EQ(got.Valid, c.valid);
}

constexpr char32_t R = text::kReplacement;

INSTANTIATE_TEST_SUITE_P(
    Sequences, TextDecodeTest,
    testing::Values(
        DecodeCase{"Ascii", "a", 0, 'a', 1, true}, DecodeCase{"Nul", std::string_view("\0", 1), 0, 0, 1, true},
        DecodeCase{"Delete", "\x7F", 0, 0x7F, 1, true}, DecodeCase{"TwoBytesLeast", "\xC2\x80", 0, 0x80, 2, true},
        DecodeCase{"TwoBytesMost", "\xDF\xBF", 0, 0x7FF, 2, true},
        DecodeCase{"ThreeBytesLeast", "\xE0\xA0\x80", 0, 0x800, 3, true},
        DecodeCase{"Ideograph", "a\xE8\xAF\xAF", 1, 0x8BEF, 3, true},
        DecodeCase{"FullWidthComma", "\xEF\xBC\x8C", 0, 0xFF0C, 3, true},
        DecodeCase{"ReplacementItself", "\xEF\xBF\xBD", 0, 0xFFFD, 3, true},
        DecodeCase{"LastOfPlaneZero", "\xEF\xBF\xBF", 0, 0xFFFF, 3, true},
        DecodeCase{"FourBytesLeast", "\xF0\x90\x80\x80", 0, 0x10000, 4, true},
        DecodeCase{"Emoji", "\xF0\x9F\x98\x80", 0, 0x1F600, 4, true},
        DecodeCase{"LastOfUnicode", "\xF4\x8F\xBF\xBF", 0, 0x10FFFF, 4, true},
        // Overlong forms of '/' and of U+07FF / U+FFFF.
        DecodeCase{"OverlongTwo", "\xC0\xAF", 0, R, 1, false}, DecodeCase{"OverlongTwoC1", "\xC1\xBF", 0, R, 1, false},
        DecodeCase{"OverlongThree", "\xE0\x80\xAF", 0, R, 1, false},
        DecodeCase{"OverlongThreeMost", "\xE0\x9F\xBF", 0, R, 1, false},
        DecodeCase{"OverlongFour", "\xF0\x80\x80\xAF", 0, R, 1, false},
        DecodeCase{"OverlongFourMost", "\xF0\x8F\xBF\xBF", 0, R, 1, false},
        // Surrogates, which UTF-16 pairs and UTF-8 never encodes.
        DecodeCase{"FirstSurrogate", "\xED\xA0\x80", 0, R, 1, false},
        DecodeCase{"LastSurrogate", "\xED\xBF\xBF", 0, R, 1, false},
        DecodeCase{"BeforeSurrogates", "\xED\x9F\xBF", 0, 0xD7FF, 3, true},
        DecodeCase{"AfterSurrogates", "\xEE\x80\x80", 0, 0xE000, 3, true},
        DecodeCase{"BeyondUnicode", "\xF4\x90\x80\x80", 0, R, 1, false},
        DecodeCase{"FiveByteLead", "\xF8\x88\x80\x80\x80", 0, R, 1, false},
        DecodeCase{"LeadFE", "\xFE", 0, R, 1, false}, DecodeCase{"LeadFF", "\xFF", 0, R, 1, false},
        DecodeCase{"LoneContinuation", "\x80", 0, R, 1, false},
        DecodeCase{"ContinuationInside", "\xE8\xAF\xAF", 1, R, 1, false},
        // Cut short by the end of the text or by a byte that does not continue.
        DecodeCase{"TruncatedAtEnd", "\xE8\xAF", 0, R, 1, false},
        DecodeCase{"TruncatedFour", "\xF0\x9F\x98", 0, R, 1, false},
        DecodeCase{"TruncatedByAscii", "\xE8\xAFx", 0, R, 1, false},
        DecodeCase{"TruncatedByLead", "\xC3\xC3\xA9", 0, R, 1, false},
        DecodeCase{"AfterTruncated", "\xC3\xC3\xA9", 1, 0xE9, 2, true},
        DecodeCase{"TruncatedInViewOnly", std::string_view("\xE8\xAF\xAF", 2), 0, R, 1, false}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// Walking a text character by character: every byte is read once, each
// invalid byte alone, and reading goes on with the next byte.
TEST(TextDecode, AWalkResynchronisesAfterEveryInvalidByte) {
    const std::string_view text =
        "a\xC0\xAF\xE8\xAF\xAF\xED\xA0\x80"
        "b\xE8\xAF";
    std::vector<char32_t> values;
    for (std::size_t i = 0; i < text.size();) {
        const text::Utf8Char c = text::DecodeUtf8(text, i);
        values.push_back(c.Valid ? c.Value : 0);
        i += c.Length;
    }
    EXPECT_EQ(values, (std::vector<char32_t>{'a', 0, 0, 0x8BEF, 0, 0, 0, 'b', 0, 0}));
}

TEST(TextDecode, AppendedCharactersDecodeToThemselves) {
    for (char32_t c : {char32_t{0}, char32_t{0x7F}, char32_t{0x80}, char32_t{0x7FF}, char32_t{0x800}, char32_t{0x8BEF},
                       char32_t{0xD7FF}, char32_t{0xE000}, char32_t{0xFFFD}, char32_t{0xFFFF}, char32_t{0x10000},
                       char32_t{0x1F600}, char32_t{0x10FFFF}}) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        std::string out = "x";
        text::AppendUtf8(out, c);
        const std::size_t length = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        ASSERT_EQ(out.size(), 1 + length);
        const text::Utf8Char got = text::DecodeUtf8(out, 1);
        EXPECT_TRUE(got.Valid);
        EXPECT_EQ(got.Value, c);
        EXPECT_EQ(got.Length, length);
    }
    std::string out;
    text::AppendUtf8(out, text::kReplacement);
    EXPECT_EQ(out, text::kReplacementUtf8);
}

TEST(TextDecode, CharacterAtCountsCharacterStarts) {
    const std::string_view text = "误差x";  // 3 + 3 + 1 bytes
    for (const auto& [offset, at] :
         std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}, {1, 2}, {3, 2}, {6, 3}, {7, 4}, {100, 4}}) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(text::CharacterAt(text, offset), at);
    }
    EXPECT_EQ(text::CharacterAt("", 5), 1u);
    // An invalid lead byte starts a character of its own; a stray
    // continuation byte joins the one before.
    EXPECT_EQ(text::CharacterAt("\xFF"
                                "a",
                                1),
              2u);
    EXPECT_EQ(text::CharacterAt("a\x80"
                                "b",
                                2),
              2u);
}

TEST(TextDecode, CodeNameHasAtLeastFourUpperCaseDigits) {
    EXPECT_EQ(text::CodeName(0), "U+0000");
    EXPECT_EQ(text::CodeName(0xA0), "U+00A0");
    EXPECT_EQ(text::CodeName(0x202E), "U+202E");
    EXPECT_EQ(text::CodeName(0xFEFF), "U+FEFF");
    EXPECT_EQ(text::CodeName(0x1F697), "U+1F697");
    EXPECT_EQ(text::CodeName(0x10FFFF), "U+10FFFF");
}

// ---- Characters without a glyph ----------------------------------------------------------

TEST(TextGlyphs, GlyphlessAndOtherWidthSpaces) {
    struct Case {
        char32_t c;
        bool glyphless;
        bool otherWidthSpace;
    };
    for (const Case& c : {Case{0x00, true, false},    Case{'\t', true, false},    Case{0x1F, true, false},
                          Case{' ', false, false},    Case{'~', false, false},    Case{0x7F, true, false},
                          Case{0x85, true, false},    Case{0x9F, true, false},    Case{0xA0, false, true},
                          Case{0xAD, true, false},    Case{0x061C, true, false},  Case{0x1FFF, false, false},
                          Case{0x2000, false, true},  Case{0x200A, false, true},  Case{0x200B, true, false},
                          Case{0x200E, true, false},  Case{0x200F, true, false},  Case{0x2010, false, false},
                          Case{0x2027, false, false}, Case{0x2028, true, false},  Case{0x202E, true, false},
                          Case{0x202F, false, true},  Case{0x205E, false, false}, Case{0x205F, false, true},
                          Case{0x2060, true, false},  Case{0x2066, true, false},  Case{0x206F, true, false},
                          Case{0x2070, false, false}, Case{0x3000, false, false}, Case{0xFEFF, true, false},
                          Case{0xFFFD, false, false}, Case{0x8BEF, false, false}}) {
        SCOPED_TRACE(text::CodeName(c.c));
        EXPECT_EQ(text::IsGlyphless(c.c), c.glyphless);
        EXPECT_EQ(text::IsOtherWidthSpace(c.c), c.otherWidthSpace);
    }
}

// ---- Width ------------------------------------------------------------------------------

struct WidthCase {
    char32_t c;
    bool wide;
    bool zeroWidth;
};

void PrintTo(const WidthCase& c, std::ostream* os) { *os << text::CodeName(c.c); }

class TextWidthTest : public testing::TestWithParam<WidthCase> {};

TEST_P(TextWidthTest, WideAndZeroWidthRanges) {
    const WidthCase& c = GetParam();
    EXPECT_EQ(text::IsWide(c.c), c.wide);
    EXPECT_EQ(text::IsZeroWidth(c.c), c.zeroWidth);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, TextWidthTest,
    testing::Values(WidthCase{'A', false, false}, WidthCase{0xB5, false, false},       // µ
                    WidthCase{0x2014, false, false}, WidthCase{0x2264, false, false},  // —, ≤
                    WidthCase{0x25B2, false, false},                                   // ▲
                    WidthCase{0x1100, true, false}, WidthCase{0x115F, true, false}, WidthCase{0x1160, false, false},
                    WidthCase{0x2E7F, false, false}, WidthCase{0x2E80, true, false},
                    WidthCase{0x3000, true, false},  // the ideographic space
                    WidthCase{0x3001, true, false}, WidthCase{0x303F, false, false}, WidthCase{0x4E00, true, false},
                    WidthCase{0x8BEF, true, false},  // 一, 误
                    WidthCase{0x9FFF, true, false}, WidthCase{0xAC00, true, false}, WidthCase{0xD7A3, true, false},
                    WidthCase{0xD7A4, false, false}, WidthCase{0xF900, true, false}, WidthCase{0xFF01, true, false},
                    WidthCase{0xFF0C, true, false},                                   // ！, ，
                    WidthCase{0xFF1A, true, false}, WidthCase{0xFF21, true, false},   // ：, Ａ
                    WidthCase{0xFF60, true, false}, WidthCase{0xFF61, false, false},  // ｡ is half width
                    WidthCase{0xFF71, false, false}, WidthCase{0xFFE0, true, false}, WidthCase{0xFFE6, true, false},
                    WidthCase{0xFFE8, false, false}, WidthCase{0x1F600, true, false}, WidthCase{0x20000, true, false},
                    WidthCase{0x3FFFD, true, false}, WidthCase{0x40000, false, false},
                    WidthCase{0x0301, false, true},  // combining acute
                    WidthCase{0x200B, false, true}, WidthCase{0x200F, false, true}, WidthCase{0x2010, false, false},
                    WidthCase{0xFE0F, false, true}, WidthCase{0xFE10, true, false}));

TEST(TextWidth, DisplayWidthCountsColumns) {
    const std::vector<std::pair<std::string_view, std::size_t>> cases = {
        {"", 0},
        {"No.", 3},
        {"误差", 4},
        {"ＡＢ", 4},          // full-width letters
        {"\xEF\xBD\xB1", 1},  // ｱ, half-width katakana
        {"e\xCC\x81", 1},     // e and a combining acute
        {"\xE8\xAF", 2},      // two bytes that are no character: one column each
        {"\xC0\xAF"
         "a",
         3},                  // an overlong '/' is two invalid bytes
        {"\xED\xA0\x80", 3},  // so is a surrogate, byte by byte
        {"波特率 500 kbps", 6 + 9},
    };
    for (const auto& [t, width] : cases) {
        SCOPED_TRACE(std::string(t));
        EXPECT_EQ(calc::DisplayWidth(t), width);
    }
}

}  // namespace
