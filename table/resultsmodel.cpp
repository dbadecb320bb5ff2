#include "resultsmodel.h"

#include "explain.h"
#include "gridrows.h"
#include "utf8.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QStyle>
#include <QTextDocument>

#include <algorithm>
#include <cstdlib>

namespace {
const std::string kEmpty;

// Red-brown, apart from the grey of out-of-date rows and the highlight tint
// of the recommended one; lighter on a dark base so that it stays readable.
QColor UnfitColour() {
    const bool dark = QGuiApplication::palette().color(QPalette::Base).lightness() < 128;
    return dark ? QColor(0xE0, 0x8A, 0x60) : QColor(0xA0, 0x3C, 0x14);
}

// Hue apart from h, in degrees 0 ... 180; a grey has every hue.
int HueDistance(const QColor& a, const QColor& b) {
    if (a.hsvSaturation() < 40 || b.hsvSaturation() < 40) return 180;
    const int d = std::abs(a.hsvHue() - b.hsvHue()) % 360;
    return std::min(d, 360 - d);
}

// The recommended row's background: a green wash, or an amber one where a
// selection colour is green, so that it never looks like a selected row,
// focused or not; light on a light base, dark on a dark one.
QColor RecommendedTint() {
    const QPalette palette = QGuiApplication::palette();
    const bool dark = palette.color(QPalette::Base).lightness() < 128;
    const QColor washes[] = {dark ? QColor(0x2E, 0x58, 0x2E) : QColor(0xD6, 0xF0, 0xC6),
                             dark ? QColor(0x66, 0x50, 0x1A) : QColor(0xF6, 0xE4, 0xAE)};
    for (const QColor& wash : washes) {
        bool apart = true;
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            apart = apart && HueDistance(wash, palette.color(group, QPalette::Highlight)) >= 60;
        }
        if (apart) return wash;
    }
    return washes[0];
}

// The style's warning sign, as message boxes show it.
QVariant UnfitIcon() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return {};
    return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
}
}  // namespace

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
        if (signal) beginInsertRows(QModelIndex(), DataIndex(old), DataIndex(rows - 1));
        rowCount_ = rows;
        if (signal) endInsertRows();
    } else {
        if (signal) beginRemoveRows(QModelIndex(), DataIndex(rows), DataIndex(old - 1));
        rowCount_ = rows;
        if (rows_.size() > static_cast<std::size_t>(rows)) rows_.resize(rows);
        if (resultOfRow_.size() > static_cast<std::size_t>(DataIndex(rows))) resultOfRow_.resize(DataIndex(rows));
        if (signal) endRemoveRows();
    }
}

