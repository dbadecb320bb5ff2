#include "registernames.h"

#include "registerlexer.h"
#include "timing.h"

#include <cmath>
#include <utility>

namespace calc::registertext_internal {

std::optional<RegisterWord> RegisterWordFrom(std::string_view name, std::size_t from) {
    for (std::size_t i = from; i + 4 <= name.size(); ++i) {
        if (name[i] != 'C' && name[i] != 'c') continue;
        const std::string_view word = name.substr(i, 4);
        if (!(StartsWithNoCase(word, "CNF") || StartsWithNoCase(word, "CFG")) || word[3] < '1' || word[3] > '3') {
            continue;
        }
        // Where the word starts: the name's start, a "_", a camel-case hump
        // (an upper-case C after a lower-case letter or a digit), or an R
        // standing at such a start.
        const auto starts = [&](std::size_t at) {
            if (at == 0 || name[at - 1] == '_') return true;
            return IsUpper(name[at]) && (IsLower(name[at - 1]) || IsDigit(name[at - 1]));
        };
        std::size_t start = i;
        bool begins = starts(i);
        if (!begins && i > 0 && ToUpper(name[i - 1]) == 'R' && starts(i - 1) &&
            (IsUpper(name[i - 1]) == IsUpper(name[i]))) {
            start = i - 1;
            begins = true;
        }
        if (!begins) continue;
        // Where it ends: the name's end, a "_", or the next hump.
        const std::size_t end = i + 4;
        const bool ends = end == name.size() || name[end] == '_' || IsUpper(name[end]);
        if (!ends) continue;
        return RegisterWord{word[3] - '0', name.substr(0, start), name.substr(end), end};
    }
    return std::nullopt;
}

std::vector<RegisterWord> RegisterWordsOfName(std::string_view name) {
    std::vector<RegisterWord> words;
    for (auto w = RegisterWordFrom(name, 0); w; w = RegisterWordFrom(name, w->end)) {
        words.push_back(*w);
    }
    return words;
}

std::string SetName(std::string_view prefix, std::string_view suffix) {
    while (!prefix.empty() && prefix.back() == '_') prefix.remove_suffix(1);
    while (!suffix.empty() && suffix.front() == '_') suffix.remove_prefix(1);
    std::string name(prefix);
    if (!prefix.empty() && !suffix.empty()) name += '_';
    name += suffix;
    return name;
}

int RegisterOfComment(std::string_view comment) {
    int found = 0;
    for (std::size_t i = 0; i + 4 <= comment.size(); ++i) {
        if (i > 0 && IsNameChar(comment[i - 1]) && comment[i - 1] != '_') continue;
        const std::string_view rest = comment.substr(i);
        if (!(StartsWithNoCase(rest, "CNF") || StartsWithNoCase(rest, "CFG"))) continue;
        if (rest[3] < '1' || rest[3] > '3') continue;
        if (rest.size() > 4 && IsLetter(rest[4])) continue;
        const int reg = rest[3] - '0';
        if (found != 0 && found != reg) return 0;
        found = reg;
    }
    return found;
}

std::string ValidUtf8(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const text::Utf8Char c = text::DecodeUtf8(text, i);
        if (!c.Valid) {
            out += text::kReplacementUtf8;
        } else if (c.Value < 0x20 || c.Value == 0x7F || (c.Value >= 0x80 && c.Value < 0xA0)) {
            out.push_back(' ');
        } else {
            out.append(text.substr(i, c.Length));
        }
        i += c.Length;
    }
    return out;
}

