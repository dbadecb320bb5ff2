#include "checks.h"

#include "timing.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <optional>
#include <sstream>
#include <tuple>

namespace fuzzcheck {
namespace {

constexpr std::size_t kMaxRows = 2560;

// Collects problems, each prefixed by where it was seen.
class Report {
public:
    template <typename... Parts>
    void Add(const Parts&... parts) {
        std::ostringstream text;
        text.precision(17);
        (text << ... << parts);
        problems_.push_back(text.str());
    }
    // A text must be valid UTF-8 and must not show a non-finite number.
    void CheckText(std::string_view where, std::string_view text);
    Problems Take() { return std::move(problems_); }

private:
    Problems problems_;
};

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
        // Overlong forms, surrogates and values past U+10FFFF.
        if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) ||
            (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
            return false;
        }
        i += static_cast<std::size_t>(length);
    }
    return true;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// "nan", "inf", "-inf", "NaN", "infinity" as printed for a non-finite double,
// but not the same letters inside a word such as "financial" or "information".
bool ShowsNonFinite(std::string_view text) {
    for (std::size_t i = 0; i + 3 <= text.size(); ++i) {
        const std::string_view word[] = {"nan", "inf"};
        for (std::string_view w : word) {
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

void Report::CheckText(std::string_view where, std::string_view text) {
    if (!IsValidUtf8(text)) Add(where, ": not valid UTF-8: \"", text, "\"");
    if (ShowsNonFinite(text)) Add(where, ": shows a non-finite number: \"", text, "\"");
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Upper-case hexadecimal without leading zeros; the value, or nothing when the
// text is not one.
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

// "-?(0|[1-9][0-9]*)\.[0-9]{decimals}" followed by `suffix`; the value, or
// nothing when the text has another shape. "-" only with `signedText`, and
// never on a text whose digits are all zero.
std::optional<double> ParseFixed(std::string_view text, int decimals, bool signedText,
                                 std::string_view suffix) {
    if (text.size() < suffix.size() || text.substr(text.size() - suffix.size()) != suffix) {
        return std::nullopt;
    }
    const std::string_view number = text.substr(0, text.size() - suffix.size());
    std::string_view rest = number;
    const bool negative = !rest.empty() && rest.front() == '-';
    if (negative) {
        if (!signedText) return std::nullopt;
        rest.remove_prefix(1);
    }
    const std::size_t point = rest.find('.');
    if (point == std::string_view::npos || point == 0) return std::nullopt;
    if (rest.size() - point - 1 != static_cast<std::size_t>(decimals)) return std::nullopt;
    if (point > 1 && rest.front() == '0') return std::nullopt;
    bool nonZero = false;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (i == point) continue;
        if (!IsDigit(rest[i])) return std::nullopt;
        nonZero = nonZero || rest[i] != '0';
    }
    if (negative && !nonZero) return std::nullopt;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return value;
}

// The fixed-point text of `value` must lie within half a unit of its last digit
// (and the spacing of doubles there) of the value.
void CheckFixed(Report& report, std::string_view where, std::string_view text, double value,
                int decimals, bool signedText, std::string_view suffix) {
    const auto parsed = ParseFixed(text, decimals, signedText, suffix);
    if (!parsed) {
        report.Add(where, ": \"", text, "\" is not a number with ", decimals, " decimals");
        return;
    }
    const double halfUnit = 0.5 * std::pow(10.0, -decimals);
    const double slack = halfUnit * (1 + 1e-9) + 2 * (std::nextafter(std::fabs(value), INFINITY) -
                                                      std::fabs(value));
    if (!(std::fabs(*parsed - value) <= slack)) {
        report.Add(where, ": \"", text, "\" is not ", value, " rounded to ", decimals,
                   " decimals");
    }
}

// The number a text begins with, as the C library reads it: the text without
// blanks, tabs and line feeds, cut where the number's grammar ends.
double ReferenceNumber(std::string_view text) {
    std::string s;
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n') s.push_back(c);
    }
    std::string literal;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) literal.push_back(s[i++]);
    std::size_t digits = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i, ++digits) literal.push_back(s[i]);
    if (i < s.size() && s[i] == '.') {
        literal.push_back(s[i++]);
        for (; i < s.size() && IsDigit(s[i]); ++i, ++digits) literal.push_back(s[i]);
    }
    if (digits == 0) return 0.0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent.push_back(s[j++]);
        if (j < s.size() && IsDigit(s[j])) {
            for (; j < s.size() && IsDigit(s[j]); ++j) exponent.push_back(s[j]);
            literal += exponent;
        }
    }
    // The "C" locale's point, whatever the process's locale is.
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t{});
    return strtod_l(literal.c_str(), nullptr, c);
}

