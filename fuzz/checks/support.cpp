#include "support.h"

#include <algorithm>
#include <cstdint>

#include <nlohmann/json.hpp>

namespace fuzzcheck {
namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

ChoicesAndTexts SplitInput(Bytes data, std::size_t count) {
    ChoicesAndTexts input{data.empty() ? std::uint8_t{0} : data[0],
                          SplitAtNul(data.empty() ? data : data.subspan(1), count)};
    input.texts.resize(count);
    return input;
}

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int length = 0;
        std::uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            code = c & 0x07;
        } else {
            return false;
        }
        if (text.size() - i < static_cast<std::size_t>(length)) return false;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) || (code >= 0xD800 && code <= 0xDFFF) ||
            code > 0x10FFFF) {
            return false;
        }
        i += static_cast<std::size_t>(length);
    }
    return true;
}

bool ShowsNonFinite(std::string_view text) {
    for (std::size_t i = 0; i + 3 <= text.size(); ++i) {
        for (std::string_view w : {std::string_view("nan"), std::string_view("inf")}) {
            bool same = true;
            for (std::size_t k = 0; k < 3; ++k) same = same && Lower(text[i + k]) == w[k];
            if (!same || (i > 0 && IsAsciiLetter(text[i - 1]))) continue;
            std::string_view rest = text.substr(i + 3);
            if (w == "inf" && rest.size() >= 5) {
                std::string lowered;
                for (char c : rest.substr(0, 5)) lowered.push_back(Lower(c));
                if (lowered == "inity") rest.remove_prefix(5);
            }
            if (rest.empty() || !IsAsciiLetter(rest.front())) return true;
        }
    }
    return false;
}

bool HoldsNonFiniteLetters(std::string_view text) {
    for (std::size_t i = 0; i + 3 <= text.size(); ++i) {
        for (std::string_view w : {std::string_view("nan"), std::string_view("inf")}) {
            if (Lower(text[i]) == w[0] && Lower(text[i + 1]) == w[1] && Lower(text[i + 2]) == w[2]) {
                return true;
            }
        }
    }
    return false;
}

std::vector<std::string> WordsHoldingNonFiniteLetters(std::string_view text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto inWord = [&](std::size_t k) { return IsAsciiLetter(text[k]) || IsDigit(text[k]) || text[k] == '_'; };
        if (!inWord(i)) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && inWord(end)) ++end;
        const std::string_view word = text.substr(i, end - i);
        if (HoldsNonFiniteLetters(word)) words.emplace_back(word);
        i = end;
    }
    return words;
}

namespace {

// Marks every occurrence of `word` in `text`, in any case. Where the word
// begins or ends in a letter, the text must not go on with a letter there, so
// that a name "a" leaves the "nan" of a printed number be.
void MarkOccurrences(std::string_view text, std::string_view word, std::vector<bool>& marked) {
    if (word.empty()) return;
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
        bool same = true;
        for (std::size_t k = 0; same && k < word.size(); ++k) same = Lower(text[i + k]) == Lower(word[k]);
        const std::size_t end = i + word.size();
        if (!same || (IsAsciiLetter(word.front()) && i > 0 && IsAsciiLetter(text[i - 1])) ||
            (IsAsciiLetter(word.back()) && end < text.size() && IsAsciiLetter(text[end]))) {
            continue;
        }
        std::fill(marked.begin() + static_cast<std::ptrdiff_t>(i), marked.begin() + static_cast<std::ptrdiff_t>(end),
                  true);
    }
}

}  // namespace

void Report::CheckText(std::string_view where, std::string_view text, const std::vector<std::string>& names) {
    if (!IsValidUtf8(text)) Add(where, ": not valid UTF-8: \"", text, "\"");
    // Every name is looked for in the text as it stands, so that one name
    // inside another (a set "A" beside a set "A, NaN") hides neither.
    std::vector<bool> marked(text.size(), false);
    for (const std::string& name : names) {
        MarkOccurrences(text, name, marked);
        const std::string quoted = nlohmann::json(name).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        MarkOccurrences(text, std::string_view(quoted).substr(1, quoted.size() - 2), marked);
    }
    std::string rest(text);
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (marked[i]) rest[i] = ' ';
    }
    if (ShowsNonFinite(rest)) Add(where, ": shows a non-finite number: \"", text, "\"");
}

void Report::CheckText(std::string_view where, std::string_view text) { CheckText(where, text, {}); }

std::optional<long long> ParseHex(std::string_view text) {
    if (text.empty() || text.size() > 8 || (text.size() > 1 && text.front() == '0')) {
        return std::nullopt;
    }
    long long value = 0;
    for (char c : text) {
        int digit;
        if (IsDigit(c)) {
            digit = c - '0';
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        value = value * 16 + digit;
    }
    return value;
}

std::optional<int> ParseByte(std::string_view text) {
    const auto digits = After(text, "0x");
    if (!digits || digits->size() != 2) return std::nullopt;
    // ParseHex refuses the leading zero of "0x0B", so read the digits apart.
    int value = 0;
    for (char c : *digits) {
        const auto digit = ParseHex(std::string_view(&c, 1));
        if (!digit) return std::nullopt;
        value = value * 16 + static_cast<int>(*digit);
    }
    return value;
}

std::optional<long long> ParseDecimal(std::string_view text) {
    if (text.empty() || text.size() > 18 || (text.size() > 1 && text.front() == '0')) {
        return std::nullopt;
    }
    long long value = 0;
    for (char c : text) {
        if (!IsDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<std::vector<std::string_view>> Lines(std::string_view text, std::string_view end) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t at = text.find(end);
        if (at == std::string_view::npos) return std::nullopt;
        lines.push_back(text.substr(0, at));
        text.remove_prefix(at + end.size());
    }
    return lines;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) break;
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::optional<std::string_view> After(std::string_view text, std::string_view prefix) {
    if (!text.starts_with(prefix)) return std::nullopt;
    return text.substr(prefix.size());
}

}  // namespace fuzzcheck
