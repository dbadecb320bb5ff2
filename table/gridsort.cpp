#include "gridsort.h"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <string>

namespace gridsort {
namespace {

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) {
    return IsDecimalDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// A whole cell of the form [-]digits[.digits][%].
bool ReadDecimal(std::string_view cell, double& value) {
    if (!cell.empty() && cell.back() == '%') cell.remove_suffix(1);
    std::size_t i = cell.starts_with('-') ? 1 : 0;
    const std::size_t start = i;
    while (i < cell.size() && IsDecimalDigit(cell[i])) ++i;
    bool digits = i > start;
    if (i < cell.size() && cell[i] == '.') {
        const std::size_t fraction = ++i;
        while (i < cell.size() && IsDecimalDigit(cell[i])) ++i;
        digits = digits || i > fraction;
    }
    if (!digits || i != cell.size()) return false;
    const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), value,
                                           std::chars_format::fixed);
    return ec == std::errc() && end == cell.data() + cell.size();
}

// A whole cell of the form [-]hexdigits.
bool ReadHexadecimal(std::string_view cell, double& value) {
    const bool negative = cell.starts_with('-');
    if (negative) cell.remove_prefix(1);
    if (cell.empty() || !std::all_of(cell.begin(), cell.end(), IsHexDigit)) return false;
    unsigned long long magnitude = 0;
    const auto [end, ec] =
        std::from_chars(cell.data(), cell.data() + cell.size(), magnitude, 16);
    if (ec != std::errc() || end != cell.data() + cell.size()) return false;
    value = negative ? -static_cast<double>(magnitude) : static_cast<double>(magnitude);
    return true;
}

}  // namespace

SortKey ReadKey(std::string_view cell, CellReading reading) {
    SortKey key;
    key.text = cell;
    if (cell.empty()) return key;
    const bool number = (reading == CellReading::Decimal && ReadDecimal(cell, key.number)) ||
                        (reading == CellReading::Hexadecimal && ReadHexadecimal(cell, key.number));
    key.rank = number ? 1 : 2;
    return key;
}

bool KeyLess(const SortKey& a, const SortKey& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.rank == 1) return a.number < b.number;
    // UTF-8 byte order is code point order.
    return a.text < b.text;
}

std::vector<int> SortedOrder(const std::vector<std::string_view>& cells, CellReading reading,
                             bool descending) {
    std::vector<SortKey> keys;
    keys.reserve(cells.size());
    for (std::string_view cell : cells) keys.push_back(ReadKey(cell, reading));

    std::vector<int> order(cells.size());
    std::iota(order.begin(), order.end(), 0);
    if (descending) {
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return KeyLess(keys[b], keys[a]); });
    } else {
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return KeyLess(keys[a], keys[b]); });
    }
    return order;
}

}  // namespace gridsort
