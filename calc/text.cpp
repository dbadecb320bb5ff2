#include "text.h"

#include <algorithm>
#include <span>
#include <utility>

namespace calc::text {

std::string Lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ToLower(c);
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ToLower(x) == ToLower(y); });
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool IsLineBlankText(std::string_view text) { return std::all_of(text.begin(), text.end(), IsLineBlank); }
bool IsFileBlankText(std::string_view text) { return std::all_of(text.begin(), text.end(), IsFileBlank); }

namespace {

template <bool (*IsBlank)(char)>
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string_view TrimLineBlanks(std::string_view text) { return Trimmed<IsLineBlank>(text); }
std::string_view TrimFileBlanks(std::string_view text) { return Trimmed<IsFileBlank>(text); }

Utf8Char DecodeUtf8(std::string_view text, std::size_t offset) {
    constexpr Utf8Char kInvalid{kReplacement, 1, false};
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[offset + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1, true};
    std::size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;  // below it the form is overlong
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return kInvalid;
    }
    if (text.size() - offset < length) return kInvalid;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return kInvalid;
        value = (value << 6) | (byte(i) & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return kInvalid;
    return {value, length, true};
}

std::size_t CharacterAt(std::string_view text, std::size_t offset) {
    const std::string_view before = text.substr(0, std::min(offset, text.size()));
    return 1 + static_cast<std::size_t>(
                   std::count_if(before.begin(), before.end(), [](char c) { return !IsContinuationByte(c); }));
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string CodeName(char32_t c) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string digits;
    for (char32_t v = c; v != 0 || digits.size() < 4; v >>= 4) digits.insert(digits.begin(), kHex[v & 0xF]);
    return "U+" + digits;
}

bool IsGlyphless(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xAD || c == 0x061C || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF;
}

bool IsOtherWidthSpace(char32_t c) { return c == 0xA0 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F; }

namespace {

bool InRanges(char32_t c, std::span<const std::pair<char32_t, char32_t>> ranges) {
    return std::any_of(ranges.begin(), ranges.end(),
                       [c](const auto& range) { return c >= range.first && c <= range.second; });
}

constexpr std::pair<char32_t, char32_t> kWide[] = {
    {0x1100, 0x115F},                        // Hangul Jamo initials
    {0x2E80, 0x303E},                        // CJK radicals, symbols and punctuation
    {0x3041, 0x33FF},                        // kana, bopomofo, CJK compatibility
    {0x3400, 0x4DBF},                        // CJK extension A
    {0x4E00, 0x9FFF},                        // CJK unified ideographs
    {0xA000, 0xA4CF},                        // Yi
    {0xAC00, 0xD7A3},                        // Hangul syllables
    {0xF900, 0xFAFF},                        // CJK compatibility ideographs
    {0xFE10, 0xFE19},                        // vertical forms
    {0xFE30, 0xFE6F},                        // CJK compatibility and small forms
    {0xFF00, 0xFF60},                        // full-width forms
    {0xFFE0, 0xFFE6},                        // full-width signs
    {0x1F300, 0x1F64F},                      // pictographs and emoticons
    {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD},  // CJK extensions B and later
    {0x30000, 0x3FFFD},
};

constexpr std::pair<char32_t, char32_t> kZeroWidth[] = {
    {0x0300, 0x036F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F},
    {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
};

}  // namespace

bool IsWide(char32_t c) { return InRanges(c, kWide); }
bool IsZeroWidth(char32_t c) { return InRanges(c, kZeroWidth); }

}  // namespace calc::text
