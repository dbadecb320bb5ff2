#include "controller.h"
#include "messages.h"
#include "timing.h"

#include "echo.h"

#include "decimal.h"
#include "text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace calc {
namespace {

namespace chip = mcp2515;

// The longest time quantum, 2 x 64 oscillator periods, in ns per Hz.
constexpr double kLongestTimeQuantumNsHz = chip::NsPerTqPerBrpHz * chip::Brp.max;

using text::IsDigit;

// Walks a text as if every blank, tab and line feed had been removed first.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}
    // The next character, or '\0' at the end (which no caller takes for a
    // part of a number, as it takes no '\0' of the text).
    char Peek() {
        while (pos_ < text_.size() && text::IsLineBlank(text_[pos_])) ++pos_;
        return pos_ < text_.size() ? text_[pos_] : '\0';
    }
    void Take() { end_ = ++pos_; }
    struct Position {
        std::size_t pos, end;
    };
    Position Mark() const { return {pos_, end_}; }
    void Rewind(Position mark) {
        pos_ = mark.pos;
        end_ = mark.end;
    }
    // Just after the last character taken: blanks after it are not counted.
    std::size_t End() const { return end_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
};

// Reads as ReadNumber does; hasDigits tells whether the text begins with a
// number at all, which a value of 0 alone cannot, and length how much of the
// text the number takes (0 without digits). The value is the number times
// 10^shift, rounded once from its decimal digits.
double Scan(std::string_view text, bool& hasDigits, std::size_t& length, int shift = 0) {
    Reader in(text);
    bool negative = false;
    char c = in.Peek();
    if (c == '+' || c == '-') {
        negative = c == '-';
        in.Take();
        c = in.Peek();
    }

    std::string digits;  // integer and fraction digits, without the point
    while (IsDigit(c)) {
        digits.push_back(c);
        in.Take();
        c = in.Peek();
    }
    const long long integerDigits = static_cast<long long>(digits.size());
    if (c == '.') {
        in.Take();
        c = in.Peek();
        while (IsDigit(c)) {
            digits.push_back(c);
            in.Take();
            c = in.Peek();
        }
    }
    hasDigits = !digits.empty();
    length = 0;
    if (!hasDigits) return 0.0;

    // An exponent counts only when digits follow the "e" and its sign; the
    // value is clamped far beyond the double range so it cannot overflow.
    constexpr long long kExponentClamp = 100000000;
    long long exponent = 0;
    if (c == 'e' || c == 'E') {
        const Reader::Position mark = in.Mark();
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
    length = in.End();
    exponent += shift;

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
        const long long order = integerDigits - static_cast<long long>(firstNonZero) + exponent;
        value = order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

}  // namespace

double RoundHalfEven(double v) {
    // Without depending on the floating-point environment.
    const double below = std::floor(v);
    const double fraction = v - below;  // exact for every finite double
    if (fraction < 0.5) return below;
    if (fraction > 0.5) return below + 1.0;
    return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

namespace {

// Scan, with the blanks and the comma of Chinese input methods (U+3000,
// U+00A0, U+FF0C) read as ASCII ones; length is then in the text as
// AsciiBlanks gives it.
double ScanBlanks(std::string_view text, bool& hasDigits, std::size_t& length) {
    if (std::all_of(text.begin(), text.end(), text::IsAscii)) {
        return Scan(text, hasDigits, length);
    }
    const std::string ascii = AsciiBlanks(text);
    return Scan(ascii, hasDigits, length);
}

}  // namespace

double ReadNumber(std::string_view text) {
    bool hasDigits = false;
    std::size_t length = 0;
    return ScanBlanks(text, hasDigits, length);
}

double ReadNumberScaled(std::string_view text, int powerOfTen) {
    bool hasDigits = false;
    std::size_t length = 0;
    return Scan(text, hasDigits, length, powerOfTen);
}

bool BeginsWithNumber(std::string_view text) {
    bool hasDigits = false;
    std::size_t length = 0;
    ScanBlanks(text, hasDigits, length);
    return hasDigits;
}

std::size_t ReadNumberLength(std::string_view text) {
    bool hasDigits = false;
    std::size_t length = 0;
    ScanBlanks(text, hasDigits, length);
    return length;
}

std::string TolerancePercentText() { return FormatTrimmed(static_cast<double>(ToleranceFraction) * 100.0, 6); }

std::string_view RequestErrorMessage(RequestError error, Language language) {
    switch (error) {
        case RequestError::SjwOutOfRange: {
            // Filled in once per language, so the text outlives every caller.
            const auto say = [](Language l) {
                return Say(Msg::SjwOutOfRange, l, {FormatInt(mcp2515::Sjw.min), FormatInt(mcp2515::Sjw.max)});
            };
            static const std::string chinese = say(Language::Chinese), english = say(Language::English);
            return language == Language::English ? english : chinese;
        }
        case RequestError::RateOutOfRange:
            return Pattern(Msg::RateOutOfRange, language);
        case RequestError::OscillatorOutOfRange:
            return Pattern(Msg::OscillatorOutOfRange, language);
        case RequestError::ZeroRateAndOscillator:
            return Pattern(Msg::ZeroRateAndOscillator, language);
        case RequestError::RateBelowLowest: {
            const auto say = [](Language l) {
                return Say(Msg::RateBelowLowest, l,
                           {FormatTrimmed(LowestTargetRateBps / RateScale, 6), FormatTrimmed(LowestTargetRateBps, 6)});
            };
            static const std::string chinese = say(Language::Chinese), english = say(Language::English);
            return language == Language::English ? english : chinese;
        }
    }
    return Pattern(Msg::CannotCalculate, language);
}

std::expected<double, RequestError> ReadOscillatorHz(std::string_view oscillatorText) {
    // The Hz from the decimal digits at once: "16.1" is 16,100,000 Hz exactly,
    // where 16.1 as a double times 10^6 would be 16,100,000.000000002.
    const double oscillator = ReadNumberScaled(oscillatorText, 6);
    if (!std::isfinite(oscillator) || oscillator < 0.0) {
        return std::unexpected(RequestError::OscillatorOutOfRange);
    }
    // Below about 7e-298 Hz a time quantum in ns is beyond the double range,
    // and a setting's details would show it as infinite.
    if (oscillator > 0.0 && !std::isfinite(kLongestTimeQuantumNsHz / oscillator)) {
        return std::unexpected(RequestError::OscillatorOutOfRange);
    }
    return oscillator;
}

std::expected<TimingRequest, RequestError> MakeTimingRequest(std::string_view rateText, std::string_view oscillatorText,
                                                             std::string_view sjwText, bool threeSamples,
                                                             bool toleranceChecked) {
    // A negative rate or oscillator only ever gave negative rates; "-0" is 0.
    const double rate = ReadNumber(rateText) * RateScale;
    if (!std::isfinite(rate) || rate < 0.0) return std::unexpected(RequestError::RateOutOfRange);

    const auto oscillatorHz = ReadOscillatorHz(oscillatorText);
    if (!oscillatorHz) return std::unexpected(oscillatorHz.error());
    const double oscillator = *oscillatorHz;

    // Any other SJW gives a CNF1 whose SJW field overflows into the prescaler
    // bits or beyond the byte: a register value that cannot be written.
    const double sjw = RoundHalfEven(ReadNumber(sjwText));
    if (!(sjw >= chip::Sjw.min && sjw <= chip::Sjw.max)) return std::unexpected(RequestError::SjwOutOfRange);

    if (rate == 0.0 && oscillator == 0.0) {
        return std::unexpected(RequestError::ZeroRateAndOscillator);
    }

    const float tolerance = toleranceChecked ? ToleranceFraction : 0.0f;
    return TimingRequest{
        .TargetRate = rate,
        .OscillatorHz = oscillator,
        .Sjw = static_cast<int>(sjw),
        .ThreeSamples = threeSamples,
        .Tolerance = tolerance,
        .LowFactor = 1.0f - tolerance,
        .HighFactor = 1.0f + tolerance,
    };
}

}  // namespace calc