void ResultsModel::SetGridCols(int cols) {
    cols = std::max(cols, 1);
    if (sort_ && sort_->column >= cols) sort_.reset();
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

int ResultsModel::ResultOf(int row) const {
    if (row < 1 || static_cast<std::size_t>(DataIndex(row)) >= resultOfRow_.size()) return -1;
    return resultOfRow_[static_cast<std::size_t>(DataIndex(row))];
}

const std::string& ResultsModel::Text(int row, int col) const {
    if (row < 0 || row >= rowCount_ || col < 0 || col >= cols_) return kEmpty;
    if (row == 0 && sort_ && sort_->column == col) return sortedTitle_;
    const bool written = static_cast<std::size_t>(row) < rows_.size() && !rows_[static_cast<std::size_t>(row)].empty();
    if (!written) {
        const int result = ResultOf(row);
        if (result < 0 || col >= calc::ColumnCount) return kEmpty;
        return table_->Texts(static_cast<std::size_t>(result))[static_cast<std::size_t>(col)];
    }
    const auto& cells = rows_[static_cast<std::size_t>(row)];
    return static_cast<std::size_t>(col) < cells.size() ? cells[col] : kEmpty;
}

void ResultsModel::KeepShownTexts(int row) {
    if (rows_.size() <= static_cast<std::size_t>(row)) rows_.resize(row + 1);
    auto& cells = rows_[static_cast<std::size_t>(row)];
    const int result = ResultOf(row);
    if (!cells.empty() || result < 0) return;
    const calc::RowTexts& texts = table_->Texts(static_cast<std::size_t>(result));
    cells.assign(texts.begin(), texts.begin() + std::min(cols_, calc::ColumnCount));
}

void ResultsModel::SetText(int row, int col, std::string text) {
    SetRowTexts(row, col, std::span<std::string>(&text, 1));
}

void ResultsModel::SetRowTexts(int row, int firstCol, std::span<std::string> texts) {
    if (row < 0 || row >= GridRows() || firstCol < 0 || firstCol >= cols_) return;
    const int count = std::min(static_cast<int>(texts.size()), cols_ - firstCol);
    if (count <= 0) return;
    KeepShownTexts(row);
    auto& cells = rows_[static_cast<std::size_t>(row)];
    if (cells.size() < static_cast<std::size_t>(firstCol + count)) {
        cells.resize(static_cast<std::size_t>(firstCol + count));
    }
    std::move(texts.begin(), texts.begin() + count, cells.begin() + firstCol);
    const int lastCol = firstCol + count - 1;
    // A title written over the sorted column's replaces its mark too.
    if (row == 0 && sort_ && sort_->column >= firstCol && sort_->column <= lastCol) sort_.reset();
    if (batchDepth_ > 0) return;
    if (row == 0) {
        emit headerDataChanged(Qt::Horizontal, firstCol, lastCol);
    } else {
        emit dataChanged(index(DataIndex(row), firstCol), index(DataIndex(row), lastCol), {Qt::DisplayRole});
    }
}

void ResultsModel::UpdateSortedTitle() {
    if (!sort_) return;
    const auto& titles = rows_[0];
    const auto column = static_cast<std::size_t>(sort_->column);
    sortedTitle_ = column < titles.size() ? titles[column] : std::string();
    sortedTitle_ += sort_->ascending ? calc::AscendingMark : calc::DescendingMark;
}

void ResultsModel::SetSort(std::optional<SortState> sort) {
    if (sort && (sort->column < 0 || sort->column >= cols_)) sort.reset();
    const std::optional<SortState> old = sort_;
    sort_ = sort;
    UpdateSortedTitle();
    if (batchDepth_ > 0) return;
    if (old) emit headerDataChanged(Qt::Horizontal, old->column, old->column);
    if (sort_ && (!old || old->column != sort_->column)) {
        emit headerDataChanged(Qt::Horizontal, sort_->column, sort_->column);
    }
}

void ResultsModel::SortDataRows(int col, calc::CellReading reading, bool descending) {
    const int rows = GridRows();
    if (rows <= 2 || col < 0 || col >= cols_) return;
    std::vector<std::string_view> cells;
    cells.reserve(static_cast<std::size_t>(rows - 1));
    for (int row = 1; row < rows; ++row) cells.emplace_back(Text(row, col));
    std::vector<int> order = calc::SortedOrder(cells, reading, descending);
    for (int& index : order) index = GridRow(index);
    PermuteDataRows(order);
}

void ResultsModel::PermuteDataRows(const std::vector<int>& order) {
    const int dataRows = DataIndex(GridRows());
    if (static_cast<int>(order.size()) != dataRows || dataRows <= 1) return;

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    rows_.resize(static_cast<std::size_t>(rowCount_));
    std::vector<std::vector<std::string>> moved;
    moved.reserve(order.size());
    std::vector<int> newRowOf(order.size());  // old Qt row -> new Qt row
    for (std::size_t i = 0; i < order.size(); ++i) {
        moved.push_back(std::move(rows_[static_cast<std::size_t>(order[i])]));
        newRowOf[static_cast<std::size_t>(DataIndex(order[i]))] = static_cast<int>(i);
    }
    std::move(moved.begin(), moved.end(), rows_.begin() + GridRow(0));
    if (!resultOfRow_.empty()) {
        resultOfRow_.resize(order.size(), -1);
        std::vector<int> results(order.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            results[i] = resultOfRow_[static_cast<std::size_t>(DataIndex(order[i]))];
        }
        resultOfRow_ = std::move(results);
    }

    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before) {
        after.push_back(index(newRowOf[static_cast<std::size_t>(old.row())], old.column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int ResultsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : DataIndex(GridRows()); }

int ResultsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_; }

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = GridRow(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return QString::fromStdString(Text(row, index.column()));
        case Qt::ToolTipRole:
        case Qt::AccessibleDescriptionRole: {
            const QString description = RowDescription(row);
            if (description.isEmpty()) return {};
            // The hints quote what was typed into the boxes: a tooltip must show
            // markup there as text, not render it.
            if (role == Qt::ToolTipRole && Qt::mightBeRichText(description)) {
                return Qt::convertFromPlainText(description);
            }
            return description;
        }
        case Qt::BackgroundRole:
            if (IsRecommended(row)) return QBrush(RecommendedTint());
            return {};
        case Qt::ForegroundRole:
            if (Setting(row) == nullptr) return {};
            if (stale_) {
                return QBrush(QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text));
            }
            if (!FitsBus(row)) return QBrush(UnfitColour());
            return {};
        case Qt::DecorationRole:
            if (index.column() == kBusMarkColumn && !FitsBus(row)) return UnfitIcon();
            return {};
        default:
            return {};
    }
}

