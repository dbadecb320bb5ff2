#include "registersets.h"

#include "registerlexer.h"
#include "registernames.h"
#include "registerparser.h"
#include "registervalues.h"
#include "timing.h"

#include <algorithm>
#include <array>
#include <bit>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace calc::registertext_internal {

namespace chip = mcp2515;

namespace {

constexpr chip::Registers kRegisterAddresses = chip::RegisterAddresses;

bool SameBytes(const chip::Registers& a, const chip::Registers& b) {
    return a.cnf1 == b.cnf1 && a.cnf2 == b.cnf2 && a.cnf3 == b.cnf3;
}

std::string TokensText(const Tokens& tokens) {
    std::string out;
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        if (k > 0 && !(IsPunct(tokens[k], ')') || IsPunct(tokens[k - 1], '(') || IsPunct(tokens[k - 1], ')'))) {
            out.push_back(' ');
        }
        out += tokens[k]->text;
    }
    return out;
}

// What a name, label or comment claims, filled in where nothing nearer
// has claimed yet.
void AddClaims(RegisterSet& set, std::string_view text, ClaimSource source = ClaimSource::Name, std::size_t line = 0) {
    const Claims claims = ClaimsOf(text);
    if (!set.ClaimedOscillatorHz && claims.OscillatorHz) {
        set.ClaimedOscillatorHz = claims.OscillatorHz;
        set.OscillatorSource = source;
        set.OscillatorSourceLine = line;
    }
    if (!set.ClaimedRate && claims.Rate) {
        set.ClaimedRate = claims.Rate;
        set.RateSource = source;
        set.RateSourceLine = line;
    }
}

// The claims around a set where its own say nothing: the nearest above it
// of the code's (a key, a case label, a condition, a function) and of the
// comments (on its line, above it, a heading). Its name, where it has none,
// from the keys, else the label, else what it claims.
void ApplyContext(RegisterSet& set, const Parsed& p, std::size_t contextIndex, std::size_t line) {
    const Context& c = p.contexts[contextIndex < p.contexts.size() ? contextIndex : 0];
    // The last comment with a claim standing at or above the line.
    if (set.ClaimedOscillatorHz && set.ClaimedRate && !set.Name.empty()) return;
    const auto nearestComment = [&](bool oscillator) -> Claim {
        const std::vector<ClaimingComment>& claiming = ClaimingComments(p, line);
        auto it = std::upper_bound(claiming.begin(), claiming.end(), line,
                                   [](std::size_t l, const ClaimingComment& cc) { return l < cc.line; });
        if (it == claiming.begin()) return Claim{};
        const std::size_t at = oscillator ? std::prev(it)->oscillatorAt : std::prev(it)->rateAt;
        if (at == std::string_view::npos) return Claim{};
        const ClaimingComment& c = claiming[at];
        return Claim{oscillator ? c.claims.OscillatorHz : c.claims.Rate, ClaimSource::Comment, c.line};
    };
    const auto apply = [&](std::optional<double>& value, ClaimSource& source, std::size_t& sourceLine,
                           const Claim& code, const Claim& comment) {
        if (value) return;
        const Claim* best = code.value ? &code : nullptr;
        if (comment.value && (!best || comment.line > best->line)) best = &comment;
        if (!best) return;
        value = best->value;
        source = best->source;
        sourceLine = best->line;
    };
    apply(set.ClaimedOscillatorHz, set.OscillatorSource, set.OscillatorSourceLine, c.oscillator, nearestComment(true));
    apply(set.ClaimedRate, set.RateSource, set.RateSourceLine, c.rate, nearestComment(false));
    if (!set.Name.empty()) return;
    // Named by what claims it: the keys, the case label, else its claims
    // ("8 MHz / 500 kbps"), else the function that holds it.
    if (!c.key.empty()) {
        set.Name = c.key;
        return;
    }
    if (!c.label.empty() && (c.oscillator.source == ClaimSource::CaseLabel || c.rate.source == ClaimSource::CaseLabel ||
                             c.oscillator.source == ClaimSource::Function || c.rate.source == ClaimSource::Function ||
                             (!set.ClaimedOscillatorHz && !set.ClaimedRate))) {
        set.Name = c.label;
        return;
    }
    std::string claims;
    if (set.ClaimedOscillatorHz) claims = FormatTrimmed(*set.ClaimedOscillatorHz / OscillatorScale, 6) + " MHz";
    if (set.ClaimedRate) {
        if (!claims.empty()) claims += " / ";
        claims += FormatTrimmed(*set.ClaimedRate / RateScale, 6) + " kbps";
    }
    set.Name = claims.empty() ? c.label : claims;
}

