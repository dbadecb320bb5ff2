// How many terminal columns a UTF-8 text takes, for the aligned table
// quillon-calc prints.
#include "export.h"

#include "text.h"

namespace calc {

std::size_t DisplayWidth(std::string_view text) {
    std::size_t width = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const text::Utf8Char c = text::DecodeUtf8(text, pos);
        pos += c.Length;
        if (!c.Valid) {
            ++width;  // shown as one U+FFFD
        } else if (text::IsZeroWidth(c.Value)) {
            // combining marks sit on the previous character
        } else {
            width += text::IsWide(c.Value) ? 2 : 1;
        }
    }
    return width;
}

}  // namespace calc
