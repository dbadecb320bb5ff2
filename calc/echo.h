#pragma once
// The one rule by which every front end shows text the user gave inside its
// own sentences (a refused character, a set's or a define's name, a node's
// name): nothing in it can reorder, hide or break the sentence around it.
// Standard library only; texts are UTF-8.

#include <string>
#include <string_view>

namespace calc {

// The text as a sentence may quote it: bidirectional controls (U+202A ...
// U+202E, U+2066 ... U+2069, U+200E, U+200F, U+061C) and other characters
// without a glyph (controls, zero-width spaces and joiners, the byte order
// mark) named by their code as "U+202E"; tabs and line breaks as a blank;
// bytes that are not UTF-8 as U+FFFD. A text of one character that looks
// blank (U+3000, U+00A0) is named too, so that a refusal never quotes what
// looks like nothing.
// Example: ShownInput("ab\u202Ecd") == "abU+202Ecd"; ShownInput("\u3000") ==
// "U+3000"; ShownInput("CNF1") == "CNF1".
std::string ShownInput(std::string_view text);

// The text with the blanks and the comma of Chinese input methods made
// ASCII: U+3000 and U+00A0 as " ", U+FF0C as ","; a byte order mark at the
// start as " ". Each stays one character, so positions counted in
// characters are the same in both texts.
// Example: AsciiBlanks("03\u3000BC\uFF0C01") == "03 BC,01".
std::string AsciiBlanks(std::string_view text);

}  // namespace calc
