#pragma once

#include "bus.h"
#include "explain.h"
#include "language.h"
#include "sortorder.h"
#include "table.h"
#include "timing.h"

#include <QAbstractTableModel>

#include <optional>
#include <span>
#include <string>
#include <vector>

// The results grid, row 0 being the header row. Qt sees the header row as
// horizontal header data and grid rows 1... as its rows 0...
// The model owns the calculated settings the data rows show: a row's cell
// texts and its sort keys are made from its setting when first asked for
// (the texts calc formats for it), and tooltips, the recommended row's tint
// and the out-of-date look are computed from the setting when a view asks;
// all of them follow the row when rows are sorted. Rows without a setting
// (the start-up table's blank rows) hold the texts written into them.
// Storage is lazy: rows past the last one written hold nothing, and a row
// holds no cells until one is written, so pre-sizing the grid to 20000 rows
// costs nothing until rows are filled.
// The header row holds the column titles as written; which column the rows
// are sorted by, and which way, is kept beside them and shown as a mark at
// the end of that column's title.
// Looks:
// a row unfit for the bus has a warning icon in kBusMarkColumn and, while
// current, a red-brown text; out-of-date rows are grey; the recommended row
// has a tinted background. Cell texts never change with these looks.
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

    // UTF-8 text of a cell as shown; empty outside the grid. A data row
    // with a setting shows the texts calc formats for it; the sorted
    // column's header shows its title and the sort mark.
    const std::string& Text(int row, int col) const;
    // Writing a cell replaces what it shows (a row with a setting keeps its
    // other cells as shown; a header keeps the title as written, and the
    // column is no longer marked as sorted).
    void SetText(int row, int col, std::string text);
    // Moves texts into row from column firstCol on, as one change; texts
    // beyond the last column are dropped.
    void SetRowTexts(int row, int firstCol, std::span<std::string> texts);

    // The column the rows were last sorted by and the direction, shown as
    // calc::AscendingMark or calc::DescendingMark after that header's
    // title; none after a header's title is written.
    struct SortState {
        int column = 0;
        bool ascending = true;
    };
    const std::optional<SortState>& Sort() const { return sort_; }
    void SetSort(std::optional<SortState> sort);

    // Reorders the data rows, stably, by the cells of column col read as
    // reading says (calc::SortedOrder's order).
    void SortDataRows(int col, calc::CellReading reading, bool descending);

    // Between BeginBatch and EndBatch the changes reach views as one reset
    // instead of one signal each. Batches nest.
    void BeginBatch();
    void EndBatch();

    // Reorders the data rows: the row at grid row order[i] moves to grid row
    // i + 1. order must hold every data row once.
    void PermuteDataRows(const std::vector<int>& order);

    // What the data rows show: the table's row i is in grid row i + 1,
    // numbered i + 1 in column 0, until rows are reordered, and stays with
    // its row afterwards, on the bus it was calculated for; the texts written
    // into data rows before are dropped. Also makes the rows current (not
    // out of date) and clears the empty-table hint. The number of rows is
    // the caller's.
    void SetSettings(calc::Table table);
    // No settings: the rows are plain texts (the start-up table, a refusal),
    // as they were shown.
    void ClearSettings();
    // The setting shown in grid row row, or nullptr.
    const calc::TimingResult* Setting(int row) const;
    const std::optional<calc::TimingRequest>& Request() const { return request_; }
    // The bus of the last settings shown (kept after ClearSettings).
    const calc::BusRequest& Bus() const { return bus_; }
    // Whether the setting in grid row row is fit for the bus; true for rows
    // without a setting.
    bool FitsBus(int row) const;
    bool IsRecommended(int row) const;
    bool HasSettings() const { return table_ && !table_->Empty(); }
    // Whether changes are being gathered into one reset (see BeginBatch).
    bool InBatch() const { return batchDepth_ > 0; }

    // The language of the tooltips and hints.
    void SetLanguage(calc::Language language);
    calc::Language Language() const { return language_; }

    // The rows were computed from inputs that have changed since: they are
    // shown dimmed and say so in their tooltips.
    void SetStale(bool stale);
    bool Stale() const { return stale_; }

    // Why a calculation found nothing, or why no row it found is fit for the
    // bus and what would be (UTF-8); shown in the table's empty area, and in
    // every row's description after the row's own faults, as lines (the
    // hint itself as one line when none are given).
    void SetEmptyHint(std::string hint, std::vector<std::string> lines = {});
    const std::string& EmptyHint() const { return emptyHint_; }

    // The description of grid row row (its tooltip), or empty.
    QString RowDescription(int row) const;

    // The column whose cells carry the mark of a row unfit for the bus (a
    // warning icon as Qt::DecorationRole): the segment split, which holds
    // the propagation segment and phase segment 1 the rules are about.
    static constexpr int kBusMarkColumn = calc::ColumnIndex(calc::Column::Segments);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The settings, the stale state or the empty-table hint changed.
    void DescriptionsChanged();

private:
    // texts: the data rows' texts changed too.
    void EmitDescriptionsChanged(bool texts = false);
    // The index into the table of grid row row's setting, or -1.
    int ResultOf(int row) const;

    // Makes grid row row hold its texts, as shown, so that one can be written.
    void KeepShownTexts(int row);
    void UpdateSortedTitle();

    // Written texts, at most rowCount_ rows: the header's titles, and the
    // cells of data rows without a setting or written to.
    std::vector<std::vector<std::string>> rows_;
    std::optional<SortState> sort_;
    std::string sortedTitle_;  // the sorted column's title and mark
    // The settings shown and their texts; none before the first calculation
    // and after ClearSettings.
    std::optional<calc::Table> table_;
    std::optional<calc::TimingRequest> request_;  // table_'s request
    calc::BusRequest bus_;
    std::vector<int> resultOfRow_;  // grid row - 1 -> index into the table, or -1
    calc::Language language_ = calc::Language::Chinese;
    bool stale_ = false;
    std::string emptyHint_;
    std::vector<std::string> hintLines_;
    int rowCount_ = 1;
    int cols_ = 1;
    int batchDepth_ = 0;
};
