#pragma once
// Row numbers of the results grid against the rows behind it. The grid's
// row 0 is its header, so the data row at index i (a row of the model as Qt
// sees it, or a result in the order the search listed it, before any sort)
// is grid row i + 1.

// Example: GridRow(0) == 1, the first data row; DataIndex(1) == 0.
constexpr int GridRow(int dataIndex) { return dataIndex + 1; }
constexpr int DataIndex(int gridRow) { return gridRow - 1; }
