#include "support.h"

#include "bus.h"
#include "explain.h"
#include "reading.h"
#include "table.h"
#include "timing.h"

#include <array>
#include <charconv>
#include <cmath>
#include <locale.h>
#include <optional>
#include <tuple>
#include <variant>

namespace fuzzcheck {
namespace {

constexpr std::size_t kMaxRows = 2560;

// "-?(0|[1-9][0-9]*)\.[0-9]{decimals}" followed by `suffix`; the value, or
// nothing when the text has another shape. "-" only with `signedText`, and
// never on a text whose digits are all zero.
std::optional<double> ParseFixed(std::string_view text, int decimals, bool signedText, std::string_view suffix) {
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
void CheckFixed(Report& report, std::string_view where, std::string_view text, double value, int decimals,
                bool signedText, std::string_view suffix) {
    const auto parsed = ParseFixed(text, decimals, signedText, suffix);
    if (!parsed) {
        report.Add(where, ": \"", text, "\" is not a number with ", decimals, " decimals");
        return;
    }
    const double halfUnit = 0.5 * std::pow(10.0, -decimals);
    const double slack = halfUnit * (1 + 1e-9) + 2 * (std::nextafter(std::fabs(value), INFINITY) - std::fabs(value));
    if (!(std::fabs(*parsed - value) <= slack)) {
        report.Add(where, ": \"", text, "\" is not ", value, " rounded to ", decimals, " decimals");
    }
}

// The number a text begins with, as the C library reads it: the text without
// blanks, tabs, line feeds and the blanks of Chinese input methods (U+3000,
// U+00A0; their full-width comma is a comma; a byte order mark at the start),
// cut where the number's grammar ends.
double ReferenceNumber(std::string_view text, bool* hasDigits = nullptr) {
    std::string s;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const std::string_view rest = text.substr(k);
        if (rest.starts_with("\xE3\x80\x80")) {
            k += 2;
        } else if (rest.starts_with("\xC2\xA0")) {
            k += 1;
        } else if (rest.starts_with("\xEF\xBC\x8C")) {
            s.push_back(',');
            k += 2;
        } else if (k == 0 && rest.starts_with("\xEF\xBB\xBF")) {
            k += 2;  // a byte order mark before the text
        } else if (text[k] != ' ' && text[k] != '\t' && text[k] != '\n') {
            s.push_back(text[k]);
        }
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
    if (hasDigits != nullptr) *hasDigits = digits > 0;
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
        report.Add("ReadNumber of the ", name, " text \"", text, "\" gives ", value, ", the C library reads ",
                   expected);
    }
}

void CheckRequest(Report& report, const calc::TimingRequest& request, bool three, bool tolerance) {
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
        report.Add("request: tolerance ", request.Tolerance, " factors ", request.LowFactor, " ", request.HighFactor);
    }
}

// Every configuration the search must find, straight from the segment rules
// and the rate band, in the search order.
std::vector<std::tuple<int, int, int, int>> ExpectedConfigurations(const calc::TimingRequest& request) {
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

void CheckRow(Report& report, std::size_t index, const calc::TimingRequest& request, const calc::TimingResult& r) {
    const std::string where = "row " + std::to_string(index + 1);
    // Segment rules and the rate band.
    if (r.Brp < 1 || r.Brp > 64 || r.PropSeg < 1 || r.PropSeg > 8 || r.PhaseSeg1 < 1 || r.PhaseSeg1 > 8 ||
        r.PhaseSeg2 < 2 || r.PhaseSeg2 > 8 || r.PhaseSeg2 <= request.Sjw || r.PropSeg + r.PhaseSeg1 < r.PhaseSeg2 ||
        r.Nbt != 1 + r.PropSeg + r.PhaseSeg1 + r.PhaseSeg2 || r.Nbt < 8) {
        report.Add(where, ": breaks the segment rules: Brp ", r.Brp, " Nbt ", r.Nbt, " split ", r.PropSeg, ":",
                   r.PhaseSeg1, ":", r.PhaseSeg2, " SJW ", request.Sjw);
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
    if (!std::isfinite(r.RateError) || r.RateError != (r.ActualRate - request.TargetRate) / request.TargetRate) {
        report.Add(where, ": rate error ", r.RateError);
    }

    // The registers decode back to the row.
    const int sam = request.ThreeSamples ? 1 : 0;
    if (r.Cnf1 < 0 || r.Cnf1 > 0xFF || (r.Cnf1 >> 6) + 1 != request.Sjw || (r.Cnf1 & 0x3F) + 1 != r.Brp) {
        report.Add(where, ": CNF1 ", r.Cnf1, " does not hold SJW ", request.Sjw, " and Brp ", r.Brp);
    }
    if (r.Cnf2 < 0 || r.Cnf2 > 0xFF || (r.Cnf2 >> 7) != 1 || ((r.Cnf2 >> 6) & 1) != sam ||
        ((r.Cnf2 >> 3) & 7) + 1 != r.PhaseSeg1 || (r.Cnf2 & 7) + 1 != r.PropSeg) {
        report.Add(where, ": CNF2 ", r.Cnf2, " does not hold SAM ", sam, ", PhaseSeg1 ", r.PhaseSeg1, " and PropSeg ",
                   r.PropSeg);
    }
    if (r.Cnf3 < 0 || r.Cnf3 > 7 || (r.Cnf3 & 7) + 1 != r.PhaseSeg2) {
        report.Add(where, ": CNF3 ", r.Cnf3, " does not hold PhaseSeg2 ", r.PhaseSeg2);
    }

    // The texts have their columns' shapes and say the row's values.
    const auto texts = calc::FormatResultRow(static_cast<int>(index + 1), r);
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
    const bool splitShape = split.size() == 8 && IsDigit(split[0]) && IsDigit(split[1]) && split[2] == ':' &&
                            split[4] == ':' && split[6] == ':' && split[3] >= '1' && split[3] <= '8' &&
                            split[5] >= '1' && split[5] <= '8' && split[7] >= '2' && split[7] <= '8';
    if (!splitShape || (split[0] - '0') * 10 + (split[1] - '0') != r.Nbt || split[3] - '0' != r.PropSeg ||
        split[5] - '0' != r.PhaseSeg1 || split[7] - '0' != r.PhaseSeg2) {
        report.Add(where, ": split text \"", split, "\"");
    }
    CheckFixed(report, where + " sample point", texts[5], r.SamplePoint * 100.0, 2, false, "%");
    CheckFixed(report, where + " rate", texts[6], r.ActualRate / 1000.0, 2, false, "");
    CheckFixed(report, where + " error", texts[7], r.RateError * 100.0, 4, true, "%");
}

// What the explanations say about one row: the details are the row's own
// values and the tolerance conditions of classical CAN, the tooltip lines are
// readable and name the row's register bytes.
void CheckDetails(Report& report, std::size_t index, const calc::TimingRequest& request, const calc::TimingResult& r,
                  calc::Language language) {
    const std::string where = "row " + std::to_string(index + 1) + " details";
    const calc::SettingDetails d = calc::DescribeSetting(request, r);
    if (d.Brp != r.Brp || d.Sync != 1 || d.PropSeg != r.PropSeg || d.PhaseSeg1 != r.PhaseSeg1 ||
        d.PhaseSeg2 != r.PhaseSeg2 || d.Sjw != request.Sjw || d.Nbt != r.Nbt ||
        d.ThreeSamples != request.ThreeSamples || d.Cnf1 != r.Cnf1 || d.Cnf2 != r.Cnf2 || d.Cnf3 != r.Cnf3 ||
        !SameDouble(d.SamplePoint, r.SamplePoint) || !SameDouble(d.ActualRate, r.ActualRate) ||
        !SameDouble(d.RateError, r.RateError)) {
        report.Add(where, ": not the row's values");
    }
    const double tq = 2e9 * double(r.Brp) / request.OscillatorHz;
    const double bit = tq * r.Nbt / 1000.0;
    if (!std::isfinite(d.TimeQuantumNs) || !(std::fabs(d.TimeQuantumNs - tq) <= 1e-15 * tq)) {
        report.Add(where, ": time quantum ", d.TimeQuantumNs, " ns, not ", tq);
    }
    if (!std::isfinite(d.BitTimeUs) || !(std::fabs(d.BitTimeUs - bit) <= 1e-14 * bit)) {
        report.Add(where, ": bit time ", d.BitTimeUs, " us, not ", bit);
    }
    const double phase = double(std::min(r.PhaseSeg1, r.PhaseSeg2)) / double(2 * (13 * r.Nbt - r.PhaseSeg2));
    const double sjw = double(request.Sjw) / double(20 * r.Nbt);
    const auto limit = sjw < phase ? calc::ToleranceLimit::Sjw : calc::ToleranceLimit::PhaseSegments;
    if (d.PhaseToleranceFraction != phase || d.SjwToleranceFraction != sjw ||
        d.ToleranceFraction != std::min(phase, sjw) || d.LimitedBy != limit) {
        report.Add(where, ": tolerance ", d.ToleranceFraction, " (phase ", d.PhaseToleranceFraction, ", SJW ",
                   d.SjwToleranceFraction, "), not ", std::min(phase, sjw));
    }

    const auto lines = calc::SettingLines(request, r, language);
    if (lines.empty()) report.Add(where, ": no tooltip lines");
    const int registers[] = {r.Cnf1, r.Cnf2, r.Cnf3};
    bool named[3] = {};
    for (const std::string& line : lines) {
        if (line.empty()) report.Add(where, ": an empty tooltip line");
        report.CheckText(where, line);
        for (int k = 0; k < 3; ++k) {
            const std::string label = "CNF" + std::to_string(k + 1) + " ";
            const auto rest = After(line, label);
            if (!rest) continue;
            named[k] = true;
            if (ParseByte(rest->substr(0, 4)) != registers[k]) {
                report.Add(where, ": \"", line, "\" for CNF", k + 1, " ", registers[k]);
            }
        }
    }
    for (int k = 0; k < 3; ++k) {
        if (!named[k]) report.Add(where, ": no tooltip line begins with CNF", k + 1);
    }
}

// The bus boxes as the window should read them: blank means the default; a
// length (at most 10 km) or loop delay is a finite number of 0 or more at the
// text's start; the
// sample point is blank or "auto" (any case) or "自动", or 50 ... 100.
struct ExpectedBus {
    bool accepted;
    double length;
    double loop;
    std::optional<double> samplePoint;
};

ExpectedBus ReferenceBus(std::string_view length, std::string_view loop, std::string_view sample) {
    const auto blank = [](std::string_view t) {
        for (char c : t) {
            if (c != ' ' && c != '\t' && c != '\n') return false;
        }
        return true;
    };
    const auto nonNegative = [&](std::string_view t, double fallback) -> std::optional<double> {
        if (blank(t)) return fallback;
        bool digits = false;
        const double v = ReferenceNumber(t, &digits);
        if (!digits || !std::isfinite(v) || v < 0) return std::nullopt;
        return v + 0.0;  // a length of "-0" is 0 m
    };
    ExpectedBus bus{false, 0, 0, std::nullopt};
    const auto l = nonNegative(length, 0.0);
    const auto d = nonNegative(loop, 150.0);
    if (!l || !d) return bus;
    // No CAN bus is longer than 10 km.
    if (*l > 10000.0) return bus;
    // A round trip beyond the double range would make every bus figure "inf".
    if (!std::isfinite(2.0 * (*l * 5.0 + *d))) return bus;
    bus.length = *l;
    bus.loop = *d;
    // Blanks inside the entry count: only the trimmed text is compared.
    const std::size_t first = sample.find_first_not_of(" \t\n");
    const std::size_t last = sample.find_last_not_of(" \t\n");
    const std::string_view trimmed =
        first == std::string_view::npos ? std::string_view() : sample.substr(first, last - first + 1);
    std::string lowered(trimmed);
    for (char& c : lowered) c = c >= 'A' && c <= 'Z' ? char(c + 32) : c;
    if (trimmed.empty() || lowered == "auto" || trimmed == "自动") {
        bus.accepted = true;
        return bus;
    }
    bool digits = false;
    const double p = ReferenceNumber(sample, &digits);
    if (!digits || !(p >= 50.0 && p <= 100.0)) return bus;
    bus.accepted = true;
    bus.samplePoint = p;
    return bus;
}

// The bus figures of one row, from the round trip 2 x (5 ns/m x length +
// loop delay) against PropSeg time quanta of 2 x Brp oscillator periods.
void CheckBusFigures(Report& report, std::size_t index, const calc::TimingRequest& request, const calc::BusRequest& bus,
                     const calc::TimingResult& r, calc::Language language) {
    const std::string where = "row " + std::to_string(index + 1) + " bus";
    const calc::BusFigures f = calc::DescribeBus(request, bus, r);
    const double prop = double(r.PropSeg) * (2.0 * double(r.Brp) / request.OscillatorHz) * 1e9;
    const double longest = (prop / 2.0 - bus.LoopDelayNs) / 5.0;
    const double slack = 1e-12 * (prop + bus.LoopDelayNs + bus.LengthM * 5.0) + 1e-300;
    if (!(std::fabs(f.PropagationNs - prop) <= 1e-12 * prop)) {
        report.Add(where, ": propagation ", f.PropagationNs, " ns, not ", prop);
    }
    if (std::fabs(longest) > slack) {
        if (f.LongestBusM.has_value() != (longest > 0)) {
            report.Add(where, ": longest bus ", f.LongestBusM ? std::to_string(*f.LongestBusM) : "none",
                       " where the round trip gives ", longest, " m");
        } else if (f.LongestBusM && !(std::fabs(*f.LongestBusM - longest) <= slack)) {
            report.Add(where, ": longest bus ", *f.LongestBusM, " m, not ", longest);
        }
    }
    if (std::fabs(longest - bus.LengthM) > slack && f.CoversBus != (longest >= bus.LengthM)) {
        report.Add(where, ": covers the ", bus.LengthM, " m bus: ", f.CoversBus, ", longest ", longest);
    }
    if (f.SjwWithinPhase1 != (request.Sjw <= r.PhaseSeg1)) {
        report.Add(where, ": SJW ", request.Sjw, " within phase segment 1 ", r.PhaseSeg1, ": ", f.SjwWithinPhase1);
    }
    if (f.FitsBus() != (f.CoversBus && f.SjwWithinPhase1)) report.Add(where, ": fit flag");
    const auto faults = calc::BusFaultLines(request, bus, r, language);
    if (faults.size() != std::size_t(!f.CoversBus) + std::size_t(!f.SjwWithinPhase1)) {
        report.Add(where, ": ", faults.size(), " fault lines");
    }
    for (const std::string& line : faults) report.CheckText(where, line);
    report.CheckText(where, calc::BusLine(request, bus, r, language));
}

// The recommended row among the rows fit for the bus, by the keys in turn,
// each compared exactly: the error as the error column rounds it; the sample
// point (the network's: nearest; otherwise one at or below the usual point
// first, then the nearest, as fractions); the larger oscillator tolerance; the
// longer bus; the first found. Also what decided against the next best.
struct ExpectedPick {
    std::size_t index;
    calc::Decider decidedBy;
};

std::optional<ExpectedPick> ExpectedRecommendation(const calc::TimingRequest& request, const calc::BusRequest& bus,
                                                   const std::vector<calc::TimingResult>& results) {
    // The recommended sample point as num / den.
    const long long num = request.TargetRate > 800000 ? 3 : request.TargetRate > 500000 ? 4 : 7;
    const long long den = request.TargetRate > 800000 ? 4 : request.TargetRate > 500000 ? 5 : 8;
    struct Key {
        std::size_t index;
        double error;     // |error| as shown
        double distance;  // |sample point - wanted| x scale
        double scale;
        bool above;
        double tolerance;
        double bus;
    };
    const auto keyOf = [&](std::size_t i) {
        const calc::TimingResult& r = results[i];
        const auto text = calc::FormatResultRow(1, r)[7];
        const auto shown = ParseFixed(text, 4, true, "%");
        const long long before = 1 + r.PropSeg + r.PhaseSeg1;
        Key k{i,
              shown ? std::fabs(*shown) : INFINITY,
              0,
              1,
              false,
              calc::DescribeSetting(request, r).ToleranceFraction,
              *calc::DescribeBus(request, bus, r).LongestBusM};
        if (bus.NetworkSamplePointPercent) {
            k.distance = std::fabs(100.0 * double(before) - *bus.NetworkSamplePointPercent * r.Nbt);
            k.scale = 100.0 * r.Nbt;
        } else {
            const long long diff = before * den - num * r.Nbt;
            k.distance = double(diff < 0 ? -diff : diff);
            k.scale = double(r.Nbt * den);
            k.above = diff > 0;
        }
        return k;
    };
    // The deciding key, or none when a is not better than b.
    const auto decides = [](const Key& a, const Key& b) -> std::optional<calc::Decider> {
        if (a.error != b.error) {
            return a.error < b.error ? std::optional(calc::Decider::Error) : std::nullopt;
        }
        if (a.above != b.above) return !a.above ? std::optional(calc::Decider::SamplePoint) : std::nullopt;
        const double left = a.distance * b.scale;
        const double right = b.distance * a.scale;
        if (left != right) return left < right ? std::optional(calc::Decider::SamplePoint) : std::nullopt;
        if (a.tolerance != b.tolerance) {
            return a.tolerance > b.tolerance ? std::optional(calc::Decider::Tolerance) : std::nullopt;
        }
        if (a.bus != b.bus) return a.bus > b.bus ? std::optional(calc::Decider::BusLength) : std::nullopt;
        return a.index < b.index ? std::optional(calc::Decider::SearchOrder) : std::nullopt;
    };
    std::vector<Key> fit;
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (calc::DescribeBus(request, bus, results[i]).FitsBus()) fit.push_back(keyOf(i));
    }
    if (fit.empty()) return std::nullopt;
    std::size_t best = 0;
    for (std::size_t i = 1; i < fit.size(); ++i) {
        if (decides(fit[i], fit[best])) best = i;
    }
    std::optional<std::size_t> second;
    for (std::size_t i = 0; i < fit.size(); ++i) {
        if (i != best && (!second || decides(fit[i], fit[*second]))) second = i;
    }
    return ExpectedPick{fit[best].index, second ? *decides(fit[best], fit[*second]) : calc::Decider::OnlyRow};
}

void CheckExplanations(Report& report, const calc::TimingRequest& request, const calc::BusRequest& bus,
                       const std::vector<calc::TimingResult>& results, std::string_view rateText,
                       std::string_view oscillatorText, calc::Language language) {
    const std::string why = calc::ExplainNoResults(request, rateText, oscillatorText, language);
    if (results.empty() && why.empty()) report.Add("no results and no explanation");
    if (!results.empty() && !why.empty()) {
        report.Add(results.size(), " results, yet an explanation: \"", why, "\"");
    }
    // The explanation shows the box texts, which may be anything.
    if (IsValidUtf8(rateText) && IsValidUtf8(oscillatorText) && !HoldsNonFiniteLetters(rateText) &&
        !HoldsNonFiniteLetters(oscillatorText)) {
        report.CheckText("explanation", why);
    }

    const auto pick = calc::Recommend(request, bus, results);
    const auto expected = ExpectedRecommendation(request, bus, results);
    if (pick.has_value() != expected.has_value() ||
        (pick && (pick->Index != expected->index || pick->DecidedBy != expected->decidedBy))) {
        report.Add("recommended row ", pick ? std::to_string(pick->Index + 1) : "none", " decided by ",
                   pick ? int(pick->DecidedBy) : -1, ", by the keys ",
                   expected ? std::to_string(expected->index + 1) : "none", " decided by ",
                   expected ? int(expected->decidedBy) : -1);
    }
    const std::string unfit = calc::ExplainNoRowFitsBus(request, bus, results, false, language);
    if (unfit.empty() != (results.empty() || pick.has_value())) {
        report.Add("no row fit for the bus explained: \"", unfit, "\" with ", results.size(), " results and ",
                   pick ? "a" : "no", " recommendation");
    }
    report.CheckText("no row fit for the bus", unfit);
    if (pick && pick->Index < results.size()) {
        const std::string reason =
            calc::RecommendationReason(request, bus, results[pick->Index], pick->DecidedBy, language);
        if (reason.empty()) report.Add("the recommended row has no reason");
        report.CheckText("recommendation reason", reason);
    }
}

// A note on how a box was read: valid UTF-8 on one line, whatever was typed;
// none for a text of only a sign, digits and a point (a whole number for the
// SJW); one for any text that begins with digits followed by an "x", which
// no box's unit holds.
void CheckReadingNotes(Report& report, const std::array<std::string_view, 6>& texts, calc::Language language) {
    constexpr calc::Box kBoxes[] = {calc::Box::Rate,      calc::Box::Oscillator, calc::Box::Sjw,
                                    calc::Box::BusLength, calc::Box::LoopDelay,  calc::Box::SamplePoint};
    for (std::size_t k = 0; k < texts.size(); ++k) {
        const std::string_view text = texts[k];
        const auto note = calc::ReadingNote(kBoxes[k], text, language);
        if (note) {
            if (!IsValidUtf8(*note)) report.Add("reading note not valid UTF-8: \"", *note, "\"");
            for (char c : *note) {
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    report.Add("reading note of \"", text, "\" holds control character ", int(c));
                    break;
                }
            }
        }
        std::string plain;  // the text without blanks
        for (char c : text) {
            if (c != ' ' && c != '\t' && c != '\n') plain.push_back(c);
        }
        std::size_t i = plain.empty() || (plain[0] != '+' && plain[0] != '-') ? 0 : 1;
        const std::size_t digitsFrom = i;
        while (i < plain.size() && IsDigit(plain[i])) ++i;
        const bool leadingDigits = i > digitsFrom;
        bool whole = true;
        if (leadingDigits && i < plain.size() && plain[i] == '.') {
            ++i;
            for (; i < plain.size() && IsDigit(plain[i]); ++i) whole = whole && plain[i] == '0';
        }
        const bool decimal = leadingDigits && i == plain.size();
        if (decimal && (kBoxes[k] != calc::Box::Sjw || whole) && note) {
            report.Add("a clean text \"", text, "\" has a reading note: ", *note);
        }
        if (leadingDigits && i < plain.size() && plain[i] == 'x' && !note) {
            report.Add("\"", text, "\" is read only in part, and no note says so");
        }
    }
}

// The one table calculation every front end shows agrees with the steps
// checked here: it refuses where they refuse, in their order (the window's
// wording refuses an unusable rate first), and otherwise lists the same rows
// with their texts and recommends the same one.
void CheckTable(Report& report, const std::array<std::string_view, 6>& texts, bool three, bool tolerance,
                calc::Language language) {
    const calc::TableBoxes boxes{.Rate = texts[0],
                                 .Oscillator = texts[1],
                                 .Sjw = texts[2],
                                 .ThreeSamples = three,
                                 .Tolerance = tolerance,
                                 .OscillatorFixed = false,
                                 .BusLength = texts[3],
                                 .LoopDelay = texts[4],
                                 .SamplePoint = texts[5]};
    const auto request = calc::MakeTimingRequest(texts[0], texts[1], texts[2], three, tolerance);
    const auto bus = calc::MakeBusRequest(texts[3], texts[4], texts[5]);
    for (const calc::RefusalWording wording : {calc::RefusalWording::Short, calc::RefusalWording::Quoting}) {
        const bool quoting = wording == calc::RefusalWording::Quoting;
        const auto calculation = calc::CalculateTable(boxes, wording, language);
        const bool unusableRate = quoting && calc::RateRefusalMessage(texts[0], language).has_value();
        const std::size_t refused = unusableRate ? 0 : !request ? 1 : !bus ? 2 : 3;
        const std::size_t got = calculation.Result ? 3 : calculation.Result.error().Error.index();
        if (got != refused) {
            report.Add("the table calculation refuses as ", got, " where the steps refuse as ", refused,
                       quoting ? " (window)" : "");
            continue;
        }
        if (!calculation.Result) {
            // The window's wording quotes the boxes' texts, which it always
            // has as UTF-8; the short wording quotes nothing.
            if (!quoting) report.CheckText("table refusal", calculation.Result.error().Message);
            continue;
        }
        const calc::Table& table = *calculation.Result;
        const auto results = calc::FindTimings(*request);
        if (table.Size() != results.size()) {
            report.Add("the table has ", table.Size(), " rows, the search ", results.size());
            continue;
        }
        if (table.RecommendedIndex() != calc::RecommendedIndex(*request, *bus, results)) {
            report.Add("the table recommends another row than the recommendation");
        }
        for (const std::size_t i : {std::size_t{0}, results.size() / 2, results.size() - 1}) {
            if (results.empty()) break;
            if (table.Texts(i) != calc::FormatResultRow(static_cast<int>(i + 1), results[i])) {
                report.Add("the table's row ", i + 1, " has other texts than the row's own");
            }
        }
    }
}

}  // namespace

