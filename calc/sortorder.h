#pragma once
// Sorting of table rows by one column, as a header press sorts them: two
// cells compare as numbers when both read as numbers, otherwise as text by
// code point. To keep the order total whatever the cells hold, empty cells
// come first, then numbers, then other texts; within each class the
// comparison is the natural one. Every front end sorts with these, so the
// window and the page put rows in the same order. Standard library only.

#include <string_view>
#include <vector>

namespace calc {

// How the cells of a column read as numbers.
enum class CellReading {
    Decimal,      // "-12.5", "0.1001%": the decimal value ("%" is ignored)
    Hexadecimal,  // "B0", "-3D": the value in base 16 (register columns)
    Text,         // never a number
};

// How the results table's column 0 ... 7 reads, as columns.h's Columns says:
// the register values CNF1 ... CNF3 by value in base 16, the segment split as
// text, the others as decimals. Decimal for any other column.
// Example: ResultColumnReading(2) == CellReading::Hexadecimal,
// ResultColumnReading(4) == CellReading::Text.
CellReading ResultColumnReading(int column);

struct SortKey {
    int rank = 0;       // 0 empty, 1 number, 2 text
    double number = 0;  // the value when rank is 1
    std::string_view text;
};

// The key of one cell; text refers to the cell.
// Example: ReadKey("0.1001%", CellReading::Decimal) has rank 1, number 0.1001;
// ReadKey("16:1:7:7", CellReading::Decimal) has rank 2.
SortKey ReadKey(std::string_view cell, CellReading reading);

// Whether key a comes before key b in ascending order.
// Example: an empty cell's key comes before any number's, a number's before
// any text's.
inline bool KeyLess(const SortKey& a, const SortKey& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.rank == 1) return a.number < b.number;
    // UTF-8 byte order is code point order.
    return a.text < b.text;
}

// Stable order of cells: result[i] is the index of the cell that comes i-th.
// Equal cells keep their order in both directions.
// Example: SortedOrder({"B0", "9", "", "x"}, CellReading::Hexadecimal, false)
// == {2, 1, 0, 3}.
std::vector<int> SortedOrder(const std::vector<std::string_view>& cells, CellReading reading, bool descending);

}  // namespace calc
