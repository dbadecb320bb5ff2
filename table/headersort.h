#pragma once

#include "timing.h"

class ResultsGrid;

namespace headersort {

inline constexpr auto& kAscendingMark = calc::AscendingMark;
inline constexpr auto& kDescendingMark = calc::DescendingMark;

// A mouse press on the grid at x, y (twips from its top-left corner). A
// press in the header row sorts the data rows by the pressed column,
// ascending unless the header already carries the ascending mark, and marks
// that header with "▲" or "▼"; every other mark is removed. Presses below the
// header or right of the last column change nothing.
void HeaderMouseDown(ResultsGrid& grid, int x, int y);

}  // namespace headersort
