#include "decimal.h"

#include "text.h"

#include <cmath>
#include <version>

// Floating-point std::from_chars is there where the library announces it;
// libc++ for WebAssembly does not have it, and its C library's strtod (also
// correctly rounded, and also independent of the locale for this form) is
// used there instead.
#if defined(__cpp_lib_to_chars)
#include <charconv>
#else
#include <cerrno>
#include <cstdlib>
#include <string>
#endif

namespace calc {
namespace {

using text::IsDigit;

// Whether the literal has the form DecimalValue reads, and whether any of its
// mantissa digits is not 0.
bool IsPlainDecimal(std::string_view literal, bool& nonZero) {
    std::size_t i = literal.starts_with('-') ? 1 : 0;
    std::size_t digits = 0;
    nonZero = false;
    for (; i < literal.size() && IsDigit(literal[i]); ++i, ++digits) nonZero |= literal[i] != '0';
    if (i < literal.size() && literal[i] == '.') {
        for (++i; i < literal.size() && IsDigit(literal[i]); ++i, ++digits) {
            nonZero |= literal[i] != '0';
        }
    }
    if (digits == 0) return false;
    if (i < literal.size() && (literal[i] == 'e' || literal[i] == 'E')) {
        ++i;
        if (i < literal.size() && (literal[i] == '-' || literal[i] == '+')) ++i;
        const std::size_t start = i;
        while (i < literal.size() && IsDigit(literal[i])) ++i;
        if (i == start) return false;
    }
    return i == literal.size();
}

}  // namespace

std::optional<double> DecimalValue(std::string_view literal) {
    bool nonZero = false;
    if (!IsPlainDecimal(literal, nonZero)) return std::nullopt;
    double value = 0.0;
#if defined(__cpp_lib_to_chars)
    const auto [end, ec] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
    if (ec != std::errc() || end != literal.data() + literal.size()) return std::nullopt;
#else
    const std::string text(literal);
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return std::nullopt;
#endif
    // Both report a value beyond the range as an error; strtod also reports
    // subnormal results, which from_chars returns as they are.
    if (std::isinf(value) || (value == 0.0 && nonZero)) return std::nullopt;
    return value;
}

}  // namespace calc