void ResultsModel::SetSettings(calc::Table table) {
    table_ = std::move(table);
    request_ = table_->Request();
    bus_ = table_->Bus();
    const std::size_t results = table_->Size();
    // The rows that show the new settings show their texts, not what was written before.
    const auto shown = std::min(rows_.size(), static_cast<std::size_t>(GridRow(static_cast<int>(results))));
    for (std::size_t row = 1; row < shown; ++row) rows_[row].clear();
    resultOfRow_.resize(results);
    for (std::size_t i = 0; i < results; ++i) resultOfRow_[i] = static_cast<int>(i);
    stale_ = false;
    emptyHint_.clear();
    hintLines_.clear();
    EmitDescriptionsChanged(true);
}

void ResultsModel::ClearSettings() {
    // The rows keep the texts they showed, as plain texts.
    const int rows = std::min(GridRow(static_cast<int>(resultOfRow_.size())), rowCount_);
    for (int row = 1; row < rows; ++row) KeepShownTexts(row);
    request_.reset();
    table_.reset();
    resultOfRow_.clear();
    stale_ = false;
    emptyHint_.clear();
    hintLines_.clear();
    EmitDescriptionsChanged();
}

const calc::TimingResult* ResultsModel::Setting(int row) const {
    const int result = ResultOf(row);
    return result < 0 ? nullptr : &table_->Results()[static_cast<std::size_t>(result)];
}

bool ResultsModel::IsRecommended(int row) const {
    const int result = ResultOf(row);
    return result >= 0 && table_->RecommendedIndex() == static_cast<std::size_t>(result);
}

bool ResultsModel::FitsBus(int row) const {
    const int result = ResultOf(row);
    return result < 0 || table_->FitsBus(static_cast<std::size_t>(result));
}

void ResultsModel::SetLanguage(calc::Language language) {
    if (language == language_) return;
    language_ = language;
    EmitDescriptionsChanged();
}

void ResultsModel::SetStale(bool stale) {
    if (stale == stale_ || !HasSettings()) return;
    stale_ = stale;
    EmitDescriptionsChanged();
}

void ResultsModel::SetEmptyHint(std::string hint, std::vector<std::string> lines) {
    if (lines.empty() && !hint.empty()) lines.push_back(hint);
    if (hint == emptyHint_ && lines == hintLines_) return;
    emptyHint_ = std::move(hint);
    hintLines_ = std::move(lines);
    EmitDescriptionsChanged();
}

QString ResultsModel::RowDescription(int row) const {
    const int result = ResultOf(row);
    if (result < 0) return {};
    // One line each: one long line would make the tooltip wider than the
    // screen. The hint lines say why no row is fit for the bus (what the
    // table's empty area says when it has room).
    QStringList lines;
    for (const calc::ExplanationLine& line :
         table_->Explanation(static_cast<std::size_t>(result), hintLines_, stale_, language_)) {
        lines << FromUtf8(line.Text);
    }
    return lines.join(u'\n');
}

void ResultsModel::EmitDescriptionsChanged(bool texts) {
    // Inside a batch the views are between the two halves of a reset and
    // read everything afresh at its end.
    if (GridRows() > 1 && batchDepth_ == 0) {
        QList<int> roles = {Qt::ToolTipRole, Qt::BackgroundRole, Qt::ForegroundRole, Qt::DecorationRole,
                            Qt::AccessibleDescriptionRole};
        if (texts) roles << Qt::DisplayRole << Qt::AccessibleTextRole;
        emit dataChanged(index(0, 0), index(DataIndex(GridRows() - 1), cols_ - 1), roles);
    }
    emit DescriptionsChanged();
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::ToolTipRole) {
        const std::string_view description = calc::ColumnDescription(section, language_);
        return description.empty() ? QVariant() : QVariant(FromUtf8(description));
    }
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    if (orientation == Qt::Horizontal) return QString::fromStdString(Text(0, section));
    return QString::number(section + 1);
}

Qt::ItemFlags ResultsModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Only rows that show a result can be selected: not the blank rows of the
    // start-up table.
    return Setting(GridRow(index.row())) != nullptr ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled;
}
