#pragma once
// The structure of code that holds register values: defines and constants,
// brace and bracket initialisers, register writes and bursts, each with the
// claims of the code around it. Internal to the reading of register text.

#include "registerlexer.h"
#include "registertext.h"
#include "registervalues.h"

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calc::registertext_internal {

// One claim of a context, with where it stands.
struct Claim {
    std::optional<double> value;
    ClaimSource source = ClaimSource::None;
    std::size_t line = 0;
};

// What the code around a point claims, and names: the nearest claim of each
// kind (largest line), the key path of the tables it stands in, the case
// label or function that holds it.
struct Context {
    Claim oscillator;
    Claim rate;
    std::string key;    // "16000000 / 500000"
    std::string label;  // the case label or the function's name
};

struct Triple {
    std::array<const Token*, 3> firsts;  // the first token of each element
    std::array<int, 3> values;
    std::array<int, 3> designated;  // the register a designator names (.cnf1 = ...), or 0
    std::size_t openLine;
    std::size_t closeLine;
    std::size_t parent;  // the enclosing group's id, or npos
    std::string_view declared;
    std::size_t context = 0;
};

// A register written: write_register(CNF1, 0x03), writeReg(0x2A, 3).
struct Write {
    int reg;
    Tokens value;
    std::size_t line;
    std::size_t context;
};

// Three bytes written from CNF3 (0x28) on: CNF3, CNF2, CNF1.
struct Burst {
    std::array<Tokens, 3> values;  // in the order written
    std::array<std::size_t, 3> lines;
    std::size_t line;
    std::size_t context;
};

struct ClaimingComment {
    std::size_t line;
    Claims claims;
    // The nearest claiming comment at or above this one that claims an
    // oscillator, and one that claims a rate (indexes), or npos.
    std::size_t oscillatorAt = std::string_view::npos;
    std::size_t rateAt = std::string_view::npos;
};

struct Parsed {
    std::vector<Define> defines;
    std::vector<Triple> triples;
    std::vector<Write> writes;
    std::vector<Burst> bursts;
    std::map<std::size_t, std::vector<Tokens>> groups;  // id -> elements of closed groups
    std::map<std::size_t, std::vector<bool>> groupsNested;
    std::map<std::size_t, std::string_view> groupsDeclared;
    std::vector<const Token*> comments;
    std::vector<const Token*> numberComments;               // comments with a digit, in line order
    mutable std::vector<ClaimingComment> claimingComments;  // of those, the ones that claim
    mutable std::size_t claimsRead = 0;                     // numberComments read into claimingComments
    std::vector<bool> lineHasCode;                          // by line: a token that is not a comment
    std::vector<Context> contexts{Context{}};               // 0: none
};

// The comments that claim an oscillator or a rate, in line order, read
// once each, as far as a set at a line needs them.
const std::vector<ClaimingComment>& ClaimingComments(const Parsed& p, std::size_t upToLine);

// The defines, triples, writes and bursts of a text's tokens, with the claims
// around each.
Parsed Parse(const std::vector<Token>& tokens, std::string_view text);

}  // namespace calc::registertext_internal
