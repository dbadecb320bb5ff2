#include "headersort.h"

#include "resultsgrid.h"

#include <string>
#include <string_view>

namespace headersort {
namespace {

bool EndsWithMark(std::string_view text) {
    return text.ends_with(kAscendingMark) || text.ends_with(kDescendingMark);
}

}  // namespace

void HeaderMouseDown(ResultsGrid& grid, int x, int y) {
    if (y > grid.RowHeight(0)) return;

    const int lastCol = grid.Cols() - 1;
    int col = 0;
    int right = grid.ColWidth(0);
    while (x > right && col != lastCol) {
        ++col;
        right += grid.ColWidth(col);
    }
    if (x > right) return;

    const bool ascending = !std::string_view(grid.TextMatrix(0, col)).ends_with(kAscendingMark);

    const int cols = grid.Cols();
    for (int c = 0; c < cols; ++c) {
        std::string text = grid.TextMatrix(0, c);
        if (EndsWithMark(text)) {
            // Both marks are three bytes in UTF-8.
            text.resize(text.size() - std::string_view(kAscendingMark).size());
            grid.SetTextMatrix(0, c, std::move(text));
        }
    }

    grid.SetCol(col);
    grid.Sort(ascending ? ResultsGrid::SortMode::GenericAscending
                        : ResultsGrid::SortMode::GenericDescending);
    grid.SetTextMatrix(0, col, grid.TextMatrix(0, col) + (ascending ? kAscendingMark
                                                                    : kDescendingMark));
}

}  // namespace headersort
