#include "support.h"

#include "timing.h"

#include <charconv>
#include <cmath>
#include <locale.h>
#include <optional>
#include <tuple>

namespace fuzzcheck {
namespace {

constexpr std::size_t kMaxRows = 2560;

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

Problems CheckCalculation(Bytes data) {
    Report report;
    const auto [choices, texts] = SplitInput(data, 3);
    const bool three = choices & 1;
    const bool tolerance = choices & 2;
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

}  // namespace fuzzcheck
