#include "timing.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace calc {
namespace {

// True when value x 10^decimals lies exactly halfway between two integers.
// With value = m x 2^e and m odd, value x 10^decimals x 2 = m x 5^decimals x
// 2^(e + decimals + 1) is an odd integer exactly when e == -(decimals + 1).
bool IsExactHalf(double value, int decimals) {
    if (value == 0.0 || !std::isfinite(value)) return false;
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(value), &exponent);
    auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    exponent -= 53;
    const int zeros = std::countr_zero(mantissa);
    exponent += zeros;
    return exponent == -(decimals + 1);
}

// Adds one unit in the last place to the magnitude of a fixed-point text.
void IncrementMagnitude(std::string& text) {
    std::size_t i = text.size();
    while (i > 0) {
        --i;
        char& c = text[i];
        if (c == '.') continue;
        if (c == '-') break;
        if (c != '9') {
            ++c;
            return;
        }
        c = '0';
    }
    text.insert(text.front() == '-' ? 1 : 0, 1, '1');
}

void AppendInt(std::string& out, long long value) {
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    out.append(buf, end);
}

}  // namespace

std::string FormatFixed(double value, int decimals) {
    // The largest double has 309 integer digits.
    char buf[400];
    const bool half = IsExactHalf(value, decimals);
    // An exact half has exactly decimals + 1 fraction digits, so printing one
    // more decimal is exact and the text itself can be rounded away from zero.
    const int printed = half ? decimals + 1 : decimals;
    const auto end =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, printed).ptr;
    std::string text(buf, end);
    if (half) {
        text.pop_back();  // the 5
        if (decimals == 0) text.pop_back();  // the point
        IncrementMagnitude(text);
        return text;
    }
    if (!text.empty() && text.front() == '-' &&
        text.find_first_not_of("-0.") == std::string::npos) {
        text.erase(0, 1);
    }
    return text;
}

std::string FormatHex(long long value) {
    std::string text;
    unsigned long long magnitude = static_cast<unsigned long long>(value);
    if (value < 0) {
        text.push_back('-');
        magnitude = 0ULL - magnitude;
    }
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, magnitude, 16).ptr;
    for (const char* p = buf; p != end; ++p) {
        const char c = *p;
        text.push_back(c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    return text;
}

std::array<std::string, 8> FormatResultRow(std::int16_t n, const TimingResult& r) {
    std::array<std::string, 8> row;
    AppendInt(row[0], n);
    row[1] = FormatHex(r.Cnf1);
    row[2] = FormatHex(r.Cnf2);
    row[3] = FormatHex(r.Cnf3);

    std::string& split = row[4];
    if (r.Nbt >= 0 && r.Nbt < 10) split.push_back('0');
    AppendInt(split, r.Nbt);
    split.push_back(':');
    AppendInt(split, r.PropSeg);
    split.push_back(':');
    AppendInt(split, r.PhaseSeg1);
    split.push_back(':');
    AppendInt(split, r.PhaseSeg2);

    row[5] = FormatFixed(r.SamplePoint * 100.0, 2);
    row[5].push_back('%');
    row[6] = FormatFixed(r.ActualRate / 1000.0, 2);
    row[7] = FormatFixed(r.RateError * 100.0, 4);
    row[7].push_back('%');
    return row;
}

}  // namespace calc