bool SameDouble(double a, double b) {
    return (a == b && std::signbit(a) == std::signbit(b)) || (std::isnan(a) && std::isnan(b));
}

void CheckReadNumber(Report& report, std::string_view name, std::string_view text) {
    const double value = calc::ReadNumber(text);
    const double expected = ReferenceNumber(text);
    if (!SameDouble(value, expected)) {
        report.Add("ReadNumber of the ", name, " text \"", text, "\" gives ", value,
                   ", the C library reads ", expected);
    }
}

void CheckRequest(Report& report, const calc::TimingRequest& request, bool three,
                  bool tolerance) {
    if (!(request.Sjw >= 1 && request.Sjw <= 4)) report.Add("request: SJW ", request.Sjw);
    if (!std::isfinite(request.TargetRate) || request.TargetRate < 0) {
        report.Add("request: target rate ", request.TargetRate);
    }
    if (!std::isfinite(request.OscillatorHz) || request.OscillatorHz < 0) {
        report.Add("request: oscillator ", request.OscillatorHz);
    }
    if (request.TargetRate == 0 && request.OscillatorHz == 0) {
        report.Add("request: rate and oscillator both 0");
    }
    if (request.ThreeSamples != three) report.Add("request: three samples not as chosen");
    const float expectedTolerance = tolerance ? 0.01f : 0.0f;
    if (request.Tolerance != expectedTolerance || request.LowFactor != 1.0f - expectedTolerance ||
        request.HighFactor != 1.0f + expectedTolerance) {
        report.Add("request: tolerance ", request.Tolerance, " factors ", request.LowFactor, " ",
                   request.HighFactor);
    }
}

// Every configuration the search must find, straight from the segment rules
// and the rate band, in the search order.
std::vector<std::tuple<int, int, int, int>> ExpectedConfigurations(
    const calc::TimingRequest& request) {
    const double low = request.TargetRate * double(request.LowFactor);
    const double high = request.TargetRate * double(request.HighFactor);
    std::vector<std::tuple<int, int, int, int>> expected;
    for (int brp = 1; brp <= 64; ++brp) {
        for (int prop = 1; prop <= 8; ++prop) {
            for (int ps1 = 1; ps1 <= 8; ++ps1) {
                for (int ps2 = 2; ps2 <= 8; ++ps2) {
                    const int nbt = 1 + prop + ps1 + ps2;
                    if (ps2 <= request.Sjw || prop + ps1 < ps2 || nbt < 8) continue;
                    const double actual = request.OscillatorHz / double(nbt * brp * 2);
                    if (low <= actual && actual <= high) expected.emplace_back(brp, prop, ps1, ps2);
                }
            }
        }
    }
    return expected;
}

