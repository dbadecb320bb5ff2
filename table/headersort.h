#pragma once

#include "timing.h"

class ResultsGrid;

namespace headersort {

inline constexpr auto& kAscendingMark = calc::AscendingMark;
inline constexpr auto& kDescendingMark = calc::DescendingMark;

// A mouse press on the grid at x, y (twips from its top-left corner). A
// press in the header row sorts the data rows by the pressed column,
// ascending unless the rows are sorted ascending by that column already, and
// keeps that as the model's sort state, which shows "▲" or "▼" after that
// header's title only. Presses below the header or right of the last column
// change nothing.
void HeaderMouseDown(ResultsGrid& grid, int x, int y);

}  // namespace headersort
