#include "resultsgrid.h"

#include "bitdrawingview.h"
#include "export.h"
#include "gridrows.h"
#include "textfit.h"
#include "timing.h"
#include "units.h"
#include "utf8.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSaveFile>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Pixels between the hint strip's frame and its text.
constexpr int kHintStripPadding = 3;

// Header sections draw their text one em per line, so the two-line headers and
// a sort mark on a line of its own fit the header row; the mark never cuts the
// text it follows.
class ResultsHeader final : public QHeaderView {
public:
    explicit ResultsHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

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
        textfit::DrawLines(*painter, rect,
                           textfit::HeaderLines(text, font(), textfit::HeaderTextWidth(rect.width())),
                           font(), Qt::AlignCenter);
        painter->restore();
    }
};


// Centres cells as the grid's per-column alignment says, and draws column 0,
// the fixed index column, like a header section.
class CellDelegate final : public QStyledItemDelegate {
public:
    explicit CellDelegate(ResultsGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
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

    ChooseCsvFile = [this] {
        // A name that says what the table holds; ".csv" is added when the
        // user types a name without it.
        QString name = QStringLiteral("quillon.csv");
        if (const auto& request = model_->Request()) {
            name = QStringLiteral("quillon-%1kbps-%2MHz.csv")
                       .arg(QString::fromStdString(calc::RateText(*request)),
                            QString::fromStdString(calc::OscillatorText(*request)));
        }
        QFileDialog dialog(this, tr("导出 CSV"), name, tr("CSV 文件 (*.csv)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("csv"));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    ChooseSvgFile = [this](const QString& suggested) { return ChooseSvgFileWithDialog(this, suggested); };
    ShowError = [this](const QString& text) {
        QMessageBox::warning(this, window()->windowTitle(), text);
    };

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

    alignments_.assign(1, Qt::AlignLeft | Qt::AlignVCenter);
    readings_.assign(1, calc::CellReading::Decimal);

    hintStrip_ = new QLabel(this);
    hintStrip_->setObjectName("HintStrip");
    hintStrip_->setWordWrap(true);
    hintStrip_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    hintStrip_->setMargin(kHintStripPadding);
    hintStrip_->setAutoFillBackground(true);
    hintStrip_->setBackgroundRole(QPalette::Base);
    hintStrip_->setFrameShape(QFrame::StyledPanel);
    hintStrip_->hide();
    // A new hint or new rows may need the strip, or no longer.
    connect(model_, &ResultsModel::DescriptionsChanged, this, &ResultsGrid::updateGeometries);
}

void ResultsGrid::SetCols(int cols) {
    model_->SetGridCols(cols);
    const auto n = static_cast<std::size_t>(Cols());
    alignments_.resize(n, Qt::AlignLeft | Qt::AlignVCenter);
    readings_.resize(n, calc::CellReading::Decimal);
}

void ResultsGrid::SetTextMatrix(int row, int col, std::string text) {
    model_->SetText(row, col, std::move(text));
}

void ResultsGrid::SetRedraw(bool on) {
    if (on == redraw_) return;
    redraw_ = on;
    if (!on) {
        savedTopRow_ = TopRow();
        model_->BeginBatch();
        return;
    }
    model_->EndBatch();
    // The rows and the hint as they now are, the strip under them included.
    updateGeometries();
    if (Rows() > 1) SetTopRow(std::min(savedTopRow_, Rows() - 1));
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

int ResultsGrid::ColWidth(int col) const {
    return units::ToTwips(horizontalHeader()->sectionSize(col));
}

void ResultsGrid::SetColWidth(int col, int twips) {
    horizontalHeader()->resizeSection(col, units::ToPixels(twips));
}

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
    const int rows = Rows();
    if (rows <= 2 || currentCol_ < 0 || currentCol_ >= Cols()) return;
    std::vector<std::string_view> cells;
    cells.reserve(static_cast<std::size_t>(rows - 1));
    for (int row = 1; row < rows; ++row) cells.emplace_back(TextMatrix(row, currentCol_));
    std::vector<int> order = calc::SortedOrder(
        cells, readings_[static_cast<std::size_t>(currentCol_)],
        mode == SortMode::GenericDescending);
    for (int& index : order) index = GridRow(index);
    model_->PermuteDataRows(order);
}

int ResultsGrid::TopRow() const {
    return GridRow(verticalScrollBar()->value());
}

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
    if (event->type() == QEvent::Wheel &&
        (watched == verticalScrollBar() || watched == horizontalScrollBar()) &&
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
        emit MousePressed(press->button(), press->modifiers(),
                          units::PixelCentreToTwips(local.x()),
                          units::PixelCentreToTwips(local.y() + top));
    }
    return QTableView::eventFilter(watched, event);
}

namespace {
// A wrapped line never ends between a number and its unit ("+0.0004 %",
// "666.67 kbps"): the blank between them does not break.
QString KeepUnitsWithNumbers(QString text) {
    static const QRegularExpression unit(QStringLiteral("(\\d) (%|[Kk]bps|MHz|TQ|ns|m)(?![A-Za-z])"));
    return text.replace(unit, QStringLiteral("\\1\u00a0\\2"));
}
}  // namespace

std::vector<int> ResultsGrid::SelectedRows() const {
    std::vector<int> rows;
    if (selectionModel() == nullptr) return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(GridRow(index.row()));
    std::sort(rows.begin(), rows.end());
    return rows;
}

calc::RowTexts ResultsGrid::RowTexts(int row) const {
    calc::RowTexts texts;
    for (int col = 0; col < calc::ColumnCount; ++col) texts[static_cast<std::size_t>(col)] = TextMatrix(row, col);
    return texts;
}

void ResultsGrid::CopyRows(std::vector<int> rows) {
    if (rows.empty()) rows = SelectedRows();
    std::vector<calc::RowTexts> texts;
    // Only rows that show a result: the blank rows of the start-up table and
    // the header row are never copied.
    for (int row : rows) {
        if (model_->Setting(row) != nullptr) texts.push_back(RowTexts(row));
    }
    if (texts.empty()) return;
    QGuiApplication::clipboard()->setText(FromUtf8(calc::RowsAsTsv(texts, model_->Language())));
}

bool ResultsGrid::ExportCsv(const QString& path, QString* error) const {
    std::vector<calc::RowTexts> texts;
    for (int row = 1; row < Rows(); ++row) texts.push_back(RowTexts(row));
    const std::string csv = calc::RowsAsCsv(texts, model_->Language());
    // QSaveFile writes a temporary file beside the target and renames it
    // over the target only once everything is written.
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.write(csv.data(), static_cast<qint64>(csv.size())) ==
                             static_cast<qint64>(csv.size()) &&
                         file.commit();
    if (!written) {
        if (error != nullptr) *error = file.errorString();
        file.cancelWriting();
    }
    return written;
}

BitDrawingDialog* ResultsGrid::ShowDrawing(const calc::BitDrawing& drawing, const QString& fileName,
                                           const QString& what) {
    auto* dialog = new BitDrawingDialog(drawing, fileName, what, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->ChooseSvgFile = ChooseSvgFile;
    dialog->ShowError = ShowError;
    dialog->show();
    return dialog;
}

// The last entries of every menu of the table, when the window offers them:
// the network planner, then the check.
void ResultsGrid::AddCheckEntry(QMenu& menu, std::optional<calc::mcp2515::Registers> bytes) {
    if (!CheckRegisters && !PlanNetwork) return;
    if (!menu.isEmpty()) menu.addSeparator();
    if (PlanNetwork) menu.addAction(tr("网络规划…"), this, [this] { PlanNetwork(); });
    if (CheckRegisters) menu.addAction(tr("检查寄存器值…"), this, [this, bytes] { CheckRegisters(bytes); });
}

QMenu* ResultsGrid::CreateContextMenu(int row) {
    if (row == 0) return nullptr;
    const calc::TimingResult* setting = model_->Setting(row);
    if (setting == nullptr || !model_->Request()) {
        if (!CheckRegisters && !PlanNetwork) return nullptr;
        auto* menu = new QMenu(this);
        AddCheckEntry(*menu, std::nullopt);
        return menu;
    }
    std::vector<int> rows = SelectedRows();
    if (std::find(rows.begin(), rows.end(), row) == rows.end()) rows = {row};
    const calc::TimingRequest request = *model_->Request();
    const calc::Language language = model_->Language();
    const auto clip = [](const std::string& text) {
        QGuiApplication::clipboard()->setText(FromUtf8(text));
    };

    auto* menu = new QMenu(this);
    QAction* copy = menu->addAction(tr("复制"), this, [this, rows] { CopyRows(rows); });
    copy->setShortcut(QKeySequence::Copy);
    const bool one = rows.size() == 1;
    const calc::TimingResult first = *setting;
    const calc::RowTexts firstTexts = RowTexts(rows.front());
    menu->addAction(tr("复制为 C 代码"), this, [=] {
        clip(calc::SettingAsC(request, first, firstTexts, language));
    })->setEnabled(one);
    std::vector<calc::TimingResult> settings;
    for (int r : rows) {
        if (const calc::TimingResult* s = model_->Setting(r)) settings.push_back(*s);
    }
    menu->addAction(tr("复制为字节"), this, [=] {
        // One line per row, separated by commas, ready for a C array.
        std::string text;
        for (const calc::TimingResult& s : settings) {
            if (!text.empty()) text += ",\n";
            text += calc::SettingAsBytes(s);
        }
        clip(text);
    });
    menu->addAction(tr("复制为 Linux 命令"), this, [=] {
        clip(calc::SettingAsIpLink(request, first, language));
    })->setEnabled(one);
    const calc::BitDrawing drawing = calc::DescribeBitDrawing(request, model_->Bus(), first, language);
    const QString drawingFile = QString::fromStdString(calc::BitDrawingFileName(first));
    menu->addAction(tr("复制为 SVG"), this, [=] { CopyDrawingSvg(DrawingSvg(drawing)); })->setEnabled(one);
    const QString drawingWhat = FromUtf8(firstTexts[4] + ", " + calc::SettingAsBytes(first));
    menu->addAction(tr("位时序图…"), this, [=, this] { ShowDrawing(drawing, drawingFile, drawingWhat); })
        ->setEnabled(one);
    menu->addSeparator();
    menu->addAction(tr("导出 CSV…"), this, [this] {
        const QString path = ChooseCsvFile();
        if (path.isEmpty()) return;
        QString error;
        if (!ExportCsv(path, &error)) {
            ShowError(tr("无法写入 %1：%2").arg(QDir::toNativeSeparators(path), error));
        }
    });
    menu->addAction(tr("导出 SVG…"), this, [=, this] {
        const QString path = ChooseSvgFile(drawingFile);
        if (path.isEmpty()) return;
        QString error;
        if (!SaveDrawingSvg(path, DrawingSvg(drawing), &error)) {
            ShowError(tr("无法写入 %1：%2").arg(QDir::toNativeSeparators(path), error));
        }
    })->setEnabled(one);
    AddCheckEntry(*menu, calc::mcp2515::Registers{first.Cnf1, first.Cnf2, first.Cnf3});
    return menu;
}

void ResultsGrid::contextMenuEvent(QContextMenuEvent* event) {
    QModelIndex index = event->reason() == QContextMenuEvent::Mouse
                            ? indexAt(viewport()->mapFromGlobal(event->globalPos()))
                            : currentIndex();
    // Off the rows, only a press in the cells' area (an empty table's) has a
    // menu; the header's presses sort.
    const bool inCells = event->reason() != QContextMenuEvent::Mouse ||
                         viewport()->rect().contains(viewport()->mapFromGlobal(event->globalPos()));
    QMenu* menu = index.isValid() ? CreateContextMenu(GridRow(index.row()))
                  : inCells       ? CreateContextMenu(Rows())
                                  : nullptr;
    if (menu == nullptr) return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPoint at = event->globalPos();
    if (event->reason() != QContextMenuEvent::Mouse) {
        at = viewport()->mapToGlobal(index.isValid() ? visualRect(index).center() : QPoint(8, 8));
    }
    menu->popup(at);
    event->accept();
}

void ResultsGrid::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        CopyRows();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste) && Paste) {
        Paste();
        event->accept();
        return;
    }
    // The item view takes these keys for itself; they open the menu of the
    // current row, as everywhere else on the desktop.
    if (event->key() == Qt::Key_Menu ||
        (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, visualRect(currentIndex()).center(),
                               viewport()->mapToGlobal(visualRect(currentIndex()).center()));
        contextMenuEvent(&menu);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void ResultsGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    UpdateDescription();
}

// A screen reader reads the table's description: the current row's details,
// or, with no current row, why the table is empty or has no row fit for the
// bus (else the first row's details).
void ResultsGrid::UpdateDescription() {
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
    viewport()->update();
}

QString ResultsGrid::HintText() const {
    return KeepUnitsWithNumbers(FromUtf8(model_->EmptyHint()));
}

QRect ResultsGrid::HintRect() const {
    const QString hint = HintText();
    if (hint.isEmpty() || HintStripHeight() > 0) return {};
    const int lastRow = Rows() - 2;  // Qt's row of the last grid row
    const int top = lastRow < 0 ? 0 : rowViewportPosition(lastRow) + rowHeight(lastRow);
    if (lastRow >= 0 && rowViewportPosition(lastRow) < 0) return {};  // scrolled off
    const QRect room = viewport()->rect().adjusted(8, top + 8, -8, -8);
    const QRect needed =
        fontMetrics().boundingRect(QRect(room.topLeft(), QSize(room.width(), 1 << 20)),
                                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, hint);
    // Half a hint says less than none: then the rows' tooltips carry it.
    if (lastRow >= 0 && needed.bottom() > room.bottom()) return {};
    return room;
}

int ResultsGrid::HintStripHeight() const {
    const QString hint = HintText();
    if (hint.isEmpty() || Rows() <= 1 || hintStrip_ == nullptr) return 0;
    // The viewport's height and width without the strip.
    const QMargins margins = viewportMargins();
    const int height = viewport()->height() + margins.bottom();
    const int width = viewport()->width() + margins.left();
    const auto textHeight = [&](int room) {
        return fontMetrics()
            .boundingRect(QRect(0, 0, room, 1 << 20), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, hint)
            .height();
    };
    // As HintRect places it: 8 pixels from the rows and the edges.
    const int rows = verticalHeader()->length();
    if (rows + 8 + textHeight(width - 16) + 8 <= height) return 0;
    const int inset = kHintStripPadding + hintStrip_->frameWidth();
    const int strip = textHeight(width - 2 * inset) + 2 * inset;
    // Never more than half the table: the rows come first.
    return std::min(strip, height / 2);
}

void ResultsGrid::updateGeometries() {
    QTableView::updateGeometries();
    if (hintStrip_ == nullptr) return;  // while the view is being made
    // The header's margins are the view's; the strip adds one at the bottom.
    const int strip = HintStripHeight();
    const QMargins margins = viewportMargins();
    if (margins.bottom() != strip) setViewportMargins(margins.left(), margins.top(), margins.right(), strip);
    hintStrip_->setVisible(strip > 0);
    if (strip > 0) {
        const QRect area = viewport()->geometry();
        hintStrip_->setGeometry(area.left() - viewportMargins().left(), area.bottom() + 1,
                                area.width() + viewportMargins().left(), strip);
        hintStrip_->setText(HintText());
        viewport()->update();
    }
}

// The empty area of the table says why it has no rows, or, below the last
// row when there is room, why none is fit for the bus; in the grid's font.
void ResultsGrid::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    const QRect box = HintRect();
    if (box.isEmpty()) return;
    QPainter painter(viewport());
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, HintText());
}

void ApplyStartupLayout(ResultsGrid& grid, calc::Language language) {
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
    grid.SetRowHeight(0, 550);
    grid.SetWordWrap(true);
    for (int col = 0; col < grid.Cols(); ++col) grid.SetColAlignmentCentre(col);

    // Register values sort by value, the segment split as text.
    for (int col = 0; col < grid.Cols(); ++col) grid.SetColReading(col, calc::ResultColumnReading(col));
}