void CheckRow(Report& report, std::size_t index, const calc::TimingRequest& request,
              const calc::TimingResult& r) {
    const std::string where = "row " + std::to_string(index + 1);
    // Segment rules and the rate band.
    if (r.Brp < 1 || r.Brp > 64 || r.PropSeg < 1 || r.PropSeg > 8 || r.PhaseSeg1 < 1 ||
        r.PhaseSeg1 > 8 || r.PhaseSeg2 < 2 || r.PhaseSeg2 > 8 || r.PhaseSeg2 <= request.Sjw ||
        r.PropSeg + r.PhaseSeg1 < r.PhaseSeg2 || r.Nbt != 1 + r.PropSeg + r.PhaseSeg1 + r.PhaseSeg2 ||
        r.Nbt < 8) {
        report.Add(where, ": breaks the segment rules: Brp ", r.Brp, " Nbt ", r.Nbt, " split ",
                   r.PropSeg, ":", r.PhaseSeg1, ":", r.PhaseSeg2, " SJW ", request.Sjw);
        return;  // the values below would only repeat it
    }
    const double low = request.TargetRate * double(request.LowFactor);
    const double high = request.TargetRate * double(request.HighFactor);
    if (!(low <= r.ActualRate && r.ActualRate <= high)) {
        report.Add(where, ": rate ", r.ActualRate, " outside ", low, " ... ", high);
    }
    if (r.ActualRate != request.OscillatorHz / double(r.Nbt * (r.Brp * 2))) {
        report.Add(where, ": rate ", r.ActualRate, " is not the oscillator over Nbt x Brp x 2");
    }
    if (r.SamplePoint != double(1 + r.PropSeg + r.PhaseSeg1) / r.Nbt) {
        report.Add(where, ": sample point ", r.SamplePoint);
    }
    if (!std::isfinite(r.RateError) ||
        r.RateError != (r.ActualRate - request.TargetRate) / request.TargetRate) {
        report.Add(where, ": rate error ", r.RateError);
    }

    // The registers decode back to the row.
    const int sam = request.ThreeSamples ? 1 : 0;
    if (r.Cnf1 < 0 || r.Cnf1 > 0xFF || (r.Cnf1 >> 6) + 1 != request.Sjw ||
        (r.Cnf1 & 0x3F) + 1 != r.Brp) {
        report.Add(where, ": CNF1 ", r.Cnf1, " does not hold SJW ", request.Sjw, " and Brp ",
                   r.Brp);
    }
    if (r.Cnf2 < 0 || r.Cnf2 > 0xFF || (r.Cnf2 >> 7) != 1 || ((r.Cnf2 >> 6) & 1) != sam ||
        ((r.Cnf2 >> 3) & 7) + 1 != r.PhaseSeg1 || (r.Cnf2 & 7) + 1 != r.PropSeg) {
        report.Add(where, ": CNF2 ", r.Cnf2, " does not hold SAM ", sam, ", PhaseSeg1 ",
                   r.PhaseSeg1, " and PropSeg ", r.PropSeg);
    }
    if (r.Cnf3 < 0 || r.Cnf3 > 7 || (r.Cnf3 & 7) + 1 != r.PhaseSeg2) {
        report.Add(where, ": CNF3 ", r.Cnf3, " does not hold PhaseSeg2 ", r.PhaseSeg2);
    }

    // The texts have their columns' shapes and say the row's values.
    const auto texts = calc::FormatResultRow(static_cast<std::int16_t>(index + 1), r);
    for (std::size_t column = 0; column < texts.size(); ++column) {
        report.CheckText(where + " column " + std::to_string(column + 1), texts[column]);
    }
    if (texts[0] != std::to_string(index + 1)) report.Add(where, ": number \"", texts[0], "\"");
    const long long registers[] = {r.Cnf1, r.Cnf2, r.Cnf3};
    for (int k = 0; k < 3; ++k) {
        const auto value = ParseHex(texts[1 + k]);
        if (!value || *value != registers[k]) {
            report.Add(where, ": CNF", k + 1, " text \"", texts[1 + k], "\" for ", registers[k]);
        }
    }
    const std::string& split = texts[4];
    const bool splitShape = split.size() == 8 && IsDigit(split[0]) && IsDigit(split[1]) &&
                            split[2] == ':' && split[4] == ':' && split[6] == ':' &&
                            split[3] >= '1' && split[3] <= '8' && split[5] >= '1' &&
                            split[5] <= '8' && split[7] >= '2' && split[7] <= '8';
    if (!splitShape || (split[0] - '0') * 10 + (split[1] - '0') != r.Nbt ||
        split[3] - '0' != r.PropSeg || split[5] - '0' != r.PhaseSeg1 ||
        split[7] - '0' != r.PhaseSeg2) {
        report.Add(where, ": split text \"", split, "\"");
    }
    CheckFixed(report, where + " sample point", texts[5], r.SamplePoint * 100.0, 2, false, "%");
    CheckFixed(report, where + " rate", texts[6], r.ActualRate / 1000.0, 2, false, "");
    CheckFixed(report, where + " error", texts[7], r.RateError * 100.0, 4, true, "%");
}

}  // namespace

