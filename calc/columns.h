#pragma once
// The results table's columns in one place: for each, its header and its
// description (both in messages, in both languages) and how its cells read
// when a header press sorts them. The table, the exports, quillon-calc and
// the page take the number, order and meaning of the columns from here.
// Standard library only.

#include "language.h"
#include "messages.h"
#include "sortorder.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace calc {

// The columns, in the order the table shows them.
enum class Column {
    Number,       // "1": the result's number in search order
    Cnf1,         // "3": CNF1 in hexadecimal
    Cnf2,         // "B0"
    Cnf3,         // "6"
    Segments,     // "16:1:7:7": Nbt:PropSeg:PhaseSeg1:PhaseSeg2
    SamplePoint,  // "56.25%"
    ActualRate,   // "125.00": kbps
    Error,        // "0.0000%"
};

// The number of columns.
// Example: ColumnCount == 8.
inline constexpr int ColumnCount = static_cast<int>(Column::Error) + 1;

// A column's position, 0 ... ColumnCount - 1, for indexing a row's texts or
// a grid's columns.
// Example: ColumnIndex(Column::Segments) == 4.
constexpr int ColumnIndex(Column column) { return static_cast<int>(column); }

// What a column is.
struct ColumnEntry {
    Column column;
    Msg header;           // the header text
    Msg description;      // the header's tooltip
    CellReading reading;  // how its cells compare when sorted
};

// Every column, in order: the register values sort by value in base 16, the
// segment split as text, the others as decimals.
// Example: Columns[4].reading == CellReading::Text.
inline constexpr std::array<ColumnEntry, ColumnCount> Columns = {{
    {Column::Number, Msg::HeaderNumber, Msg::Column0, CellReading::Decimal},
    {Column::Cnf1, Msg::HeaderCnf1, Msg::Column1, CellReading::Hexadecimal},
    {Column::Cnf2, Msg::HeaderCnf2, Msg::Column2, CellReading::Hexadecimal},
    {Column::Cnf3, Msg::HeaderCnf3, Msg::Column3, CellReading::Hexadecimal},
    {Column::Segments, Msg::HeaderSegments, Msg::Column4, CellReading::Text},
    {Column::SamplePoint, Msg::HeaderSamplePoint, Msg::Column5, CellReading::Decimal},
    {Column::ActualRate, Msg::HeaderActualRate, Msg::Column6, CellReading::Decimal},
    {Column::Error, Msg::HeaderError, Msg::Column7, CellReading::Decimal},
}};

constexpr bool ColumnsInOrder() {
    for (std::size_t i = 0; i < Columns.size(); ++i) {
        if (Columns[i].column != static_cast<Column>(i)) return false;
    }
    return true;
}
static_assert(ColumnsInOrder(), "one entry per column, in the order of Column");

// The cell texts of one table row, one per column.
using RowTexts = std::array<std::string, ColumnCount>;

// A row's text in a column.
// Example: CellText(FormatResultRow(1, firstDefaultResult), Column::Segments) == "16:1:7:7".
inline const std::string& CellText(const RowTexts& row, Column column) {
    return row[static_cast<std::size_t>(ColumnIndex(column))];
}

// The column headers in a language, in column order.
// Example: ResultHeadersIn(Language::English)[7] == "Error",
// ResultHeadersIn(Language::Chinese)[0] == "序号".
const std::array<std::string_view, ColumnCount>& ResultHeadersIn(Language language);

}  // namespace calc
