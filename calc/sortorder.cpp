#include "sortorder.h"

#include "columns.h"
#include "decimal.h"
#include "text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <numeric>
#include <string>

namespace calc {
namespace {

constexpr auto IsDecimalDigit = text::IsDigit;
using text::IsHexDigit;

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

    // Up to 15 digits the integer of all digits and the power of ten are exact
    // doubles, so one division gives the correctly rounded value, the same
    // double as DecimalValue, only faster.
    std::uint64_t integer = 0;
    int count = 0;
    int fraction = 0;
    bool afterPoint = false;
    for (std::size_t k = start; k < cell.size(); ++k) {
        if (cell[k] == '.') {
            afterPoint = true;
            continue;
        }
        integer = integer * 10 + static_cast<std::uint64_t>(cell[k] - '0');
        fraction += afterPoint ? 1 : 0;
        if (++count > 15) break;
    }
    if (count <= 15) {
        constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        value = static_cast<double>(integer) / kPowers[fraction];
        if (start == 1) value = -value;
        return true;
    }
    const auto nearest = DecimalValue(cell);
    if (nearest) value = *nearest;
    return nearest.has_value();
}

// A whole cell of the form [-]hexdigits.
bool ReadHexadecimal(std::string_view cell, double& value) {
    const bool negative = cell.starts_with('-');
    if (negative) cell.remove_prefix(1);
    if (cell.empty() || !std::all_of(cell.begin(), cell.end(), IsHexDigit)) return false;
    unsigned long long magnitude = 0;
    const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), magnitude, 16);
    if (ec != std::errc() || end != cell.data() + cell.size()) return false;
    value = negative ? -static_cast<double>(magnitude) : static_cast<double>(magnitude);
    return true;
}

}  // namespace

CellReading ResultColumnReading(int column) {
    if (column < 0 || column >= ColumnCount) return CellReading::Decimal;
    return Columns[static_cast<std::size_t>(column)].reading;
}

SortKey ReadKey(std::string_view cell, CellReading reading) {
    SortKey key;
    key.text = cell;
    if (cell.empty()) return key;
    const bool number = (reading == CellReading::Decimal && ReadDecimal(cell, key.number)) ||
                        (reading == CellReading::Hexadecimal && ReadHexadecimal(cell, key.number));
    key.rank = number ? 1 : 2;
    return key;
}

std::vector<int> SortedOrder(const std::vector<std::string_view>& cells, CellReading reading, bool descending) {
    std::vector<SortKey> keys;
    keys.reserve(cells.size());
    for (std::string_view cell : cells) keys.push_back(ReadKey(cell, reading));

    std::vector<int> order(cells.size());
    std::iota(order.begin(), order.end(), 0);
    // One sort for both directions: each comparison of its own is a whole
    // merge sort more in the page's module.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return descending ? KeyLess(keys[b], keys[a]) : KeyLess(keys[a], keys[b]); });
    return order;
}

}  // namespace calc