std::vector<std::string_view> SplitAtNul(Bytes data, std::size_t most) {
    const std::string_view all(reinterpret_cast<const char*>(data.data()), data.size());
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (parts.size() + 1 < most) {
        const std::size_t nul = all.find('\0', start);
        if (nul == std::string_view::npos) break;
        parts.push_back(all.substr(start, nul - start));
        start = nul + 1;
    }
    parts.push_back(all.substr(start));
    return parts;
}

Problems CheckCalculation(Bytes data) {
    Report report;
    const std::uint8_t choices = data.empty() ? 0 : data[0];
    const bool three = choices & 1;
    const bool tolerance = choices & 2;
    auto texts = SplitAtNul(data.empty() ? data : data.subspan(1), 3);
    texts.resize(3);
    const char* names[] = {"rate", "oscillator", "SJW"};
    for (int k = 0; k < 3; ++k) CheckReadNumber(report, names[k], texts[k]);

    const auto request = calc::MakeTimingRequest(texts[0], texts[1], texts[2], three, tolerance);
    if (!request) {
        for (calc::Language language : {calc::Language::Chinese, calc::Language::English}) {
            const std::string_view message = calc::RequestErrorMessage(request.error(), language);
            if (message.empty()) report.Add("refusal ", int(request.error()), " has no message");
            report.CheckText("refusal message", message);
        }
        return report.Take();
    }
    CheckRequest(report, *request, three, tolerance);

    const auto results = calc::FindTimings(*request);
    if (results.size() > kMaxRows) report.Add(results.size(), " rows, more than ", kMaxRows);
    const auto expected = ExpectedConfigurations(*request);
    if (results.size() != expected.size()) {
        report.Add(results.size(), " rows where the segment rules and the band give ",
                   expected.size());
    }
    for (std::size_t i = 0; i < results.size() && i < kMaxRows; ++i) {
        const auto& r = results[i];
        if (i < expected.size() &&
            std::tie(r.Brp, r.PropSeg, r.PhaseSeg1, r.PhaseSeg2) != expected[i]) {
            report.Add("row ", i + 1, " is Brp ", r.Brp, " ", r.PropSeg, ":", r.PhaseSeg1, ":",
                       r.PhaseSeg2, ", not the configuration the rules give there");
        }
        CheckRow(report, i, *request, r);
    }
    return report.Take();
}

void AbortOnProblems(const Problems& problems, Bytes data) {
    if (problems.empty()) return;
    std::fprintf(stderr, "%zu problem(s) with an input of %zu bytes:\n", problems.size(),
                 data.size());
    // A flood of rows repeating one fault says no more than the first few.
    const std::size_t shown = problems.size() < 20 ? problems.size() : 20;
    for (std::size_t i = 0; i < shown; ++i) std::fprintf(stderr, "  %s\n", problems[i].c_str());
    std::abort();
}

}  // namespace fuzzcheck
