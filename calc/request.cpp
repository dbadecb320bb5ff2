#include "timing.h"

#include "decimal.h"

#include <cmath>
#include <limits>
#include <string>

namespace calc {
namespace {

constexpr double kRateScale = 1000.0;          // kbps -> bit/s
constexpr double kOscillatorScale = 1000000.0; // MHz -> Hz
// The longest time quantum, 2 x 64 oscillator periods, in ns per Hz.
constexpr double kLongestTimeQuantumNsHz = 2e9 * 64;
constexpr float kTolerance = 0.01f;
constexpr double kMinSjw = 1;
constexpr double kMaxSjw = 4;

bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// Walks a text as if every blank, tab and line feed had been removed first.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}
    int Peek() {
        while (pos_ < text_.size() && IsSkipped(text_[pos_])) ++pos_;
        return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : -1;
    }
    void Take() { ++pos_; }
    std::size_t Mark() const { return pos_; }
    void Rewind(std::size_t mark) { pos_ = mark; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Rounds to the nearest integer, an exact half to the even neighbour, without
// depending on the floating-point environment.
double RoundHalfEven(double v) {
    const double below = std::floor(v);
    const double fraction = v - below;  // exact for every finite double
    if (fraction < 0.5) return below;
    if (fraction > 0.5) return below + 1.0;
    return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

// Reads as ReadNumber does; hasDigits tells whether the text begins with a
// number at all, which a value of 0 alone cannot.
double Scan(std::string_view text, bool& hasDigits) {
    Reader in(text);
    bool negative = false;
    int c = in.Peek();
    if (c == '+' || c == '-') {
        negative = c == '-';
        in.Take();
        c = in.Peek();
    }

    std::string digits;  // integer and fraction digits, without the point
    while (IsDigit(c)) {
        digits.push_back(static_cast<char>(c));
        in.Take();
        c = in.Peek();
    }
    const long long integerDigits = static_cast<long long>(digits.size());
    if (c == '.') {
        in.Take();
        c = in.Peek();
        while (IsDigit(c)) {
            digits.push_back(static_cast<char>(c));
            in.Take();
            c = in.Peek();
        }
    }
    hasDigits = !digits.empty();
    if (!hasDigits) return 0.0;

    // An exponent counts only when digits follow the "e" and its sign; the
    // value is clamped far beyond the double range so it cannot overflow.
    constexpr long long kExponentClamp = 100000000;
    long long exponent = 0;
    if (c == 'e' || c == 'E') {
        const std::size_t mark = in.Mark();
        in.Take();
        c = in.Peek();
        bool exponentNegative = false;
        if (c == '+' || c == '-') {
            exponentNegative = c == '-';
            in.Take();
            c = in.Peek();
        }
        if (IsDigit(c)) {
            while (IsDigit(c)) {
                if (exponent < kExponentClamp) exponent = exponent * 10 + (c - '0');
                in.Take();
                c = in.Peek();
            }
            if (exponentNegative) exponent = -exponent;
        } else {
            in.Rewind(mark);
        }
    }

    const std::size_t firstNonZero = digits.find_first_not_of('0');
    if (firstNonZero == std::string::npos) return negative ? -0.0 : 0.0;

    const long long fractionDigits = static_cast<long long>(digits.size()) - integerDigits;
    std::string literal = digits.substr(firstNonZero);
    literal += 'e';
    literal += std::to_string(exponent - fractionDigits);

    double value = 0.0;
    if (const auto nearest = DecimalValue(literal)) {
        value = *nearest;
    } else {
        // The literal is well formed with a digit that is not 0, so it is
        // beyond the double range. The decimal is 0.d... x 10^order: a
        // positive order means overflow.
        const long long order =
            integerDigits - static_cast<long long>(firstNonZero) + exponent;
        value = order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

}  // namespace

double ReadNumber(std::string_view text) {
    bool hasDigits = false;
    return Scan(text, hasDigits);
}

bool BeginsWithNumber(std::string_view text) {
    bool hasDigits = false;
    Scan(text, hasDigits);
    return hasDigits;
}

std::string_view RequestErrorMessage(RequestError error, Language language) {
    const bool english = language == Language::English;
    switch (error) {
    case RequestError::SjwOutOfRange:
        return english ? "SJW must be 1 ~ 4: the SJW field of CNF1 has two bits and holds SJW\u00a0\u2212\u00a01."
                       : "同步跳转宽度 SJW 须为 1 ~ 4：CNF1 的 SJW 字段只有 2 位，写入的是 SJW\u00a0\u2212\u00a01。";
    case RequestError::RateOutOfRange:
        return english ? "The bit rate must be a positive number of kbps, for example 125."
                       : "波特率值须为正数 (单位 Kbps，例如 125)。";
    case RequestError::OscillatorOutOfRange:
        return english
                   ? "The oscillator must be a positive number of MHz, for example 16."
                   : "控制器晶振频率须为正数 (单位 MHz，例如 16)。";
    case RequestError::ZeroRateAndOscillator:
        return english ? "The bit rate and the oscillator cannot both be 0."
                       : "波特率值与控制器晶振频率不能同时为 0。";
    }
    return english ? "These parameters cannot be calculated." : "参数无法计算。";
}

std::expected<TimingRequest, RequestError> MakeTimingRequest(
    std::string_view rateText, std::string_view oscillatorText,
    std::string_view sjwText, bool threeSamples, bool toleranceChecked) {
    // A negative rate or oscillator only ever gave negative rates; "-0" is 0.
    const double rate = ReadNumber(rateText) * kRateScale;
    if (!std::isfinite(rate) || rate < 0.0) return std::unexpected(RequestError::RateOutOfRange);

    const double oscillator = ReadNumber(oscillatorText) * kOscillatorScale;
    if (!std::isfinite(oscillator) || oscillator < 0.0) {
        return std::unexpected(RequestError::OscillatorOutOfRange);
    }
    // Below about 7e-298 Hz a time quantum in ns is beyond the double range,
    // and a setting's details would show it as infinite.
    if (oscillator > 0.0 && !std::isfinite(kLongestTimeQuantumNsHz / oscillator)) {
        return std::unexpected(RequestError::OscillatorOutOfRange);
    }

    // Any other SJW gives a CNF1 whose SJW field overflows into the prescaler
    // bits or beyond the byte: a register value that cannot be written.
    const double sjw = RoundHalfEven(ReadNumber(sjwText));
    if (!(sjw >= kMinSjw && sjw <= kMaxSjw)) return std::unexpected(RequestError::SjwOutOfRange);

    if (rate == 0.0 && oscillator == 0.0) {
        return std::unexpected(RequestError::ZeroRateAndOscillator);
    }

    const float tolerance = toleranceChecked ? kTolerance : 0.0f;
    return TimingRequest{
        .TargetRate = rate,
        .OscillatorHz = oscillator,
        .Sjw = static_cast<std::int16_t>(sjw),
        .ThreeSamples = threeSamples,
        .Tolerance = tolerance,
        .LowFactor = 1.0f - tolerance,
        .HighFactor = 1.0f + tolerance,
    };
}

}  // namespace calc
