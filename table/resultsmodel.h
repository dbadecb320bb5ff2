#pragma once

#include "bus.h"
#include "explain.h"
#include "language.h"
#include "timing.h"

#include <QAbstractTableModel>

#include <optional>
#include <span>
#include <string>
#include <vector>

// The cell texts of the results grid, row 0 being the header row. Qt sees the
// header row as horizontal header data and grid rows 1... as its rows 0...
// Storage is lazy: rows past the last one written hold nothing, and a row
// holds no cells until one is written, so pre-sizing the grid to 20000 rows
// costs nothing until rows are filled.
// The model also knows which calculated setting each data row shows, so that
// tooltips, the recommended row's tint and the out-of-date look are computed
// from the row itself when a view asks (and follow it when rows are sorted):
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

    // What the data rows show: results[i] is in grid row i + 1 until rows are
    // reordered, and stays with its row afterwards, on the bus it was
    // calculated for. recommended indexes results. Also makes the rows current
    // (not out of date) and clears the empty-table hint.
    void SetSettings(const calc::TimingRequest& request, const calc::BusRequest& bus,
                     std::vector<calc::TimingResult> results,
                     std::optional<calc::Recommendation> recommended);
    // No settings: the rows are plain texts (the start-up table, a refusal).
    void ClearSettings();
    // The setting shown in grid row row, or nullptr.
    const calc::TimingResult* Setting(int row) const;
    const std::optional<calc::TimingRequest>& Request() const { return request_; }
    const calc::BusRequest& Bus() const { return bus_; }
    // Whether the setting in grid row row is fit for the bus; true for rows
    // without a setting.
    bool FitsBus(int row) const;
    bool IsRecommended(int row) const;
    bool HasSettings() const { return !results_.empty(); }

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
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The settings, the stale state or the empty-table hint changed.
    void DescriptionsChanged();

private:
    void EmitDescriptionsChanged();

    std::vector<std::vector<std::string>> rows_;  // at most rowCount_ rows
    std::optional<calc::TimingRequest> request_;
    std::vector<calc::TimingResult> results_;
    std::vector<int> resultOfRow_;  // grid row - 1 -> index into results_, or -1
    calc::BusRequest bus_;
    std::optional<calc::Recommendation> recommended_;
    calc::Language language_ = calc::Language::Chinese;
    bool stale_ = false;
    std::string emptyHint_;
    std::vector<std::string> hintLines_;
    int rowCount_ = 1;
    int cols_ = 1;
    int batchDepth_ = 0;
};
