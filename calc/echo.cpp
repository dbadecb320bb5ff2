#include "echo.h"

#include <algorithm>
#include <cstdint>

namespace calc {
namespace {

struct Decoded {
    char32_t value;  // U+FFFD for a byte that is not UTF-8
    std::size_t length;
};

Decoded Next(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    const std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
                               : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || text.size() < length) return {0xFFFD, 1};
    char32_t cp = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return {0xFFFD, 1};
        cp = (cp << 6) | (byte(k) & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0xFFFD, 1};
    return {cp, length};
}

bool NoGlyph(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xAD || c == 0x061C || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF;
}

bool LooksBlank(char32_t c) {
    return c == 0xA0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F;
}

std::string CodeName(char32_t c) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string digits;
    for (char32_t v = c; v != 0 || digits.size() < 4; v >>= 4) digits.insert(digits.begin(), kHex[v & 0xF]);
    return "U+" + digits;
}

}  // namespace

std::string ShownInput(std::string_view text) {
    // Most names are printable ASCII: shown as they are.
    if (std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) return std::string(text);
    std::string out;
    const Decoded first = text.empty() ? Decoded{0, 0} : Next(text);
    const bool single = !text.empty() && first.length == text.size();
    while (!text.empty()) {
        const Decoded c = Next(text);
        if (c.value == '\t' || c.value == '\n' || c.value == '\r') {
            out.push_back(' ');
        } else if (c.value == 0xFFFD && c.length == 1) {
            out += "\xEF\xBF\xBD";
        } else if (NoGlyph(c.value) || (single && LooksBlank(c.value))) {
            out += CodeName(c.value);
        } else {
            out.append(text.substr(0, c.length));
        }
        text.remove_prefix(c.length);
    }
    return out;
}

std::string AsciiBlanks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // Runs of ASCII are copied whole.
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            std::size_t j = i + 1;
            while (j < text.size() && static_cast<unsigned char>(text[j]) < 0x80) ++j;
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
