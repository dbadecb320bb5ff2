#pragma once
// A value as the languages read write it: integer literals, the names of
// defines and constants, the chip's bit names, casts and operators. Internal
// to the reading of register text.

#include "registerlexer.h"
#include "registertext.h"

#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace calc::registertext_internal {

struct Value {
    int value = 0;
    ValueProblem problem = ValueProblem::None;
};

// An integer literal as C reads it.
Value ReadLiteral(std::string_view literal);

struct Define {
    std::string_view name;
    Tokens value;
    std::size_t line;
    std::size_t offset;
    std::size_t context = 0;  // the claims around it (Parsed::contexts), 0 for none
};

// The defines by name, in the order they stand.
using DefinesByName = std::unordered_map<std::string_view, std::vector<const Define*>>;

// The define a name in a value means: of the defines of that name, the last
// one standing before the value (else the last of all), as a compiler reads
// the text down to there; none without defines.
struct DefineLookup {
    const DefinesByName* byName = nullptr;
    std::size_t before = std::string_view::npos;  // the offset of the value's define

    const Define* operator()(std::string_view name) const {
        if (byName == nullptr) return nullptr;
        const auto named = byName->find(name);
        if (named == byName->end()) return nullptr;
        const Define* best = named->second.back();
        for (const Define* candidate : named->second) {
            if (candidate->offset < before) best = candidate;
        }
        return best;
    }
};

// Type names a value may be cast to or converted by, in the languages read.
bool IsTypeName(std::string_view name);

// A define's or an element's value: one byte, or why it is none.
Value Evaluate(const Tokens& all, const DefineLookup& lookup);

}  // namespace calc::registertext_internal
