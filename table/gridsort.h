#pragma once
// Generic sorting of grid rows by one column: two cells compare as numbers
// when both read as numbers, otherwise as text by code point. To keep the
// order total whatever the cells hold, empty cells come first, then numbers,
// then other texts; within each class the comparison is the natural one.

#include <string_view>
#include <vector>

namespace gridsort {

// How the cells of a column read as numbers.
enum class CellReading {
    Decimal,      // "-12.5", "0.1001%": the decimal value ("%" is ignored)
    Hexadecimal,  // "B0", "-3D": the value in base 16 (register columns)
    Text,         // never a number
};

struct SortKey {
    int rank = 0;        // 0 empty, 1 number, 2 text
    double number = 0;   // the value when rank is 1
    std::string_view text;
};

SortKey ReadKey(std::string_view cell, CellReading reading);
inline bool KeyLess(const SortKey& a, const SortKey& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.rank == 1) return a.number < b.number;
    // UTF-8 byte order is code point order.
    return a.text < b.text;
}

// Stable order of cells: result[i] is the index of the cell that comes i-th.
// Equal cells keep their order in both directions.
std::vector<int> SortedOrder(const std::vector<std::string_view>& cells, CellReading reading,
                             bool descending);

}  // namespace gridsort
