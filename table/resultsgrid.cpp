#include "resultsgrid.h"

#include "bandedscrollbar.h"
#include "gridrows.h"
#include "textfit.h"
#include "units.h"
#include "utf8.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Whether a screen reader listens: the platform's state, or what Qt last
// announced to its observers (QAccessible::setActive, as the platform's
// bridge and the tests call it). Installed when the program starts, so
// that an announcement made before any table exists is not missed; never
// removed, as Qt's list of observers may be gone at exit.
class ScreenReaderState final : public QAccessible::ActivationObserver {
public:
    ScreenReaderState() { QAccessible::installActivationObserver(this); }
    void accessibilityActiveChanged(bool active) override { announced_ = active; }
    bool Listens() const { return announced_ || QAccessible::isActive(); }

private:
    bool announced_ = false;
};

ScreenReaderState* const g_screenReader = new ScreenReaderState;

bool ScreenReaderListens() { return g_screenReader->Listens(); }

}  // namespace

namespace {

// Header sections draw their text one em per line, so the two-line headers and
// a sort mark on a line of its own fit the header row; the mark never cuts the
// text it follows.
class ResultsHeader final : public QHeaderView {
public:
    explicit ResultsHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

    // The view asks for the height alone, and a header of fixed height is
    // that high whatever its titles need: they are not measured then.
    QSize sizeHint() const override {
        if (minimumHeight() == maximumHeight()) return {length(), height()};
        return QHeaderView::sizeHint();
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        if (!rect.isValid()) return;
        QStyleOptionHeader option;
        initStyleOption(&option);
        initStyleOptionForIndex(&option, logicalIndex);
        option.rect = rect;
        const QString text = option.text;
        option.text.clear();
        painter->save();
        style()->drawControl(QStyle::CE_Header, &option, painter, this);
        painter->restore();
        painter->save();
        painter->setPen(option.palette.color(QPalette::ButtonText));
        textfit::DrawLines(*painter, rect, textfit::HeaderLines(text, font(), textfit::HeaderTextWidth(rect.width())),
                           font(), Qt::AlignCenter);
        painter->restore();
    }
};

// Centres cells as the grid's per-column alignment says, and draws column 0,
// the fixed index column, like a header section.
class CellDelegate final : public QStyledItemDelegate {
public:
    explicit CellDelegate(ResultsGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (index.column() != 0) {
            // The view has already filled a selected row with the full
            // highlight; an out-of-date row draws its faint one on the base.
            if ((option.state & QStyle::State_Selected) && index.data(Qt::ForegroundRole).isValid()) {
                painter->fillRect(option.rect, option.palette.base());
            }
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionHeader header;
        header.initFrom(grid_);
        header.rect = option.rect;
        header.text = index.data().toString();
        header.textAlignment = grid_->ColAlignment(0);
        header.orientation = Qt::Vertical;
        header.position = QStyleOptionHeader::Middle;
        header.state = QStyle::State_Enabled | QStyle::State_Raised;
        header.fontMetrics = option.fontMetrics;
        // The style may leave a clip or pen behind; the next cells share the painter.
        painter->save();
        grid_->style()->drawControl(QStyle::CE_Header, &header, painter, grid_);
        painter->restore();
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = grid_->ColAlignment(index.column());
        if (grid_->wordWrap()) option->features |= QStyleOptionViewItem::WrapText;
        // Out-of-date rows look dimmed when selected too: a faint selection
        // under the dimmed text instead of the full highlight.
        const QVariant dimmed = index.data(Qt::ForegroundRole);
        if (dimmed.isValid()) {
            QColor highlight = option->palette.color(QPalette::Highlight);
            highlight.setAlphaF(0.3f);
            option->palette.setColor(QPalette::Highlight, highlight);
            option->palette.setBrush(QPalette::HighlightedText, dimmed.value<QBrush>());
        }
    }

private:
    ResultsGrid* grid_;
};

}  // namespace

ResultsGrid::ResultsGrid(QWidget* parent) : QTableView(parent), model_(new ResultsModel(this)) {
    QAccessible::installActivationObserver(this);
    setHorizontalHeader(new ResultsHeader(this));
    setModel(model_);
    setItemDelegate(new CellDelegate(this));
    setFont(units::SongTi(9));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    // A press selects a whole row; Shift and Ctrl extend the selection.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(model_, &ResultsModel::DescriptionsChanged, this, &ResultsGrid::UpdateDescription);
    connect(model_, &QAbstractItemModel::modelReset, this, &ResultsGrid::UpdateDescription);
    connect(model_, &QAbstractItemModel::layoutChanged, this, &ResultsGrid::UpdateDescription);

    SetDefaultExportHooks();

    // Column 0 stands for the fixed column; Qt's own row header is not shown.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    // Data rows are as high as the cell font needs, as a grid sizes them.
    verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 2);

