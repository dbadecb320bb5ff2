#include "headersort.h"

#include "resultsgrid.h"

namespace headersort {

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

    ResultsModel& model = *grid.Model();
    const auto& sorted = model.Sort();
    const bool ascending = !(sorted && sorted->column == col && sorted->ascending);

    grid.SetCol(col);
    grid.Sort(ascending ? ResultsGrid::SortMode::GenericAscending : ResultsGrid::SortMode::GenericDescending);
    model.SetSort(ResultsModel::SortState{.column = col, .ascending = ascending});
}

}  // namespace headersort
