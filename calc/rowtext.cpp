#include "timing.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

namespace calc {
namespace {

void AppendInt(std::string& out, long long value) {
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    out.append(buf, end);
}

using u128 = unsigned __int128;

constexpr int kMaxDecimals = 19;  // 10^19 still fits 64 bits

constexpr std::uint64_t PowerOfTen(int n) {
    std::uint64_t power = 1;
    while (n-- > 0) power *= 10;
    return power;
}

// |value| x 10^decimals rounded to the nearest integer, an exact half away
// from zero, computed exactly on the binary value: |value| = m x 2^-shift, so
// the scaled value is m x 10^decimals / 2^shift, whose quotient and remainder
// are exact in 128 bits (m < 2^53, 10^decimals < 2^64). Fails for infinity,
// NaN and integers of 2^53 or more (AppendUnscaled).
bool ScaleAndRound(double value, int decimals, u128& scaled) {
    const auto bits = std::bit_cast<std::uint64_t>(value) & ~(std::uint64_t{1} << 63);
    const int biased = static_cast<int>(bits >> 52);
    if (biased == 0x7FF) return false;  // infinity or NaN
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t mantissa = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    const int shift = biased == 0 ? 1074 : 1075 - biased;
    if (shift <= 0) return false;
    const u128 product = static_cast<u128>(mantissa) * PowerOfTen(decimals);
    if (shift >= 127) {
        scaled = 0;  // product < 2^117: far below half a unit
        return true;
    }
    const u128 quotient = product >> shift;
    const u128 remainder = product - (quotient << shift);
    const u128 half = static_cast<u128>(1) << (shift - 1);
    scaled = quotient + (remainder >= half ? 1 : 0);
    return true;
}

// Decimal digits of a 128-bit value; returns the end of the written digits.
char* WriteDigits(char* first, char* last, u128 value) {
    if (value <= UINT64_MAX) {
        return std::to_chars(first, last, static_cast<std::uint64_t>(value)).ptr;
    }
    char reversed[40];
    int count = 0;
    while (value != 0) {
        reversed[count++] = static_cast<char>('0' + static_cast<int>(value % 10));
        value /= 10;
    }
    while (count > 0) *first++ = reversed[--count];
    return first;
}

// Appends what ScaleAndRound cannot scale, as printf's %f writes it:
// infinity and NaN by name, and a whole number of 2^53 or more (m x 2^e,
// e >= 0) with every digit, computed exactly in base 10^9, then the point and
// `decimals` zeros. The general floating-point to_chars would do the same
// with large tables the program does not otherwise need.
void AppendUnscaled(std::string& out, double value, int decimals) {
    if (std::signbit(value)) out.push_back('-');
    if (std::isnan(value) || std::isinf(value)) {
        out += std::isnan(value) ? "nan" : "inf";
        return;
    }
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF) - 1075;
    const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    constexpr std::uint32_t kBase = 1000000000;
    std::vector<std::uint32_t> limbs;  // least significant first
    for (std::uint64_t m = mantissa; m != 0; m /= kBase) limbs.push_back(static_cast<std::uint32_t>(m % kBase));
    for (int i = 0; i < exponent; ++i) {
        std::uint32_t carry = 0;
        for (std::uint32_t& limb : limbs) {
            const std::uint32_t doubled = limb * 2 + carry;  // < 2 x 10^9 + 1 < 2^32
            carry = doubled >= kBase ? 1 : 0;
            limb = doubled - carry * kBase;
        }
        if (carry != 0) limbs.push_back(carry);
    }
    AppendInt(out, limbs.back());
    for (std::size_t i = limbs.size() - 1; i-- > 0;) {
        char buf[10];
        const auto end = std::to_chars(buf, buf + sizeof buf, limbs[i]).ptr;
        out.append(static_cast<std::size_t>(9 - (end - buf)), '0');
        out.append(buf, end);
    }
    if (decimals > 0) {
        out.push_back('.');
        out.append(static_cast<std::size_t>(decimals), '0');
    }
}

// Appends the fixed-point text of value; see FormatFixed.
void AppendFixed(std::string& out, double value, int decimals) {
    decimals = decimals < 0 ? 0 : (decimals > kMaxDecimals ? kMaxDecimals : decimals);
    u128 scaled = 0;
    if (!ScaleAndRound(value, decimals, scaled)) {
        AppendUnscaled(out, value, decimals);
        return;
    }
    char digits[48];
    char* end = WriteDigits(digits, digits + sizeof digits, scaled);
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

std::string FormatHexByte(long long value) {
    std::string text = "0x";
    if (value >= 0 && value < 16) text.push_back('0');
    AppendHex(text, value);
    return text;
}

std::string FormatInt(long long value) {
    std::string text;
    AppendInt(text, value);
    return text;
}

std::string FormatTrimmed(double value, int decimals) {
    std::string text = FormatFixed(value, decimals);
    if (text.find('.') == std::string::npos) return text;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

std::string FormatSignedPercent(double fraction) {
    std::string text = FormatFixed(fraction * 100.0, 4);
    if (text.front() != '-' && text.find_first_of("123456789") != std::string::npos) {
        text.insert(text.begin(), '+');
    }
    return text + " %";
}

RowTexts FormatResultRow(int n, const TimingResult& r) {
    RowTexts row;
    const auto cell = [&row](Column column) -> std::string& { return row[ColumnIndex(column)]; };
    AppendInt(cell(Column::Number), n);
    AppendHex(cell(Column::Cnf1), r.Cnf1);
    AppendHex(cell(Column::Cnf2), r.Cnf2);
    AppendHex(cell(Column::Cnf3), r.Cnf3);

    std::string& split = cell(Column::Segments);
    if (r.Nbt >= 0 && r.Nbt < 10) split.push_back('0');
    AppendInt(split, r.Nbt);
    split.push_back(':');
    AppendInt(split, r.PropSeg);
    split.push_back(':');
    AppendInt(split, r.PhaseSeg1);
    split.push_back(':');
    AppendInt(split, r.PhaseSeg2);

    AppendFixed(cell(Column::SamplePoint), r.SamplePoint * 100.0, 2);
    cell(Column::SamplePoint).push_back('%');
    AppendFixed(cell(Column::ActualRate), r.ActualRate / 1000.0, 2);
    AppendFixed(cell(Column::Error), r.RateError * 100.0, 4);
    cell(Column::Error).push_back('%');
    return row;
}

}  // namespace calc
