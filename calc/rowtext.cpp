#include "timing.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace calc {
namespace {

void AppendInt(std::string& out, long long value) {
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    out.append(buf, end);
}

// Values whose scaled magnitude reaches 2^64 (above 1.8e15 at four decimals)
// have no binary digits below 2^-2, so none is an exact half and to_chars'
// correct rounding of the exact binary value is all they need.
std::string FormatFixedSlow(double value, int decimals) {
    char buf[400];  // the largest double has 309 integer digits
    const auto end =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals).ptr;
    return std::string(buf, end);
}

constexpr std::uint64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

// value x 10^decimals rounded to the nearest integer, an exact half away from
// zero, computed exactly on the binary value: |value| = m x 2^-shift, so the
// scaled value is m x 10^decimals / 2^shift, whose quotient and remainder are
// exact in 128 bits. Fails when value is an integer of 2^53 or more or the
// result would not fit 64 bits; the caller then takes the slow path.
bool ScaleAndRound(double value, int decimals, std::uint64_t& scaled) {
    if (decimals < 0 || decimals >= static_cast<int>(std::size(kPowersOfTen))) return false;
    const auto bits = std::bit_cast<std::uint64_t>(value) & ~(std::uint64_t{1} << 63);
    const int biased = static_cast<int>(bits >> 52);
    if (biased == 0x7FF) return false;  // infinity or NaN
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t mantissa = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    const int shift = biased == 0 ? 1074 : 1075 - biased;
    if (shift <= 0) return false;
    if (shift >= 127) {
        scaled = 0;  // below 2^-73: far below half a unit of 10^-6
        return true;
    }
    using u128 = unsigned __int128;
    const u128 product = static_cast<u128>(mantissa) * kPowersOfTen[decimals];
    const u128 quotient = product >> shift;
    const u128 remainder = product - (quotient << shift);
    const u128 half = static_cast<u128>(1) << (shift - 1);
    const u128 rounded = quotient + (remainder >= half ? 1 : 0);
    if (rounded > UINT64_MAX) return false;
    scaled = static_cast<std::uint64_t>(rounded);
    return true;
}

// Appends the fixed-point text of value; see FormatFixed.
void AppendFixed(std::string& out, double value, int decimals) {
    std::uint64_t scaled = 0;
    if (!ScaleAndRound(value, decimals, scaled)) {
        out += FormatFixedSlow(value, decimals);
        return;
    }
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, scaled).ptr;
    const int count = static_cast<int>(end - digits);
    if (std::signbit(value) && scaled != 0) out.push_back('-');
    // At least one integer digit, then exactly `decimals` fraction digits.
    if (count > decimals) {
        out.append(digits, static_cast<std::size_t>(count - decimals));
        if (decimals > 0) out.push_back('.');
        out.append(end - decimals, end);
    } else {
        out += "0.";
        out.append(static_cast<std::size_t>(decimals - count), '0');
        out.append(digits, end);
    }
}

void AppendHex(std::string& out, long long value) {
    unsigned long long magnitude = static_cast<unsigned long long>(value);
    if (value < 0) {
        out.push_back('-');
        magnitude = 0ULL - magnitude;
    }
    char buf[16];
    char* p = buf + sizeof buf;
    do {
        *--p = "0123456789ABCDEF"[magnitude & 0xF];
        magnitude >>= 4;
    } while (magnitude != 0);
    out.append(p, buf + sizeof buf);
}

}  // namespace

std::string FormatFixed(double value, int decimals) {
    std::string text;
    AppendFixed(text, value, decimals);
    return text;
}

std::string FormatHex(long long value) {
    std::string text;
    AppendHex(text, value);
    return text;
}

std::array<std::string, 8> FormatResultRow(std::int16_t n, const TimingResult& r) {
    std::array<std::string, 8> row;
    AppendInt(row[0], n);
    AppendHex(row[1], r.Cnf1);
    AppendHex(row[2], r.Cnf2);
    AppendHex(row[3], r.Cnf3);

    std::string& split = row[4];
    if (r.Nbt >= 0 && r.Nbt < 10) split.push_back('0');
    AppendInt(split, r.Nbt);
    split.push_back(':');
    AppendInt(split, r.PropSeg);
    split.push_back(':');
    AppendInt(split, r.PhaseSeg1);
    split.push_back(':');
    AppendInt(split, r.PhaseSeg2);

    AppendFixed(row[5], r.SamplePoint * 100.0, 2);
    row[5].push_back('%');
    AppendFixed(row[6], r.ActualRate / 1000.0, 2);
    AppendFixed(row[7], r.RateError * 100.0, 4);
    row[7].push_back('%');
    return row;
}

}  // namespace calc
