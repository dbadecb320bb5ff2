#pragma once

#include <QAbstractTableModel>

#include <span>
#include <string>
#include <vector>

// The cell texts of the results grid, row 0 being the header row. Qt sees the
// header row as horizontal header data and grid rows 1... as its rows 0...
// Storage is lazy: rows past the last one written hold nothing, and a row
// holds no cells until one is written, so pre-sizing the grid to 20000 rows
// costs nothing until rows are filled.
class ResultsModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ResultsModel(QObject* parent = nullptr);

    int GridRows() const { return rowCount_; }
    int GridCols() const { return cols_; }
    // Growing appends empty rows or columns; shrinking drops them from the
    // end; the cells that remain are kept. At least the header row and one
    // column always remain.
    void SetGridRows(int rows);
    void SetGridCols(int cols);

    // UTF-8 text of a cell; empty outside the grid.
    const std::string& Text(int row, int col) const;
    void SetText(int row, int col, std::string text);
    // Moves texts into row from column firstCol on, as one change; texts
    // beyond the last column are dropped.
    void SetRowTexts(int row, int firstCol, std::span<std::string> texts);

    // Between BeginBatch and EndBatch the changes reach views as one reset
    // instead of one signal each. Batches nest.
    void BeginBatch();
    void EndBatch();

    // Reorders the data rows: the row at grid row order[i] moves to grid row
    // i + 1. order must hold every data row once.
    void PermuteDataRows(const std::vector<int>& order);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<std::vector<std::string>> rows_;  // at most rowCount_ rows
    int rowCount_ = 1;
    int cols_ = 1;
    int batchDepth_ = 0;
};
