#include "echo.h"

#include "text.h"

#include <algorithm>
#include <cstdint>

namespace calc {
namespace {

// What a text of one character shows when it is one of these: nothing.
bool LooksBlank(char32_t c) { return text::IsOtherWidthSpace(c) || c == 0x3000; }

}  // namespace

std::string ShownInput(std::string_view text) {
    // Most names are printable ASCII: shown as they are.
    if (std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) return std::string(text);
    std::string out;
    const bool single = !text.empty() && text::DecodeUtf8(text).Length == text.size();
    while (!text.empty()) {
        const text::Utf8Char c = text::DecodeUtf8(text);
        if (c.Value == '\t' || c.Value == '\n' || c.Value == '\r') {
            out.push_back(' ');
        } else if (!c.Valid) {
            out += text::kReplacementUtf8;
        } else if (text::IsGlyphless(c.Value) || (single && LooksBlank(c.Value))) {
            out += text::CodeName(c.Value);
        } else {
            out.append(text.substr(0, c.Length));
        }
        text.remove_prefix(c.Length);
    }
    return out;
}

std::string AsciiBlanks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // Runs of ASCII are copied whole.
        if (text::IsAscii(text[i])) {
            std::size_t j = i + 1;
            while (j < text.size() && text::IsAscii(text[j])) ++j;
            out.append(text.substr(i, j - i));
            i = j;
            continue;
        }
        const std::string_view rest = text.substr(i);
        if (rest.starts_with("\xE3\x80\x80")) {  // U+3000
            out.push_back(' ');
            i += 3;
        } else if (rest.starts_with("\xC2\xA0")) {  // U+00A0
            out.push_back(' ');
            i += 2;
        } else if (rest.starts_with("\xEF\xBC\x8C")) {  // U+FF0C
            out.push_back(',');
            i += 3;
        } else if (i == 0 && rest.starts_with("\xEF\xBB\xBF")) {  // the byte order mark
            out.push_back(' ');
            i += 3;
        } else {
            out.push_back(text[i]);
            ++i;
        }
    }
    return out;
}

}  // namespace calc