// A triple's name and claims: a comment on its line or the comment line just
// above, the other values of the initialiser it stands in (a row such as
// { 16E6, 500E3, { 0x00, 0xf0, 0x86 } } names the oscillator and the rate in
// Hz and bit/s), or the name of the array it initialises.
void LabelTriple(RegisterSet& set, const Triple& triple, const Parsed& p) {
    struct Label {
        std::string text;
        std::size_t line;
    };
    std::vector<Label> labels;
    for (const Token* c : p.comments) {
        // A comment beside a value spread over lines is that value's.
        const auto holdsValue = [&](std::size_t line) {
            return std::any_of(triple.firsts.begin(), triple.firsts.end(),
                               [&](const Token* t) { return t->line == line; });
        };
        const bool oneLine = triple.openLine == triple.closeLine;
        const bool onLine =
            (oneLine && c->line == triple.openLine) ||
            (!oneLine && (c->line == triple.openLine || c->line == triple.closeLine) && !holdsValue(c->line));
        const bool above =
            c->endLine + 1 == triple.openLine && (c->line >= p.lineHasCode.size() || !p.lineHasCode[c->line]);
        if ((onLine || above) && RegisterOfComment(c->text) == 0) {
            std::string text = CommentText(c->text);
            if (!text.empty()) labels.push_back(Label{std::move(text), c->line});
        }
    }
    std::string siblings;
    std::optional<double> siblingOscillator;
    std::optional<double> siblingRate;
    if (const auto it = p.groups.find(triple.parent); it != p.groups.end()) {
        const auto& nested = p.groupsNested.at(triple.parent);
        for (std::size_t e = 0; e < it->second.size(); ++e) {
            if (nested[e] || it->second[e].empty()) continue;
            if (!siblings.empty()) siblings += ", ";
            siblings += TokensText(it->second[e]);
            // A number after its casts: Hz from 1 MHz up is an oscillator,
            // 1 kHz ... 1 MHz a rate in bit/s.
            const Token* last = it->second[e].back();
            if (last->kind == TokenKind::Number) {
                std::string literal(last->text);
                while (!literal.empty() && IsLetter(literal.back()) && ToUpper(literal.back()) != 'E')
                    literal.pop_back();
                const double value = ReadNumber(literal);
                if (value >= 2e6 && value <= 1e8 && !siblingOscillator)
                    siblingOscillator = value;
                else if (value >= 1e3 && value <= 1e6 && !siblingRate)
                    siblingRate = value;
            }
        }
    }
    std::string_view declared = triple.declared;
    if (declared.empty()) {
        if (const auto it = p.groupsDeclared.find(triple.parent); it != p.groupsDeclared.end()) declared = it->second;
    }
    for (const Label& label : labels) {
        if (set.Name.empty()) {
            set.Name = label.text;
        } else {
            set.Name += " " + label.text;
        }
    }
    if (set.Name.empty()) set.Name = siblings;
    const Context& context = p.contexts[triple.context < p.contexts.size() ? triple.context : 0];
    if (set.Name.empty()) set.Name = context.key;
    if (set.Name.empty()) set.Name = std::string(declared);
    for (const Label& label : labels) AddClaims(set, label.text, ClaimSource::Comment, label.line);
    if (!set.ClaimedOscillatorHz && siblingOscillator) {
        set.ClaimedOscillatorHz = siblingOscillator;
        set.OscillatorSource = ClaimSource::Row;
        set.OscillatorSourceLine = triple.openLine;
    }
    if (!set.ClaimedRate && siblingRate) {
        set.ClaimedRate = siblingRate;
        set.RateSource = ClaimSource::Row;
        set.RateSourceLine = triple.openLine;
    }
    AddClaims(set, declared);
    ApplyContext(set, p, triple.context, triple.openLine);
}