    QHeaderView* header = horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setMinimumSectionSize(1);
    header->setStretchLastSection(false);
    header->setSectionsClickable(false);
    header->setSortIndicatorShown(false);
    header->setHighlightSections(false);
    header->setTextElideMode(Qt::ElideNone);
    header->setDefaultAlignment(Qt::AlignCenter);

    // Presses reach the header's and the cells' viewports, not the views.
    header->viewport()->installEventFilter(this);
    viewport()->installEventFilter(this);
    verticalScrollBar()->installEventFilter(this);
    horizontalScrollBar()->installEventFilter(this);
    auto* banded = new BandedScrollBarStyle;
    banded->setParent(this);
    verticalScrollBar()->setStyle(banded);

    alignments_.assign(1, Qt::AlignLeft | Qt::AlignVCenter);
    readings_.assign(1, calc::CellReading::Decimal);

    CreateHintStrip();
}

void ResultsGrid::SetCols(int cols) {
    model_->SetGridCols(cols);
    const auto n = static_cast<std::size_t>(Cols());
    alignments_.resize(n, Qt::AlignLeft | Qt::AlignVCenter);
    readings_.resize(n, calc::CellReading::Decimal);
}

void ResultsGrid::SetTextMatrix(int row, int col, std::string text) { model_->SetText(row, col, std::move(text)); }

void ResultsGrid::SetRedraw(bool on) {
    if (on == redraw_) return;
    redraw_ = on;
    if (!on) {
        savedTopRow_ = TopRow();
        model_->BeginBatch();
        return;
    }
    model_->EndBatch();
    // The rows and the hint as they now are, the strip under them included;
    // the scroll range is then up to date for the top row.
    updateGeometries();
    if (Rows() > 1) verticalScrollBar()->setValue(DataIndex(std::min(savedTopRow_, Rows() - 1)));
}

void ResultsGrid::SetFormatString(std::string_view text) {
    std::vector<std::string> pieces;
    for (std::size_t start = 0;;) {
        const std::size_t bar = text.find('|', start);
        pieces.emplace_back(text.substr(start, bar - start));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    if (static_cast<int>(pieces.size()) > Cols()) SetCols(static_cast<int>(pieces.size()));
    model_->SetRowTexts(0, 0, pieces);
}

int ResultsGrid::ColWidth(int col) const { return units::ToTwips(horizontalHeader()->sectionSize(col)); }

void ResultsGrid::SetColWidth(int col, int twips) { horizontalHeader()->resizeSection(col, units::ToPixels(twips)); }

int ResultsGrid::RowHeight(int row) const {
    if (row == 0) return units::ToTwips(horizontalHeader()->height());
    return units::ToTwips(verticalHeader()->sectionSize(DataIndex(row)));
}

void ResultsGrid::SetRowHeight(int row, int twips) {
    if (row == 0) {
        horizontalHeader()->setFixedHeight(units::ToPixels(twips));
    } else {
        verticalHeader()->resizeSection(DataIndex(row), units::ToPixels(twips));
    }
}

void ResultsGrid::SetWordWrap(bool on) {
    setWordWrap(on);
    Qt::Alignment alignment = horizontalHeader()->defaultAlignment();
    alignment = on ? alignment | Qt::Alignment::fromInt(Qt::TextWordWrap)
                   : alignment & ~Qt::Alignment::fromInt(Qt::TextWordWrap);
    horizontalHeader()->setDefaultAlignment(alignment);
}

void ResultsGrid::SetColAlignmentCentre(int col) {
    if (col < 0 || col >= static_cast<int>(alignments_.size())) return;
    alignments_[static_cast<std::size_t>(col)] = Qt::AlignCenter;
    viewport()->update();
}

Qt::Alignment ResultsGrid::ColAlignment(int col) const {
    if (col < 0 || col >= static_cast<int>(alignments_.size())) return Qt::AlignLeft;
    return alignments_[static_cast<std::size_t>(col)];
}

void ResultsGrid::SetColReading(int col, calc::CellReading reading) {
    if (col < 0 || col >= static_cast<int>(readings_.size())) return;
    readings_[static_cast<std::size_t>(col)] = reading;
}

void ResultsGrid::Sort(SortMode mode) {
    if (currentCol_ < 0 || currentCol_ >= Cols()) return;
    model_->SortDataRows(currentCol_, readings_[static_cast<std::size_t>(currentCol_)],
                         mode == SortMode::GenericDescending);
}

int ResultsGrid::TopRow() const { return GridRow(verticalScrollBar()->value()); }

bool ResultsGrid::SetTopRow(int row) {
    if (row < 1 || row >= Rows()) return false;
    // Row insertions lay the view out lazily; bring the scroll range up to date.
    updateGeometries();
    verticalScrollBar()->setValue(DataIndex(row));
    return true;
}

void ResultsGrid::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    emit FocusGained();
}

