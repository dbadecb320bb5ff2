#include "resultsmodel.h"

#include <algorithm>

namespace {
const std::string kEmpty;
}

ResultsModel::ResultsModel(QObject* parent) : QAbstractTableModel(parent), rows_(1) {}

void ResultsModel::BeginBatch() {
    if (batchDepth_++ == 0) beginResetModel();
}

void ResultsModel::EndBatch() {
    if (batchDepth_ > 0 && --batchDepth_ == 0) endResetModel();
}

void ResultsModel::SetGridRows(int rows) {
    rows = std::max(rows, 1);
    const int old = rowCount_;
    if (rows == old) return;
    const bool signal = batchDepth_ == 0;
    if (rows > old) {
        if (signal) beginInsertRows(QModelIndex(), old - 1, rows - 2);
        rowCount_ = rows;
        if (signal) endInsertRows();
    } else {
        if (signal) beginRemoveRows(QModelIndex(), rows - 1, old - 2);
        rowCount_ = rows;
        if (rows_.size() > static_cast<std::size_t>(rows)) rows_.resize(rows);
        if (signal) endRemoveRows();
    }
}

void ResultsModel::SetGridCols(int cols) {
    cols = std::max(cols, 1);
    const bool signal = batchDepth_ == 0;
    if (cols > cols_) {
        if (signal) beginInsertColumns(QModelIndex(), cols_, cols - 1);
        cols_ = cols;
        if (signal) endInsertColumns();
    } else if (cols < cols_) {
        if (signal) beginRemoveColumns(QModelIndex(), cols, cols_ - 1);
        cols_ = cols;
        for (auto& row : rows_) {
            if (row.size() > static_cast<std::size_t>(cols)) row.resize(cols);
        }
        if (signal) endRemoveColumns();
    }
}

const std::string& ResultsModel::Text(int row, int col) const {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size() || col < 0 || col >= cols_) {
        return kEmpty;
    }
    const auto& cells = rows_[static_cast<std::size_t>(row)];
    return static_cast<std::size_t>(col) < cells.size() ? cells[col] : kEmpty;
}

void ResultsModel::SetText(int row, int col, std::string text) {
    SetRowTexts(row, col, std::span<std::string>(&text, 1));
}

void ResultsModel::SetRowTexts(int row, int firstCol, std::span<std::string> texts) {
    if (row < 0 || row >= GridRows() || firstCol < 0 || firstCol >= cols_) return;
    const int count = std::min(static_cast<int>(texts.size()), cols_ - firstCol);
    if (count <= 0) return;
    if (rows_.size() <= static_cast<std::size_t>(row)) rows_.resize(row + 1);
    auto& cells = rows_[static_cast<std::size_t>(row)];
    if (cells.size() < static_cast<std::size_t>(firstCol + count)) {
        cells.resize(static_cast<std::size_t>(firstCol + count));
    }
    std::move(texts.begin(), texts.begin() + count, cells.begin() + firstCol);
    const int lastCol = firstCol + count - 1;
    if (batchDepth_ > 0) return;
    if (row == 0) {
        emit headerDataChanged(Qt::Horizontal, firstCol, lastCol);
    } else {
        emit dataChanged(index(row - 1, firstCol), index(row - 1, lastCol), {Qt::DisplayRole});
    }
}

void ResultsModel::PermuteDataRows(const std::vector<int>& order) {
    const int dataRows = GridRows() - 1;
    if (static_cast<int>(order.size()) != dataRows || dataRows <= 1) return;

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    rows_.resize(static_cast<std::size_t>(rowCount_));
    std::vector<std::vector<std::string>> moved;
    moved.reserve(order.size());
    std::vector<int> newRowOf(order.size());  // old Qt row -> new Qt row
    for (std::size_t i = 0; i < order.size(); ++i) {
        moved.push_back(std::move(rows_[static_cast<std::size_t>(order[i])]));
        newRowOf[static_cast<std::size_t>(order[i] - 1)] = static_cast<int>(i);
    }
    std::move(moved.begin(), moved.end(), rows_.begin() + 1);

    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before) {
        after.push_back(index(newRowOf[static_cast<std::size_t>(old.row())], old.column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int ResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : GridRows() - 1;
}

int ResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : cols_;
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) {
        return {};
    }
    return QString::fromStdString(Text(index.row() + 1, index.column()));
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    if (orientation == Qt::Horizontal) return QString::fromStdString(Text(0, section));
    return QString::number(section + 1);
}

Qt::ItemFlags ResultsModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