// Defines of interest, grouped into sets by the rest of their names; a
// register defined again starts another set of the same name (#if branches
// give one each).
struct Pending {
    std::string key;
    std::string name;
    std::array<const Define*, 4> defines{};
    std::size_t repeatLine = 0;  // where a define started this set by repeating one
    int repeatRegister = 0;
    std::vector<SetNote> notes;
    bool merged = false;  // its registers went on in a later set that redefined one

    int Count() const {
        int count = 0;
        for (int reg = 1; reg <= 3; ++reg) count += defines[static_cast<std::size_t>(reg)] ? 1 : 0;
        return count;
    }
};

// The register word each define's name is read by, if any. Most names hold
// one. A name that holds several, as when a set is named after a register
// (the planner names node CNF1's defines CNF1_MCP2515_CNF1 ... _CNF3), is
// read by the word whose rest of the name the most registers share among
// all the defines; of equals, the last, as names mostly end in the register
// (so nodes CNF1, CNF2 and CNF3 in one text are three sets, not one).
std::vector<std::optional<RegisterWord>> ChooseRegisterWords(const std::vector<Define>& defines) {
    std::vector<std::optional<RegisterWord>> chosen;
    chosen.reserve(defines.size());
    bool several = false;
    for (const Define& d : defines) {
        chosen.push_back(RegisterWordFrom(d.name, 0));
        several = several || (chosen.back() && RegisterWordFrom(d.name, chosen.back()->end));
    }
    if (!several) return chosen;

    std::vector<std::vector<RegisterWord>> words;
    std::map<std::string, unsigned> registersOfKey;  // bit reg set for each register seen
    for (const Define& d : defines) {
        words.push_back(RegisterWordsOfName(d.name));
        for (const RegisterWord& w : words.back()) registersOfKey[w.Key()] |= 1U << w.reg;
    }
    for (std::size_t i = 0; i < defines.size(); ++i) {
        int bestShared = 0;
        for (const RegisterWord& w : words[i]) {
            const int shared = std::popcount(registersOfKey[w.Key()]);
            if (shared >= bestShared) {
                chosen[i] = w;
                bestShared = shared;
            }
        }
    }
    return chosen;
}

std::vector<Pending> GroupDefines(const std::vector<Define>& defines, bool& anyDefine) {
    std::vector<Pending> pending;
    std::unordered_map<std::string, std::size_t> latest;
    latest.reserve(defines.size());
    const std::vector<std::optional<RegisterWord>> words = ChooseRegisterWords(defines);
    for (std::size_t i = 0; i < defines.size(); ++i) {
        const Define& d = defines[i];
        if (!words[i]) continue;
        const RegisterWord& word = *words[i];
        anyDefine = true;
        std::string key = word.Key();
        const auto it = latest.find(key);
        if (it != latest.end() && !pending[it->second].defines[static_cast<std::size_t>(word.reg)]) {
            pending[it->second].defines[static_cast<std::size_t>(word.reg)] = &d;
            continue;
        }
        Pending next{.key = key, .name = SetName(word.prefix, word.suffix)};
        if (it != latest.end() && pending[it->second].Count() < 3) {
            // A register of an unfinished set defined again: as a compiler
            // reads it, the later value stands and the others stay.
            Pending& earlier = pending[it->second];
            next.defines = earlier.defines;
            next.notes = earlier.notes;
            next.notes.push_back(SetNote{.Kind = SetNoteKind::Redefined, .Line = d.line, .Register = word.reg});
            earlier.merged = true;
        }
        next.defines[static_cast<std::size_t>(word.reg)] = &d;
        if (it != latest.end() && !pending[it->second].merged) {
            next.repeatLine = d.line;
            next.repeatRegister = word.reg;
        }
        latest[key] = pending.size();
        pending.push_back(std::move(next));
    }
    return pending;
}