void ResultsGrid::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    emit FocusLost();
}

// The grid scrolls vertically only through the window's wheel hook, one row
// per step and only while it has the focus; its own three-row scrolling, in
// the cells or on a scroll bar, never happens. Horizontal wheels scroll as usual.
void ResultsGrid::wheelEvent(QWheelEvent* event) {
    if (event->angleDelta().y() != 0) {
        event->accept();
        return;
    }
    QTableView::wheelEvent(event);
}

bool ResultsGrid::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel && (watched == verticalScrollBar() || watched == horizontalScrollBar()) &&
        static_cast<QWheelEvent*>(event)->angleDelta().y() != 0) {
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress &&
        (watched == horizontalHeader()->viewport() || watched == viewport())) {
        const auto* press = static_cast<QMouseEvent*>(event);
        const QPoint local = press->position().toPoint();
        const int top = watched == viewport() ? horizontalHeader()->height() : 0;
        // The header row belongs to the grid: a press there focuses it too,
        // as a press on the cells does.
        if (watched != viewport()) setFocus(Qt::MouseFocusReason);
        emit MousePressed(press->button(), press->modifiers(), units::PixelCentreToTwips(local.x()),
                          units::PixelCentreToTwips(local.y() + top));
    }
    return QTableView::eventFilter(watched, event);
}

std::vector<int> ResultsGrid::SelectedRows() const {
    std::vector<int> rows;
    if (selectionModel() == nullptr) return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(GridRow(index.row()));
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ResultsGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    UpdateDescription();
}

// A screen reader reads the table's description: the current row's details,
// or, with no current row, why the table is empty or has no row fit for the
// bus (else the first row's details).
void ResultsGrid::UpdateDescription() {
    // A batch ends in a reset, which brings the description up to date once.
    if (model_->InBatch()) return;
    viewport()->update();
    if (!ScreenReaderListens()) {
        descriptionStale_ = true;
        return;
    }
    MakeDescription();
}

void ResultsGrid::MakeDescription() {
    descriptionStale_ = false;
    QString description;
    const QModelIndex current = currentIndex();
    if (Rows() > 1 && current.isValid()) {
        description = model_->RowDescription(GridRow(current.row()));
    } else if (Rows() <= 1 || !model_->EmptyHint().empty()) {
        description = FromUtf8(model_->EmptyHint());
    } else {
        description = model_->RowDescription(1);
    }
    if (description != accessibleDescription()) setAccessibleDescription(description);
}

ResultsGrid::~ResultsGrid() { QAccessible::removeActivationObserver(this); }

void ResultsGrid::accessibilityActiveChanged(bool active) {
    if (active && descriptionStale_ && !model_->InBatch()) MakeDescription();
}

void ApplyStartupLayout(ResultsGrid& grid, calc::Language language) {
    // The header's height first: the view then never measures the titles.
    grid.SetRowHeight(0, 550);
    grid.SetRows(16);
    grid.SetCols(calc::ColumnCount);
    std::string format;
    for (std::string_view header : calc::ResultHeadersIn(language)) {
        if (!format.empty()) format += '|';
        format += header;
    }
    grid.SetFormatString(format);
    // Twips, one per column in column order.
    static constexpr std::array<int, calc::ColumnCount> kColumnWidths = {
        500, 620, 620, 620, 1350, 1500, 1100, 850,
    };
    for (int col = 0; col < calc::ColumnCount; ++col) {
        grid.SetColWidth(col, kColumnWidths[static_cast<std::size_t>(col)]);
    }
    grid.SetWordWrap(true);
    for (int col = 0; col < grid.Cols(); ++col) grid.SetColAlignmentCentre(col);

    // Register values sort by value, the segment split as text.
    for (int col = 0; col < grid.Cols(); ++col) grid.SetColReading(col, calc::ResultColumnReading(col));
}
