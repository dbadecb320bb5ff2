#pragma once
// What the names and comments of register text say: the register a name is
// for and the set it names, and what they claim of an oscillator or a rate.
// Internal to the reading of register text (ClaimsOf, in registertext.h, is
// its public part).

#include "registertext.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calc::registertext_internal {

// A register a name may be for: a word CNF1 ... CNF3 or CFG1 ... CFG3 in
// any case and style: between "_" or at either end (MCP_CNF1, CNF1_VALUE,
// _CNF3), camel case (mcp16mHz500kBpsCfg1, Cnf1Value), or after an R
// (RCNF1, the register's name in some maps). prefix and suffix are the rest of
// the name around that word.
struct RegisterWord {
    int reg = 0;
    std::string_view prefix;  // up to the word, with its "_"
    std::string_view suffix;  // after the word, with its "_"
    std::size_t end = 0;      // where the word ends in the name

    std::string Key() const { return std::string(prefix) + '\x01' + std::string(suffix); }
};

// The first register word of name that begins at or after from, if any.
std::optional<RegisterWord> RegisterWordFrom(std::string_view name, std::size_t from);

// Every register word of name, first to last.
std::vector<RegisterWord> RegisterWordsOfName(std::string_view name);

// A set's name from the rest of its define names.
std::string SetName(std::string_view prefix, std::string_view suffix);

// The register a comment names ("// CNF3", "/* cfg1 */"), 0 for none or several.
int RegisterOfComment(std::string_view comment);

// The text with every byte that is not part of valid UTF-8 replaced by
// U+FFFD and every control character by a blank, so that a name taken from a
// comment can be shown on a terminal and written as JSON as it stands.
std::string ValidUtf8(std::string_view text);

// A comment's words without its markers, blanks made single.
std::string CommentText(std::string_view comment);

// The claims of code around a set: a condition, a case label, a key, a
// function name, as numbers and units say them ("MCP_CLOCK == 8000000",
// "16MHz", "(8_000_000, 500_000)"): bare numbers from 2 MHz up are an
// oscillator in Hz, from 1 kHz to 1 MHz a rate in bit/s.
Claims ClaimsOfCode(std::string_view text);

}  // namespace calc::registertext_internal