// A whole set of defines as bytes, each value read with the defines that
// stand before it; the first value that is no byte is the error.
std::expected<RegisterSet, RegisterTextError> SetOfDefines(const Pending& set, const DefinesByName& byName,
                                                           std::string_view text, const Parsed& p) {
    RegisterSet found{.Name = set.name};
    std::array<int, 4> values{};
    found.Line = set.defines[1]->line;
    for (int reg = 1; reg <= 3; ++reg) {
        const Define* d = set.defines[static_cast<std::size_t>(reg)];
        found.Line = std::min(found.Line, d->line);
        const Value v = Evaluate(d->value, DefineLookup{&byName, d->offset});
        if (v.problem != ValueProblem::None) {
            return std::unexpected(RegisterTextError{.Problem = RegisterTextProblem::BadValue,
                                                     .Position = text::CharacterAt(text, d->offset),
                                                     .Line = d->line,
                                                     .Register = reg,
                                                     .Name = std::string(d->name),
                                                     .Why = v.problem});
        }
        values[static_cast<std::size_t>(reg)] = v.value;
    }
    found.Bytes = {values[1], values[2], values[3]};
    found.Addresses = SameBytes(found.Bytes, kRegisterAddresses);
    found.Notes = set.notes;
    AddClaims(found, found.Name);
    const Define* first = set.defines[1];
    for (int reg = 2; reg <= 3; ++reg) {
        if (set.defines[static_cast<std::size_t>(reg)]->offset < first->offset)
            first = set.defines[static_cast<std::size_t>(reg)];
    }
    ApplyContext(found, p, first->context, found.Line);
    return found;
}

// A triple's bytes, in the order its designators, or else comments on the
// values' own lines, name; CNF1, CNF2, CNF3 when they name none.
RegisterSet SetOfTriple(const Triple& triple, const Parsed& p) {
    std::array<int, 3> order{1, 2, 3};
    std::array<int, 3> named{};
    const auto names = [](std::array<int, 3> registers) {
        std::sort(registers.begin(), registers.end());
        return registers == std::array<int, 3>{1, 2, 3};
    };
    const bool ownLines = triple.firsts[0]->line != triple.firsts[1]->line &&
                          triple.firsts[1]->line != triple.firsts[2]->line &&
                          triple.firsts[0]->line != triple.firsts[2]->line;
    if (ownLines) {
        for (std::size_t e = 0; e < 3; ++e) {
            for (const Token* c : p.comments) {
                if (c->line == triple.firsts[e]->line) {
                    const int reg = RegisterOfComment(c->text);
                    if (reg != 0) named[e] = reg;
                }
            }
        }
        if (names(named)) order = named;
    }
    if (names(triple.designated)) order = triple.designated;
    std::array<int, 4> values{};
    for (std::size_t e = 0; e < 3; ++e) values[static_cast<std::size_t>(order[e])] = triple.values[e];
    RegisterSet found{.Name = {}, .Bytes = {values[1], values[2], values[3]}, .Line = triple.firsts[0]->line};
    found.Addresses = SameBytes(found.Bytes, kRegisterAddresses);
    LabelTriple(found, triple, p);
    return found;
}

// Why a text gives no set although it defines registers: a repeat that
// leaves its set or the one before it incomplete, else the most complete
// set's first missing register.
class IncompleteSets {
public:
    void Note(const Pending& set, int count, const std::vector<Pending>& pending) {
        if (count > mostCount_) {
            mostCount_ = count;
            mostComplete_ = &set;
        }
        if (!repeated_) {
            for (const Pending& other : pending) {
                if (other.key == set.key && other.repeatLine != 0) {
                    repeated_ = &other;
                    break;
                }
            }
        }
    }