std::string CommentText(std::string_view comment) {
    if (comment.starts_with("//")) {
        comment.remove_prefix(2);
    } else if (comment.starts_with("#")) {
        while (comment.starts_with("#")) comment.remove_prefix(1);  // Python, shell, a Markdown heading
    } else {
        if (comment.starts_with("/*")) comment.remove_prefix(2);
        if (comment.ends_with("*/")) comment.remove_suffix(2);
    }
    // Doxygen's markers (//!, ///<, /**<, /*!) are no part of the words.
    while (!comment.empty() &&
           (comment.front() == '/' || comment.front() == '*' || comment.front() == '!' || comment.front() == '<')) {
        comment.remove_prefix(1);
    }
    const std::string shown = ValidUtf8(comment);
    std::string out;
    bool blank = false;
    for (char c : shown) {
        if (IsBlank(c) || c == '*' || c == '/') {
            blank = !out.empty();
            continue;
        }
        if (blank) out.push_back(' ');
        blank = false;
        out.push_back(c);
    }
    // Long comments are notes, not labels: a label keeps its first words.
    if (out.size() > 60) {
        std::size_t cut = out.rfind(' ', 60);
        out.resize(cut == std::string::npos || cut < 20 ? 60 : cut);
        // A cut inside a UTF-8 sequence drops the sequence.
        while (!out.empty() && !text::IsAscii(out.back())) {
            const bool lead = !text::IsContinuationByte(out.back());
            out.pop_back();
            if (lead) break;
        }
    }
    return out;
}

Claims ClaimsOfCode(std::string_view text) {
    Claims claims = ClaimsOf(text);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsDigit(text[i]) || (i > 0 && (IsNameChar(text[i - 1]) || text[i - 1] == '.'))) continue;
        if (text[i] == '0' && i + 1 < text.size() && IsLetter(text[i + 1])) {
            while (i < text.size() && IsNameChar(text[i])) ++i;  // 0x28, 0b101: no claim
            continue;
        }
        std::string digits;
        std::size_t j = i;
        while (j < text.size() && (IsDigit(text[j]) || text[j] == '_' || text[j] == '\'' || text[j] == '.')) {
            if (text[j] != '_' && text[j] != '\'') digits.push_back(text[j]);
            ++j;
        }
        if (j + 1 < text.size() && (text[j] == 'e' || text[j] == 'E') && IsDigit(text[j + 1])) {
            digits.push_back('e');
            ++j;
            while (j < text.size() && IsDigit(text[j])) digits.push_back(text[j++]);
        }
        // A unit after it is ClaimsOf's; suffixes (UL, L, f) are not units.
        std::size_t k = j;
        while (k < text.size() && IsLetter(text[k])) ++k;
        std::string suffix;
        for (std::size_t m = j; m < k; ++m) suffix.push_back(ToUpper(text[m]));
        i = j;
        if (!(suffix.empty() || suffix == "UL" || suffix == "L" || suffix == "U" || suffix == "F" || suffix == "ULL")) {
            continue;
        }
        const double value = ReadNumber(digits);
        if (!std::isfinite(value)) continue;
        if (value >= 2e6 && value <= 1e8 && !claims.OscillatorHz) claims.OscillatorHz = value;
        if (value >= 1e3 && value <= 1e6 && !claims.Rate) claims.Rate = value;
    }
    return claims;
}

namespace {

// A number that starts at text[i], as a name or label writes it: digits,
// "." and digits; none when none stands there.
std::optional<std::pair<std::string, std::size_t>> NumberAt(std::string_view text, std::size_t i) {
    if (i >= text.size() || !IsDigit(text[i]) || (i > 0 && (IsDigit(text[i - 1]) || text[i - 1] == '.'))) {
        return std::nullopt;
    }
    std::size_t j = i;
    while (j < text.size() && IsDigit(text[j])) ++j;
    if (j + 1 < text.size() && text[j] == '.' && IsDigit(text[j + 1])) {
        ++j;
        while (j < text.size() && IsDigit(text[j])) ++j;
    }
    return std::pair{std::string(text.substr(i, j - i)), j};
}

// The unit word at text[i] when it stands whole there (no letter after it),
// as its length; 0 otherwise.
std::size_t UnitAt(std::string_view text, std::size_t i, std::string_view unit) {
    if (!StartsWithNoCase(text.substr(i), unit)) return 0;
    const std::size_t end = i + unit.size();
    if (end < text.size() && IsLetter(text[end])) return 0;
    return unit.size();
}

}  // namespace

}  // namespace calc::registertext_internal