Problems CheckCalculation(Bytes data) {
    Report report;
    const auto [choices, texts] = SplitInput(data, 6);
    const bool three = choices & 1;
    const bool tolerance = choices & 2;
    const auto language = choices & 4 ? calc::Language::English : calc::Language::Chinese;
    const char* names[] = {"rate", "oscillator", "SJW"};
    for (int k = 0; k < 3; ++k) CheckReadNumber(report, names[k], texts[k]);
    CheckReadingNotes(report, {texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]}, language);

    CheckTable(report, {texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]}, three, tolerance, language);

    const auto request = calc::MakeTimingRequest(texts[0], texts[1], texts[2], three, tolerance);
    if (!request) {
        for (calc::Language each : {calc::Language::Chinese, calc::Language::English}) {
            const std::string_view message = calc::RequestErrorMessage(request.error(), each);
            if (message.empty()) report.Add("refusal ", int(request.error()), " has no message");
            report.CheckText("refusal message", message);
        }
        return report.Take();
    }
    CheckRequest(report, *request, three, tolerance);

    const auto bus = calc::MakeBusRequest(texts[3], texts[4], texts[5]);
    const ExpectedBus expectedBus = ReferenceBus(texts[3], texts[4], texts[5]);
    if (bus.has_value() != expectedBus.accepted) {
        report.Add("bus boxes \"", texts[3], "\", \"", texts[4], "\", \"", texts[5], "\" ",
                   bus ? "accepted" : "refused");
    }
    if (bus && (!SameDouble(bus->LengthM, expectedBus.length) || !SameDouble(bus->LoopDelayNs, expectedBus.loop) ||
                bus->NetworkSamplePointPercent != expectedBus.samplePoint)) {
        report.Add("bus read as ", bus->LengthM, " m, ", bus->LoopDelayNs, " ns");
    }
    if (!bus) {
        for (calc::Language each : {calc::Language::Chinese, calc::Language::English}) {
            report.CheckText("bus refusal", calc::BusErrorMessage(bus.error(), each));
        }
    }
    const calc::BusRequest busRequest = bus.value_or(calc::BusRequest{});

    const auto results = calc::FindTimings(*request);
    if (results.size() > kMaxRows) report.Add(results.size(), " rows, more than ", kMaxRows);
    const auto expected = ExpectedConfigurations(*request);
    if (results.size() != expected.size()) {
        report.Add(results.size(), " rows where the segment rules and the band give ", expected.size());
    }
    for (std::size_t i = 0; i < results.size() && i < kMaxRows; ++i) {
        const auto& r = results[i];
        if (i < expected.size() && std::tie(r.Brp, r.PropSeg, r.PhaseSeg1, r.PhaseSeg2) != expected[i]) {
            report.Add("row ", i + 1, " is Brp ", r.Brp, " ", r.PropSeg, ":", r.PhaseSeg1, ":", r.PhaseSeg2,
                       ", not the configuration the rules give there");
        }
        CheckRow(report, i, *request, r);
        CheckDetails(report, i, *request, r, language);
        CheckBusFigures(report, i, *request, busRequest, r, language);
    }
    CheckExplanations(report, *request, busRequest, results, texts[0], texts[1], language);
    return report.Take();
}

}  // namespace fuzzcheck