    std::optional<RegisterTextError> Error() const {
        if (repeated_) {
            return RegisterTextError{.Problem = RegisterTextProblem::RepeatedRegister,
                                     .Line = repeated_->repeatLine,
                                     .Register = repeated_->repeatRegister,
                                     .Name = repeated_->name};
        }
        if (mostComplete_) {
            int missing = 1;
            while (mostComplete_->defines[static_cast<std::size_t>(missing)]) ++missing;
            return RegisterTextError{
                .Problem = RegisterTextProblem::MissingRegister, .Register = missing, .Name = mostComplete_->name};
        }
        return std::nullopt;
    }

private:
    const Pending* mostComplete_ = nullptr;
    int mostCount_ = 0;
    const Pending* repeated_ = nullptr;
};

// Words that name no set of their own in a register's name (BAUD_RATE_CNF1
// beside CNF2_VALUE): sets whose names differ only in them are one set.
std::string LooseKey(const std::string& key) {
    static constexpr std::string_view kNoise[] = {"BAUD",   "RATE",    "VALUE", "VAL",    "REG",     "REGISTER",
                                                  "MCP",    "MCP2515", "CAN",   "CONFIG", "DEFAULT", "BITRATE",
                                                  "TIMING", "SETTING", "R",     "K",      "V"};
    std::string out;
    std::string word;
    const auto flush = [&] {
        if (!word.empty() && std::find(std::begin(kNoise), std::end(kNoise), word) == std::end(kNoise)) {
            out += word;
            out += '_';
        }
        word.clear();
    };
    for (std::size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        if (!IsNameChar(c) || c == '_' || (IsUpper(c) && i > 0 && IsLower(key[i - 1]))) flush();
        if (IsNameChar(c) && c != '_') word.push_back(ToUpper(c));
    }
    flush();
    return out;
}

// Sets left incomplete by their exact names, joined by their loose ones.
std::vector<Pending> JoinLoosely(const std::vector<Pending>& pending) {
    std::vector<Pending> joined;
    std::map<std::string, std::size_t> latest;
    for (const Pending& set : pending) {
        if (set.merged || set.Count() >= 3) continue;
        const std::string key = LooseKey(set.key);
        const auto it = latest.find(key);
        bool fits = it != latest.end();
        for (int reg = 1; fits && reg <= 3; ++reg) {
            fits = !(set.defines[static_cast<std::size_t>(reg)] &&
                     joined[it->second].defines[static_cast<std::size_t>(reg)]);
        }
        if (fits) {
            Pending& into = joined[it->second];
            for (int reg = 1; reg <= 3; ++reg) {
                if (set.defines[static_cast<std::size_t>(reg)])
                    into.defines[static_cast<std::size_t>(reg)] = set.defines[static_cast<std::size_t>(reg)];
            }
            if (into.name != set.name) into.name.clear();
            continue;
        }
        latest[key] = joined.size();
        joined.push_back(set);
    }
    return joined;
}

// Three bytes as their set, or the first value that is none.
std::expected<chip::Registers, ValueProblem> BytesOf(const std::array<const Tokens*, 4>& values,
                                                     const DefineLookup& lookup) {
    std::array<int, 4> bytes{};
    for (int reg = 1; reg <= 3; ++reg) {
        const Value v = Evaluate(*values[static_cast<std::size_t>(reg)], lookup);
        if (v.problem != ValueProblem::None) return std::unexpected(v.problem);
        bytes[static_cast<std::size_t>(reg)] = v.value;
    }
    return chip::Registers{bytes[1], bytes[2], bytes[3]};
}

