#include "registerparser.h"

#include "registernames.h"

#include <algorithm>
#include <utility>

namespace calc::registertext_internal {

namespace chip = mcp2515;

namespace {

// A scope the parser is in: a condition, a case, a key, a function. Brace
// and bracket scopes end with their group (depth); Python's with its indent.
struct Scope {
    ClaimSource source;
    Claims claims;
    std::string name;
    std::size_t line;
    std::size_t depth;
    std::size_t indent = 0;
    bool byIndent = false;
};

// A bracket group being read ({...}, (...), [...]): its elements, split at
// top-level commas.
struct Group {
    std::size_t id;
    std::size_t openLine;
    std::string_view declared;  // the name of the variable it initialises, at the top
    char open = '{';
    bool call = false;  // "(" right after a name: a call's arguments
    std::string_view callee;
    std::size_t openIndex = 0;  // the "(" in the token list
    std::vector<Tokens> elements{Tokens{}};
    std::vector<bool> nested{false};             // the element holds a group of its own
    std::vector<std::size_t> starts{0};          // each element's first token index
    std::size_t elementOffset = 0;               // where the current element starts in the text
    std::size_t brace = std::string_view::npos;  // the stack index of the brace group around it
};

// A one-byte call's argument, for bursts sent one byte per call.
struct StreamByte {
    std::string_view callee;
    Tokens value;
    std::size_t line;
};

void MarkCode(Parsed& p, const Token& t) {
    if (p.lineHasCode.size() <= t.line) p.lineHasCode.resize(t.line + 1, false);
    p.lineHasCode[t.line] = true;
}

void NoteComment(Parsed& p, const Token& c) {
    p.comments.push_back(&c);
    // A claim has a number; what it claims is read when a set needs it.
    if (std::none_of(c.text.begin(), c.text.end(), IsDigit)) return;
    p.numberComments.push_back(&c);
}

}  // namespace

const std::vector<ClaimingComment>& ClaimingComments(const Parsed& p, std::size_t upToLine) {
    while (p.claimsRead < p.numberComments.size() && p.numberComments[p.claimsRead]->line <= upToLine) {
        const Token* c = p.numberComments[p.claimsRead++];
        if (RegisterOfComment(c->text) != 0) continue;
        const Claims claims = ClaimsOf(CommentText(c->text));
        if (!claims.OscillatorHz && !claims.Rate) continue;
        std::vector<ClaimingComment>& list = p.claimingComments;
        const std::size_t index = list.size();
        ClaimingComment entry{c->line, claims};
        entry.oscillatorAt = claims.OscillatorHz ? index
                             : index > 0         ? list.back().oscillatorAt
                                                 : std::string_view::npos;
        entry.rateAt = claims.Rate ? index : index > 0 ? list.back().rateAt : std::string_view::npos;
        list.push_back(entry);
    }
    return p.claimingComments;
}

namespace {

// The name a key or label is shown by: its text without the punctuation
// around it ("16000000", "(8_000_000, 500_000)", "CAN_500KBPS").
std::string ShownKey(std::string_view text) {
    const auto trim = [&] {
        while (!text.empty() && (IsBlank(text.front()) || text.front() == '[' || text.front() == '"')) {
            text.remove_prefix(1);
        }
        while (!text.empty() &&
               (IsBlank(text.back()) || text.back() == ':' || text.back() == '=' || text.back() == '>' ||
                text.back() == ']' || text.back() == '"' || text.back() == ',')) {
            text.remove_suffix(1);
        }
    };
    trim();
    if (text.starts_with("case ")) text.remove_prefix(5);
    trim();
    std::string out;
    for (char c : text) {
        if (IsBlank(c)) {
            if (!out.empty() && out.back() != ' ') out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return ValidUtf8(out.substr(0, 60));
}

bool IsKeyword(std::string_view name) {
    static constexpr std::string_view kKeywords[] = {
        "if",    "else",  "elif", "for",  "while", "switch", "case",   "return", "sizeof", "do",
        "catch", "match", "in",   "and",  "or",    "not",    "yield",  "await",  "new",    "typeof",
        "when",  "with",  "def",  "func", "fn",    "class",  "struct", "enum",   "lambda", "throw"};
    return std::find(std::begin(kKeywords), std::end(kKeywords), name) != std::end(kKeywords);
}

class Parser {
public:
    explicit Parser(const std::vector<Token>& tokens, std::string_view text) : tokens_(tokens), text_(text) {}

    Parsed Run();

private:
    // One code token of Run's walk, by what it does: a case label, a group
    // opened, a token at the top level, a token inside the innermost group.
    void CaseLabel(std::size_t k);
    void OpenGroup(std::size_t k);
    void AtTopLevel(const Token& t);
    void InGroup(std::size_t k);
    std::size_t Snapshot(std::size_t line);
    void PopScopes();
    std::size_t ReadDirective(std::size_t k);
    void Condition(std::string_view word, std::size_t begin, std::size_t end, std::size_t line);
    void Assignment(std::size_t k);
    void CloseGroup(const Token& t);
    std::optional<Triple> TripleOf(Group& closed, std::size_t closeLine, std::size_t parent, std::size_t closeIndex);
    std::size_t LineBegin(std::size_t line) const { return line < lineStarts_.size() ? lineStarts_[line] : 0; }
    void Add(const Token* t);
    Tokens ElementTokens(const Group& g, std::size_t e, std::size_t end) const;
    int RegisterOfElement(const Tokens& element, const Group& g) const;
    void CallWrites(const Group& g, std::size_t closeIndex);
    void GroupBurst(const Group& g, std::size_t closeIndex);
    void StreamOf(const Group& g, std::size_t closeIndex);
    void OpenBrace(std::size_t k);
    void LineHeader(std::size_t lineFirst, std::size_t lineLast);
    void LooseValue(std::size_t lineFirst, std::size_t lineLast);

    const std::vector<Token>& tokens_;
    std::string_view text_;
    Parsed p_;
    std::vector<Group> stack_;
    std::vector<Scope> scopes_;
    std::vector<Scope> conditions_;  // #if ... #endif
    std::vector<StreamByte> stream_;
    std::vector<std::size_t> lineStarts_;  // by line, the offset where it begins
    std::size_t nextId_ = 0;
    std::string_view lastName_;
    std::string_view declared_;
    std::size_t listEnd_ = 0;             // the last name of the last "A, B, C = ..." read
    const Token* lineComment_ = nullptr;  // the last comment read
    std::size_t headerBegin_ = 0;         // the first token of the statement being read
    bool headerEmpty_ = true;
};

std::size_t Parser::Snapshot(std::size_t line) {
    Context c;
    const auto consider = [&](const Scope& s) {
        if (s.line > line) return;
        if (s.claims.OscillatorHz && s.line >= c.oscillator.line)
            c.oscillator = {s.claims.OscillatorHz, s.source, s.line};
        if (s.claims.Rate && s.line >= c.rate.line) c.rate = {s.claims.Rate, s.source, s.line};
    };
    for (const Scope& s : conditions_) consider(s);
    for (const Scope& s : scopes_) {
        consider(s);
        if (s.source == ClaimSource::Key && !s.name.empty()) {
            if (!c.key.empty()) c.key += " / ";
            c.key += s.name;
        }
        if ((s.source == ClaimSource::CaseLabel || s.source == ClaimSource::Function) && !s.name.empty()) {
            c.label = s.name;
        }
    }
    const Context& last = p_.contexts.back();
    if (last.oscillator.value == c.oscillator.value && last.oscillator.line == c.oscillator.line &&
        last.rate.value == c.rate.value && last.rate.line == c.rate.line && last.key == c.key &&
        last.label == c.label && p_.contexts.size() > 1) {
        return p_.contexts.size() - 1;
    }
    p_.contexts.push_back(std::move(c));
    return p_.contexts.size() - 1;
}

// Ends the scopes of groups that have closed.
void Parser::PopScopes() {
    while (!scopes_.empty() && !scopes_.back().byIndent && scopes_.back().depth > stack_.size()) scopes_.pop_back();
}

void Parser::Condition(std::string_view word, std::size_t begin, std::size_t end, std::size_t line) {
    const std::string_view text = begin < end ? text_.substr(begin, end - begin) : std::string_view();
    // F_CPU is the microcontroller's clock, not the CAN controller's.
    const bool own = text.find("F_CPU") == std::string_view::npos;
    Scope s{.source = ClaimSource::Condition,
            .claims = own ? ClaimsOfCode(text) : Claims{},
            .name = {},
            .line = line,
            .depth = 0};
    if (word == "if" || word == "ifdef" || word == "ifndef") {
        conditions_.push_back(std::move(s));
    } else if (word == "elif" || word == "else" || word == "elifdef" || word == "elifndef") {
        if (word == "else") s.claims = {};
        if (conditions_.empty())
            conditions_.push_back(std::move(s));
        else
            conditions_.back() = std::move(s);
    } else if (word == "endif" && !conditions_.empty()) {
        conditions_.pop_back();
    }
}

// A directive, from its "#" at tokens[k] to the end of its (joined) line: a
// define of a value is kept, a condition opens or ends a scope. Gives the
// index of its last token.
std::size_t Parser::ReadDirective(std::size_t k) {
    const std::vector<Token>& tokens = tokens_;
    std::size_t j = k + 1;
    const auto next = [&] {
        while (j < tokens.size() && tokens[j].kind == TokenKind::Comment) {
            NoteComment(p_, tokens[j]);
            ++j;
        }
        return j < tokens.size() && tokens[j].kind != TokenKind::LineEnd ? &tokens[j] : nullptr;
    };
    const Token* word = next();
    if (word && word->kind == TokenKind::Name && word->text == "define") {
        ++j;
        const Token* name = next();
        if (name && name->kind == TokenKind::Name) {
            ++j;
            const Token* after = next();
            // A function-like macro is not a value.
            const bool function = after && IsPunct(after, '(') && after->offset == name->offset + name->text.size();
            Define d{name->text, {}, name->line, name->offset, Snapshot(name->line)};
            while (const Token* v = next()) {
                MarkCode(p_, *v);
                d.value.push_back(v);
                ++j;
            }
            if (!function) p_.defines.push_back(std::move(d));
        }
    } else if (word && word->kind == TokenKind::Name) {
        ++j;
        const std::size_t begin = next() ? tokens[j].offset : word->offset + word->text.size();
        std::size_t end = begin;
        while (const Token* v = next()) {
            MarkCode(p_, *v);
            end = v->offset + v->text.size();
            ++j;
        }
        Condition(word->text, begin, end, word->line);
        return j - 1;
    }
    while (next()) {
        MarkCode(p_, tokens[j]);
        ++j;
    }
    return j - 1;  // the line end, if any, comes next
}

// A constant or an assignment of a register's value at tokens[k], a name
// holding a register word: "cnf1 = 0x03;", "CNF1: u8 = 3;", "const byte CNF1
// = 3;", or the names of "CNF1, CNF2, CNF3 = 0x00, 0x90, 0x02". Its value
// runs to a ";", a "," or a line end outside brackets.
void Parser::Assignment(std::size_t k) {
    const auto code = [&](std::size_t i) -> const Token* {
        while (i < tokens_.size() && tokens_[i].kind == TokenKind::Comment) ++i;
        return i < tokens_.size() ? &tokens_[i] : nullptr;
    };
    // A designator ({ .cnf1 = 3 }) belongs to its initialiser, a comparison to code.
    if (k >= 2 && IsPunct(&tokens_[k - 1], '.') && (IsPunct(&tokens_[k - 2], '{') || IsPunct(&tokens_[k - 2], ','))) {
        return;
    }
    // After "=" or a comparison it is read, not assigned; after a comma it is
    // one of a list of names the first one's assignment reads.
    if (k >= 1 && (IsPunct(&tokens_[k - 1], '=') || IsPunct(&tokens_[k - 1], '!') || IsPunct(&tokens_[k - 1], '<') ||
                   IsPunct(&tokens_[k - 1], '>') || (IsPunct(&tokens_[k - 1], ',') && k - 1 <= listEnd_))) {
        return;
    }
    std::vector<std::size_t> names{k};
    std::size_t i = k + 1;
    // CNF1, CNF2, CNF3 = ...
    while (i + 1 < tokens_.size() && IsPunct(&tokens_[i], ',') && tokens_[i + 1].kind == TokenKind::Name &&
           RegisterWordFrom(tokens_[i + 1].text, 0)) {
        names.push_back(i + 1);
        i += 2;
    }
    // A type after the name: "CNF1: u8 = 3", "CNF1 byte = 3" (Go).
    if (i + 1 < tokens_.size() && IsPunct(&tokens_[i], ':') && tokens_[i + 1].kind == TokenKind::Name) i += 2;
    if (names.size() == 1 && i < tokens_.size() && tokens_[i].kind == TokenKind::Name && IsTypeName(tokens_[i].text))
        ++i;
    if (i >= tokens_.size() || !IsPunct(&tokens_[i], '=')) return;
    if (const Token* after = code(i + 1); !after || IsPunct(after, '=')) return;
    ++i;
    std::vector<Tokens> values{Tokens{}};
    int depth = 0;
    for (; i < tokens_.size(); ++i) {
        const Token& v = tokens_[i];
        if (v.kind == TokenKind::Comment) continue;
        if (v.kind == TokenKind::LineEnd) {
            if (depth == 0) break;
            continue;
        }
        if (IsPunct(&v, '(') || IsPunct(&v, '[') || IsPunct(&v, '{')) ++depth;
        if (IsPunct(&v, ')') || IsPunct(&v, ']') || IsPunct(&v, '}')) {
            if (depth == 0) break;
            --depth;
        }
        if (depth == 0 && IsPunct(&v, ';')) break;
        if (depth == 0 && IsPunct(&v, ',')) {
            if (names.size() == 1) break;
            values.emplace_back();
            continue;
        }
        values.back().push_back(&v);
    }
    if (values.size() != names.size()) return;
    if (names.size() > 1) listEnd_ = names.back();
    for (std::size_t n = 0; n < names.size(); ++n) {
        const Token& name = tokens_[names[n]];
        p_.defines.push_back(Define{name.text, std::move(values[n]), name.line, name.offset, Snapshot(name.line)});
    }
}

Tokens Parser::ElementTokens(const Group& g, std::size_t e, std::size_t end) const {
    const std::size_t from = g.starts[e];
    const std::size_t to = e + 1 < g.starts.size() ? g.starts[e + 1] - 1 : end;
    Tokens out;
    // A value is short; a longer element is none (and reading it stays linear).
    if (to > from + 256) return out;
    for (std::size_t i = from; i < to && i < tokens_.size(); ++i) {
        if (tokens_[i].kind == TokenKind::Comment || tokens_[i].kind == TokenKind::LineEnd) continue;
        out.push_back(&tokens_[i]);
    }
    return out;
}

// The register an argument or element names: a name with its word (CNF1,
// MCP_CNF2, self._CNF3, Reg::CNF1), or, as an address, 0x2A, 0x29 or 0x28
// where the call or list writes registers; 0 for none.
int Parser::RegisterOfElement(const Tokens& element, const Group& g) const {
    if (element.empty()) return 0;
    const Token* last = element.back();
    if (last->kind == TokenKind::Name) {
        for (std::size_t i = 0; i + 1 < element.size(); ++i) {
            const Token* q = element[i];
            if (!(q->kind == TokenKind::Name || IsPunct(q, '.') || IsPunct(q, ':'))) return 0;
        }
        const auto word = RegisterWordFrom(last->text, 0);
        return word ? word->reg : 0;
    }
    if (element.size() == 1 && last->kind == TokenKind::Number) {
        std::string lower;
        for (char c : g.callee) lower.push_back(text::ToLower(c));
        if (lower.find("write") == std::string::npos && lower.find("reg") == std::string::npos &&
            lower.find("set") == std::string::npos) {
            return 0;
        }
        const Value v = ReadLiteral(last->text);
        if (v.problem != ValueProblem::None) return 0;
        if (v.value == chip::Cnf1Address) return 1;
        if (v.value == chip::Cnf2Address) return 2;
        if (v.value == chip::Cnf3Address) return 3;
    }
    return 0;
}

// The chip's WRITE instruction (0x02), by value or by a name holding WRITE.
bool IsWriteInstruction(const Tokens& element) {
    if (element.size() != 1) return false;
    const Token* t = element.front();
    if (t->kind == TokenKind::Number) {
        const Value v = ReadLiteral(t->text);
        return v.problem == ValueProblem::None && v.value == 0x02;
    }
    if (t->kind != TokenKind::Name) return false;
    std::string upper;
    for (char c : t->text) upper.push_back(ToUpper(c));
    return upper.find("WRITE") != std::string::npos && !RegisterWordFrom(t->text, 0);
}

// Whether a value uses another set's names (write(CNF1, CNF1_500K)): the set
// is that define's, not the write's.
bool NamesRegister(const Tokens& value) {
    return std::any_of(value.begin(), value.end(), [](const Token* t) {
        return t->kind == TokenKind::Name && RegisterWordFrom(t->text, 0).has_value();
    });
}

void Parser::CallWrites(const Group& g, std::size_t closeIndex) {
    const std::size_t n = g.elements.size();
    for (std::size_t e = 0; e + 1 < n; ++e) {
        const Tokens element = ElementTokens(g, e, closeIndex);
        const int reg = RegisterOfElement(element, g);
        if (reg == 0) continue;
        if (reg == 3 && e + 4 == n && (e == 0 || IsWriteInstruction(ElementTokens(g, e - 1, closeIndex)))) {
            return;  // a burst, GroupBurst's
        }
        if (e + 2 != n) continue;  // the value is the last argument
        Tokens value = ElementTokens(g, e + 1, closeIndex);
        if (value.empty() || NamesRegister(value)) return;
        p_.writes.push_back(Write{reg, std::move(value), element.front()->line, Snapshot(element.front()->line)});
        return;
    }
}

// {WRITE, CNF3, 0x05, 0xB8, 0x03}, spi_write(MCP_WRITE, 0x28, a, b, c): the
// bytes after CNF3 fill CNF3, CNF2 and CNF1.
void Parser::GroupBurst(const Group& g, std::size_t closeIndex) {
    const std::size_t n = g.elements.size();
    if (n < 4) return;
    for (std::size_t e = 0; e + 3 < n; ++e) {
        const Tokens element = ElementTokens(g, e, closeIndex);
        if (RegisterOfElement(element, g) != 3 &&
            !(e > 0 && element.size() == 1 && element[0]->kind == TokenKind::Number &&
              ReadLiteral(element[0]->text).value == chip::Cnf3Address &&
              IsWriteInstruction(ElementTokens(g, e - 1, closeIndex)))) {
            continue;
        }
        if (e + 4 != n || (e > 0 && !IsWriteInstruction(ElementTokens(g, e - 1, closeIndex)))) continue;
        Burst b{};
        for (std::size_t m = 0; m < 3; ++m) {
            b.values[m] = ElementTokens(g, e + 1 + m, closeIndex);
            if (b.values[m].empty() || NamesRegister(b.values[m])) return;
            b.lines[m] = b.values[m].front()->line;
        }
        b.line = element.front()->line;
        b.context = Snapshot(b.line);
        p_.bursts.push_back(std::move(b));
        return;
    }
}

// One byte per call: spi(WRITE); spi(0x28); spi(0x05); spi(0xB8); spi(0x03).
void Parser::StreamOf(const Group& g, std::size_t closeIndex) {
    if (g.elements.size() != 1 || !g.call) return;
    Tokens value = ElementTokens(g, 0, closeIndex);
    if (value.empty()) return;
    if (!stream_.empty() && stream_.back().callee != g.callee) stream_.clear();
    stream_.push_back(StreamByte{g.callee, std::move(value), tokens_[g.openIndex].line});
    if (stream_.size() > 5) stream_.erase(stream_.begin());
    if (stream_.size() < 5 || !IsWriteInstruction(stream_[0].value)) return;
    const Tokens& address = stream_[1].value;
    const bool cnf3 =
        address.size() == 1 &&
        ((address[0]->kind == TokenKind::Number && ReadLiteral(address[0]->text).value == chip::Cnf3Address &&
          ReadLiteral(address[0]->text).problem == ValueProblem::None) ||
         (address[0]->kind == TokenKind::Name && RegisterWordFrom(address[0]->text, 0) &&
          RegisterWordFrom(address[0]->text, 0)->reg == 3));
    if (!cnf3) return;
    Burst b{};
    for (std::size_t m = 0; m < 3; ++m) {
        b.values[m] = stream_[2 + m].value;
        if (NamesRegister(b.values[m])) return;
        b.lines[m] = stream_[2 + m].line;
    }
    b.line = stream_[0].line;
    b.context = Snapshot(b.line);
    p_.bursts.push_back(std::move(b));
    stream_.clear();
}

// A "{" at tokens[k] opens a block: the statement before it may be a
// condition or a function, whose claims and name hold inside.
void Parser::OpenBrace(std::size_t k) {
    if (headerEmpty_) return;
    std::size_t first = headerBegin_;
    while (first < k && tokens_[first].kind != TokenKind::Name && tokens_[first].kind != TokenKind::Number) ++first;
    if (first >= k) return;
    const std::string_view head = tokens_[first].text;
    const std::string_view text = text_.substr(tokens_[first].offset, tokens_[k].offset - tokens_[first].offset);
    if (head == "if" || (head == "else" && text.find("if") != std::string_view::npos)) {
        scopes_.push_back(Scope{.source = ClaimSource::Condition,
                                .claims = ClaimsOfCode(text),
                                .name = {},
                                .line = tokens_[first].line,
                                .depth = stack_.size()});
        return;
    }
    if (text.find('=') != std::string_view::npos || IsKeyword(head)) return;
    for (std::size_t i = first; i + 1 < k; ++i) {
        if (tokens_[i].kind == TokenKind::Name && IsPunct(&tokens_[i + 1], '(') && !IsKeyword(tokens_[i].text) &&
            !IsTypeName(tokens_[i].text)) {
            scopes_.push_back(Scope{.source = ClaimSource::Function,
                                    .claims = ClaimsOf(tokens_[i].text),
                                    .name = std::string(tokens_[i].text),
                                    .line = tokens_[i].line,
                                    .depth = stack_.size()});
            return;
        }
    }
}

// A line of Python (or any code outside brackets) that ends in ":" opens a
// block held by its indent: "if osc == 8_000_000:", "def set_500k(self):",
// "case 500000:".
void Parser::LineHeader(std::size_t lineFirst, std::size_t lineLast) {
    const Token& head = tokens_[lineFirst];
    if (head.kind != TokenKind::Name || !IsPunct(&tokens_[lineLast], ':')) return;
    const std::size_t indent = head.offset - std::min(head.offset, LineBegin(head.line));
    const std::string_view text = text_.substr(head.offset, tokens_[lineLast].offset - head.offset);
    Scope s{.source = ClaimSource::Condition,
            .claims = {},
            .name = {},
            .line = head.line,
            .depth = 0,
            .indent = indent,
            .byIndent = true};
    if (head.text == "if" || head.text == "elif") {
        s.claims = ClaimsOfCode(text);
    } else if (head.text == "def" || head.text == "fn" || head.text == "func") {
        s.source = ClaimSource::Function;
        if (lineFirst + 1 <= lineLast && tokens_[lineFirst + 1].kind == TokenKind::Name) {
            s.name = std::string(tokens_[lineFirst + 1].text);
            s.claims = ClaimsOf(s.name);
        }
    } else if (head.text == "case") {
        s.source = ClaimSource::CaseLabel;
        s.name = ShownKey(text);
        s.claims = ClaimsOfCode(text);
    } else if (head.text != "else") {
        return;
    }
    scopes_.push_back(std::move(s));
}

// An array's lines copied without its braces, each a value and a comment
// naming its register ("0x04, // CNF3"): read as writes of those registers.
void Parser::LooseValue(std::size_t lineFirst, std::size_t lineLast) {
    if (!lineComment_ || lineComment_->line != tokens_[lineLast].line) return;
    const int reg = RegisterOfComment(lineComment_->text);
    if (reg == 0) return;
    std::size_t last = lineLast;
    if (IsPunct(&tokens_[last], ',') && last > lineFirst) --last;
    Tokens value;
    for (std::size_t i = lineFirst; i <= last; ++i) {
        if (tokens_[i].kind == TokenKind::Comment) continue;
        if (IsPunct(&tokens_[i], ',') || IsPunct(&tokens_[i], '=') || IsPunct(&tokens_[i], ';')) return;
        value.push_back(&tokens_[i]);
    }
    if (value.empty() || value.size() > 32 || NamesRegister(value)) return;
    p_.writes.push_back(Write{reg, std::move(value), tokens_[lineFirst].line, Snapshot(tokens_[lineFirst].line)});
}

// A closed group of three elements, each one value, as a triple; none when
// an element is empty, holds a group or code, or is no value.
std::optional<Triple> Parser::TripleOf(Group& closed, std::size_t closeLine, std::size_t parent,
                                       std::size_t closeIndex) {
    const DefineLookup nop{};
    Triple triple{.firsts = {},
                  .values = {},
                  .designated = {},
                  .openLine = closed.openLine,
                  .closeLine = closeLine,
                  .parent = parent,
                  .declared = closed.declared};
    bool bytes = true;
    if (closed.open != '{') {
        for (std::size_t e = 0; e < 3; ++e) closed.elements[e] = ElementTokens(closed, e, closeIndex);
    }
    for (std::size_t e = 0; e < 3 && bytes; ++e) {
        Tokens& element = closed.elements[e];
        // A designated initialiser, { .cnf1 = 0x00, ... }: its field may name the register.
        triple.designated[e] = 0;
        // Other fields ({ .brp = 1, ... }) are no register values.
        if (element.size() > 3 && IsPunct(element[0], '.') && element[1]->kind == TokenKind::Name &&
            IsPunct(element[2], '=') && RegisterOfComment(element[1]->text) != 0) {
            triple.designated[e] = RegisterOfComment(element[1]->text);
            element.erase(element.begin(), element.begin() + 3);
        }
        const Value v = Evaluate(element, nop);
        bytes = !closed.nested[e] && !closed.elements[e].empty() && v.problem == ValueProblem::None;
        triple.values[e] = v.value;
        if (bytes) triple.firsts[e] = closed.elements[e].front();
    }
    if (!bytes) return std::nullopt;
    triple.context = Snapshot(closed.openLine);
    return triple;
}

// The closing bracket t ends the innermost group: it is kept with its
// elements, as a triple, a write or a burst where it is one, and the
// enclosing group's element holds a group.
void Parser::CloseGroup(const Token& t) {
    Group closed = std::move(stack_.back());
    stack_.pop_back();
    const std::size_t closeIndex = static_cast<std::size_t>(&t - tokens_.data());
    if (closed.elements.size() > 1 && closed.elements.back().empty() && !closed.nested.back()) {
        closed.elements.pop_back();  // a trailing comma
        closed.nested.pop_back();
        closed.starts.pop_back();
    }
    if (closed.call) {
        CallWrites(closed, closeIndex);
        StreamOf(closed, closeIndex);
    }
    GroupBurst(closed, closeIndex);
    bool tripled = false;
    if (closed.elements.size() == 3 && !closed.call) {
        const std::size_t parent = stack_.empty() ? std::string_view::npos : stack_.back().id;
        if (auto triple = TripleOf(closed, t.line, parent, closeIndex)) {
            p_.triples.push_back(*triple);
            tripled = true;
        }
    }
    if (closed.open == '{') {
        p_.groups[closed.id] = std::move(closed.elements);
        p_.groupsNested[closed.id] = std::move(closed.nested);
        p_.groupsDeclared[closed.id] = closed.declared;
    }
    PopScopes();
    if (!stack_.empty()) {
        // A brace group or a triple is a group of its own in its parent's
        // element; parentheses around a value or a call are part of it.
        if (closed.open == '{' || tripled) stack_.back().nested.back() = true;
        if (closed.open == '{' || tripled) {
            const std::size_t brace = stack_.back().open == '{' ? stack_.size() - 1 : stack_.back().brace;
            if (brace != std::string_view::npos) stack_[brace].nested.back() = true;
        }
        if (closed.open != '{') Add(&t);
    } else {
        declared_ = {};
    }
}

// A token inside groups: in the innermost group's element, and, where that
// is in parentheses or brackets, in the element of the brace group around
// them, which reads casts and parentheses as part of its value.
void Parser::Add(const Token* t) {
    if (stack_.empty()) return;
    stack_.back().elements.back().push_back(t);
    if (stack_.back().open == '{' || stack_.back().brace == std::string_view::npos) return;
    stack_[stack_.back().brace].elements.back().push_back(t);
}

bool Closes(char open, const Token& t) {
    return (open == '{' && IsPunct(&t, '}')) || (open == '(' && IsPunct(&t, ')')) || (open == '[' && IsPunct(&t, ']'));
}

void Parser::CaseLabel(std::size_t k) {
    // case CAN_500KBPS: the label holds until the next one of its switch.
    const Token& t = tokens_[k];
    std::size_t end = k + 1;
    while (end < tokens_.size() && tokens_[end].kind != TokenKind::LineEnd &&
           !(IsPunct(&tokens_[end], ':') && !(end + 1 < tokens_.size() && IsPunct(&tokens_[end + 1], ':'))) &&
           end - k < 32) {
        if (IsPunct(&tokens_[end], ':')) ++end;
        ++end;
    }
    const std::size_t from = k + 1 < tokens_.size() ? tokens_[k + 1].offset : t.offset;
    const std::size_t to = end < tokens_.size() ? tokens_[end].offset : text_.size();
    const std::string_view label = from < to ? text_.substr(from, to - from) : std::string_view();
    while (!scopes_.empty() && scopes_.back().source == ClaimSource::CaseLabel && !scopes_.back().byIndent &&
           scopes_.back().depth == stack_.size()) {
        scopes_.pop_back();
    }
    scopes_.push_back(Scope{.source = ClaimSource::CaseLabel,
                            .claims = ClaimsOfCode(label),
                            .name = ShownKey(label),
                            .line = t.line,
                            .depth = stack_.size()});
}

void Parser::OpenGroup(std::size_t k) {
    const Token& t = tokens_[k];
    const char open = t.text[0];
    if (open == '{') OpenBrace(k);
    if (open != '{') Add(&t);
    Group g{.id = nextId_++,
            .openLine = t.line,
            .declared = stack_.empty() && open == '{' ? declared_ : std::string_view()};
    g.open = open;
    g.openIndex = k;
    if (!stack_.empty()) g.brace = stack_.back().open == '{' ? stack_.size() - 1 : stack_.back().brace;
    g.starts = {k + 1};
    const Token* before = k > 0 ? &tokens_[k - 1] : nullptr;
    if (open != '{' && before &&
        ((before->kind == TokenKind::Name && !IsKeyword(before->text)) || IsPunct(before, ')') ||
         IsPunct(before, ']'))) {
        g.call = open == '(';
        g.callee = before->kind == TokenKind::Name ? before->text : std::string_view();
        if (open == '[') g.call = true;  // an index, not a list
    }
    // A table's key: the text before the group on its line, ending
    // in ":", "=>" or "=" (Python and JSON dicts, Rust's match arms,
    // C's designated indexes).
    std::size_t keyBegin = stack_.empty() ? t.offset : stack_.back().elementOffset;
    keyBegin = std::max(keyBegin, std::min(t.offset, LineBegin(t.line)));
    keyBegin = std::max(keyBegin, t.offset > 120 ? t.offset - 120 : std::size_t{0});  // a key is short
    const std::string_view key = text_.substr(keyBegin, t.offset - keyBegin);
    std::string_view trimmed = key;
    while (!trimmed.empty() && IsBlank(trimmed.back())) trimmed.remove_suffix(1);
    stack_.push_back(std::move(g));
    if (!stack_.empty() && stack_.size() > 1 &&
        (trimmed.ends_with(":") || trimmed.ends_with("=>") || (trimmed.ends_with("=") && trimmed.starts_with("[")))) {
        if (!trimmed.ends_with("::")) {
            scopes_.push_back(Scope{.source = ClaimSource::Key,
                                    .claims = ClaimsOfCode(trimmed),
                                    .name = ShownKey(trimmed),
                                    .line = t.line,
                                    .depth = stack_.size()});
        }
    }
    stack_.back().elementOffset = t.offset + 1;
    if (open == '{') headerEmpty_ = true;
}

void Parser::AtTopLevel(const Token& t) {
    if (t.kind == TokenKind::Name) lastName_ = t.text;
    if ((IsPunct(&t, '=') || IsPunct(&t, '[')) && declared_.empty()) declared_ = lastName_;
    if (IsPunct(&t, ';') || IsPunct(&t, '}') || IsPunct(&t, ')') || IsPunct(&t, ']')) declared_ = {};
}

void Parser::InGroup(std::size_t k) {
    const Token& t = tokens_[k];
    Group& g = stack_.back();
    if (IsPunct(&t, ',')) {
        // The comma splits the innermost group only; a brace group around
        // parentheses holds it as part of its element.
        if (g.open != '{') {
            Add(&t);
            g.elements.back().pop_back();
        }
        g.elements.emplace_back();
        g.nested.push_back(false);
        g.starts.push_back(k + 1);
        g.elementOffset = t.offset + 1;
        return;
    }
    if (IsPunct(&t, ';')) {
        // Code, not an initialiser: nothing in it is a triple.
        g.nested.back() = true;
        g.elementOffset = t.offset + 1;
        return;
    }
    if (IsPunct(&t, '}') || IsPunct(&t, ')') || IsPunct(&t, ']')) {
        // A closer ends its own group and any left open inside it; one
        // that closes nothing open is passed over.
        const auto match =
            std::find_if(stack_.rbegin(), stack_.rend(), [&](const Group& open) { return Closes(open.open, t); });
        if (match == stack_.rend()) {
            g.nested.back() = true;
            return;
        }
        const std::size_t depth = static_cast<std::size_t>(stack_.rend() - match);
        while (stack_.size() >= depth) CloseGroup(t);
        return;
    }
    Add(&t);
}

Parsed Parser::Run() {
    lineStarts_ = {0, 0};
    for (std::size_t i = 0; i < text_.size(); ++i) {
        if (text_[i] == '\n') lineStarts_.push_back(i + 1);
    }
    bool lineStart = true;
    std::size_t lineFirst = 0;  // the first code token of the line, for its header
    std::size_t lineLast = 0;
    bool lineHasToken = false;
    for (std::size_t k = 0; k < tokens_.size(); ++k) {
        const Token& t = tokens_[k];
        if (t.kind == TokenKind::Comment) {
            NoteComment(p_, t);
            lineComment_ = &t;
            continue;
        }
        if (t.kind == TokenKind::LineEnd) {
            if (lineHasToken && stack_.empty()) {
                LineHeader(lineFirst, lineLast);
                LooseValue(lineFirst, lineLast);
            }
            lineStart = true;
            lineHasToken = false;
            continue;
        }
        MarkCode(p_, t);
        if (lineStart && IsPunct(&t, '#')) {
            k = ReadDirective(k);
            continue;
        }
        if (lineStart && stack_.empty()) {
            // Python's blocks end where a line is indented no deeper.
            const std::size_t indent = t.offset - std::min(t.offset, LineBegin(t.line));
            while (!scopes_.empty() && scopes_.back().byIndent && scopes_.back().indent >= indent) scopes_.pop_back();
        }
        if (!lineHasToken) lineFirst = k;
        lineHasToken = true;
        lineLast = k;
        lineStart = false;
        if (headerEmpty_) {
            headerBegin_ = k;
            headerEmpty_ = false;
        }
        if (t.kind == TokenKind::Name && t.text == "case") CaseLabel(k);
        if (t.kind == TokenKind::Name && RegisterWordFrom(t.text, 0)) Assignment(k);
        if (IsPunct(&t, '{') || IsPunct(&t, '(') || IsPunct(&t, '[')) {
            OpenGroup(k);
            continue;
        }
        if (IsPunct(&t, ';') || IsPunct(&t, '}')) headerEmpty_ = true;
        if (stack_.empty()) {
            AtTopLevel(t);
        } else {
            InGroup(k);
        }
    }
    return std::move(p_);
}

}  // namespace

Parsed Parse(const std::vector<Token>& tokens, std::string_view text) { return Parser(tokens, text).Run(); }

}  // namespace calc::registertext_internal