namespace calc {

using namespace registertext_internal;

Claims ClaimsOf(std::string_view name) {
    Claims claims;
    struct Unit {
        std::string_view word;
        bool oscillator;
        double scale;  // to Hz or bit/s
    };
    // Longest first: "MBPS" before "MB" before "M".
    static constexpr Unit kAfter[] = {
        {"MHZ", true, 1e6},    {"KHZ", true, 1e3},   {"MBITS", false, 1e6}, {"MBIT", false, 1e6},
        {"MBAUD", false, 1e6}, {"MBPS", false, 1e6}, {"MB", false, 1e6},    {"M", true, 1e6},
        {"KBITS", false, 1e3}, {"KBIT", false, 1e3}, {"KBAUD", false, 1e3}, {"KBPS", false, 1e3},
        {"KBS", false, 1e3},   {"KB", false, 1e3},   {"K", false, 1e3},     {"BPS", false, 1.0},
    };
    // The scales are the boxes' (RateScale, OscillatorScale), so "500K"
    // claims exactly the rate the rate box reads from "500".
    const auto claim = [&](bool oscillator, const std::string& number, double scale) {
        const double value = ReadNumber(number) * scale;
        // A name of a thousand digits claims nothing the chip can run at.
        if (!std::isfinite(value) || value < 1.0) return;
        if (oscillator && !claims.OscillatorHz) claims.OscillatorHz = value;
        if (!oscillator && !claims.Rate) claims.Rate = value;
    };
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (const auto number = NumberAt(name, i)) {
            std::size_t k = number->second;
            // "33K3": a rate in kbps with its decimals after the K.
            if (k + 1 < name.size() && ToUpper(name[k]) == 'K' && IsDigit(name[k + 1]) &&
                number->first.find('.') == std::string::npos) {
                std::size_t j = k + 1;
                while (j < name.size() && IsDigit(name[j])) ++j;
                std::size_t tail = 0;
                for (std::string_view word : {"BPS", "BITS", "BIT", "B"}) {
                    if ((tail = UnitAt(name, j, word)) != 0) break;
                }
                if (tail != 0 || j >= name.size() || !IsLetter(name[j])) {
                    claim(false, number->first + "." + std::string(name.substr(k + 1, j - k - 1)), 1e3);
                    i = j + tail - 1;
                    continue;
                }
            }
            if (k < name.size() && (name[k] == '_' || name[k] == ' ')) ++k;
            for (const Unit& unit : kAfter) {
                const std::size_t length = UnitAt(name, k, unit.word);
                if (length == 0) continue;
                // A bare "1M" is a rate of 1 Mbit/s; no oscillator is that slow.
                const bool oscillator = unit.oscillator && !(unit.word == "M" && ReadNumber(number->first) == 1.0);
                claim(oscillator, number->first, unit.scale);
                break;
            }
            i = number->second - 1;
            continue;
        }
        // The unit before the number: "MHZ_16", "KBPS_500".
        if (IsLetter(name[i]) && (i == 0 || !IsLetter(name[i - 1]))) {
            for (const Unit& unit : {Unit{"MHZ", true, 1e6}, Unit{"KBPS", false, 1e3}}) {
                if (!StartsWithNoCase(name.substr(i), unit.word)) continue;
                std::size_t k = i + unit.word.size();
                if (k < name.size() && (name[k] == '_' || name[k] == ' ')) ++k;
                if (const auto number = NumberAt(name, k)) {
                    if (number->second >= name.size() || !IsLetter(name[number->second])) {
                        claim(unit.oscillator, number->first, unit.scale);
                    }
                }
            }
        }
    }
    return claims;
}

}  // namespace calc