// A define of three values and no register word: "#define T_10K 0xfb, 0xad,
// 0x06", "#define CAN_500K {0x00, 0xF0, 0x86}".
std::optional<std::array<Tokens, 3>> ValueList(const Define& d) {
    Tokens value = d.value;
    if (value.size() >= 2 && IsPunct(value.front(), '{') && IsPunct(value.back(), '}')) {
        value.erase(value.begin());
        value.pop_back();
    }
    std::array<Tokens, 3> parts;
    std::size_t part = 0;
    int depth = 0;
    for (const Token* t : value) {
        if (IsPunct(t, '(') || IsPunct(t, '{') || IsPunct(t, '[')) ++depth;
        if (IsPunct(t, ')') || IsPunct(t, '}') || IsPunct(t, ']')) --depth;
        if (depth == 0 && IsPunct(t, ',')) {
            if (++part == 3) return std::nullopt;
            continue;
        }
        parts[part].push_back(t);
    }
    if (part != 2 && !(part == 3)) return std::nullopt;
    for (const Tokens& p : parts) {
        if (p.empty()) return std::nullopt;
    }
    return parts;
}

}  // namespace

namespace {

// The sets of defines: each read, or kept as unread with its reason, which
// is the first such the text gives.
void AddSetsOfDefines(const std::vector<Pending>& pending, const DefinesByName& byName, std::string_view text,
                      const Parsed& p, std::vector<RegisterSet>& sets, std::optional<RegisterTextError>& firstUnread,
                      IncompleteSets& incomplete) {
    for (const Pending& set : pending) {
        if (set.merged) continue;
        if (const int count = set.Count(); count < 3) {
            incomplete.Note(set, count, pending);
            continue;
        }
        auto found = SetOfDefines(set, byName, text, p);
        if (!found) {
            // Kept as unread, named, while every other set is read.
            RegisterSet unread{.Name = set.name};
            unread.Line = found.error().Line;
            for (int reg = 1; reg <= 3; ++reg)
                unread.Line = std::min(unread.Line, set.defines[static_cast<std::size_t>(reg)]->line);
            unread.Unread = true;
            unread.UnreadWhy = found.error();
            if (!firstUnread) firstUnread = found.error();
            sets.push_back(std::move(unread));
            continue;
        }
        sets.push_back(std::move(*found));
    }
}

// A set of values read from code, with the addresses it holds and what the
// code around it claims.
void AddCodeSet(std::vector<RegisterSet>& sets, RegisterSet set, const Parsed& p, std::size_t context) {
    set.Addresses = SameBytes(set.Bytes, kRegisterAddresses);
    ApplyContext(set, p, context, set.Line);
    sets.push_back(std::move(set));
}

// Register writes, in the order they stand; a register written again
// starts the next set.
void AddSetsOfWrites(const Parsed& p, const DefineLookup& lookup, std::vector<RegisterSet>& sets) {
    std::array<const Write*, 4> written{};
    const auto flushWrites = [&] {
        std::array<const Tokens*, 4> values{};
        std::size_t line = written[1]->line;
        std::size_t context = written[1]->context;
        for (int reg = 1; reg <= 3; ++reg) {
            values[static_cast<std::size_t>(reg)] = &written[static_cast<std::size_t>(reg)]->value;
            if (written[static_cast<std::size_t>(reg)]->line < line) {
                line = written[static_cast<std::size_t>(reg)]->line;
                context = written[static_cast<std::size_t>(reg)]->context;
            }
        }
        written = {};
        // A write of a variable (write(CNF1, c1)) is code, not a setting.
        const auto bytes = BytesOf(values, lookup);
        if (!bytes) return;
        AddCodeSet(sets, RegisterSet{.Name = {}, .Bytes = *bytes, .Line = line}, p, context);
    };
    for (const Write& w : p.writes) {
        if (written[static_cast<std::size_t>(w.reg)]) written = {};
        written[static_cast<std::size_t>(w.reg)] = &w;
        if (written[1] && written[2] && written[3]) flushWrites();
    }
}

// Bursts, written from CNF3 up: CNF3, CNF2, CNF1, unless comments on the
// bytes' own lines name them otherwise.
void AddSetsOfBursts(const Parsed& p, const DefineLookup& lookup, std::vector<RegisterSet>& sets) {
    for (const Burst& b : p.bursts) {
        std::array<int, 3> order{3, 2, 1};
        std::array<int, 3> named{};
        for (std::size_t m = 0; m < 3; ++m) {
            for (const Token* c : p.comments) {
                if (c->line == b.lines[m] && b.lines[0] != b.lines[1]) named[m] = RegisterOfComment(c->text);
            }
        }
        std::array<int, 3> sorted = named;
        std::sort(sorted.begin(), sorted.end());
        if (sorted == std::array<int, 3>{1, 2, 3}) order = named;
        std::array<const Tokens*, 4> values{};
        for (std::size_t m = 0; m < 3; ++m) values[static_cast<std::size_t>(order[m])] = &b.values[m];
        const auto bytes = BytesOf(values, lookup);
        if (!bytes) continue;
        AddCodeSet(sets, RegisterSet{.Name = {}, .Bytes = *bytes, .Line = b.line}, p, b.context);
    }
}

// Defines of three values under a name of no register word of its own.
void AddSetsOfValueLists(const Parsed& p, const DefineLookup& lookup, std::vector<RegisterSet>& sets) {
    for (const Define& d : p.defines) {
        if (d.value.size() < 5 || RegisterWordFrom(d.name, 0)) continue;
        const auto list = ValueList(d);
        if (!list) continue;
        std::array<const Tokens*, 4> values{nullptr, &(*list)[0], &(*list)[1], &(*list)[2]};
        const auto bytes = BytesOf(values, lookup);
        if (!bytes) continue;
        RegisterSet set{.Name = std::string(d.name), .Bytes = *bytes, .Line = d.line};
        set.Addresses = SameBytes(set.Bytes, kRegisterAddresses);
        AddClaims(set, set.Name);
        ApplyContext(set, p, d.context, d.line);
        sets.push_back(std::move(set));
    }
}

}  // namespace

std::expected<std::vector<RegisterSet>, RegisterTextError> ReadC(std::string_view text, bool& anyDefine) {
    std::vector<Token> tokens;
    Tokenize(text, tokens);
    const Parsed p = Parse(tokens, text);
    DefinesByName byName;
    byName.reserve(p.defines.size());
    for (const Define& d : p.defines) byName[d.name].push_back(&d);
    std::vector<Pending> pending = GroupDefines(p.defines, anyDefine);
    std::vector<Pending> loose = JoinLoosely(pending);
    for (Pending& set : loose) {
        if (set.Count() == 3) {
            for (Pending& exact : pending) {
                for (int reg = 1; reg <= 3; ++reg) {
                    if (exact.defines[static_cast<std::size_t>(reg)] == set.defines[static_cast<std::size_t>(reg)])
                        exact.merged = true;
                }
            }
            pending.push_back(std::move(set));
        }
    }

    std::vector<RegisterSet> sets;
    std::optional<RegisterTextError> firstUnread;
    IncompleteSets incomplete;
    AddSetsOfDefines(pending, byName, text, p, sets, firstUnread, incomplete);
    for (const Triple& triple : p.triples) sets.push_back(SetOfTriple(triple, p));
    const DefineLookup lookup{&byName};
    AddSetsOfWrites(p, lookup, sets);
    AddSetsOfBursts(p, lookup, sets);
    AddSetsOfValueLists(p, lookup, sets);

    const auto byLine = [](const RegisterSet& a, const RegisterSet& b) { return a.Line < b.Line; };
    if (!std::is_sorted(sets.begin(), sets.end(), byLine)) std::stable_sort(sets.begin(), sets.end(), byLine);
    for (RegisterSet& set : sets) {
        const bool plain = std::all_of(set.Name.begin(), set.Name.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
        if (!plain) set.Name = ValidUtf8(set.Name);
    }
    const bool anyRead = std::any_of(sets.begin(), sets.end(), [](const RegisterSet& set) { return !set.Unread; });
    if (!anyRead && firstUnread) return std::unexpected(std::move(*firstUnread));
    if (sets.empty()) {
        if (auto error = incomplete.Error()) return std::unexpected(std::move(*error));
    }
    return sets;
}

}  // namespace calc::registertext_internal
