// What the results table adds to the rows: tooltips, the recommended row's
// tint, the empty table's reason, out-of-date rows, selection, copy, the
// context menu and CSV export, driven by mouse and keys on a shown window.

#include "bitdrawingview.h"
#include "explain.h"
#include "export.h"
#include "testsupport.h"
#include "timing.h"
#include "translations.h"

#include <QAbstractFileIconProvider>
#include <QAbstractItemModelTester>
#include <QAbstractProxyModel>
#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTimer>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

namespace {

// A screen reader starting: Qt marks accessibility active, then the reader
// asks for the widget's interface.
QAccessibleInterface* ScreenReaderOn(QWidget& widget) {
    QAccessible::setActive(true);
    return QAccessible::queryAccessibleInterface(&widget);
}

QPoint CellPoint(const ResultsGrid& grid, int row, int col) {
    return grid.visualRect(grid.model()->index(row - 1, col)).center();
}

void ClickCell(ResultsGrid& grid, int row, int col, Qt::KeyboardModifiers modifiers = {},
               Qt::MouseButton button = Qt::LeftButton) {
    // Scrolled to first, as a user would (a sort shows the recommended row).
    grid.scrollTo(grid.model()->index(row - 1, col), QAbstractItemView::EnsureVisible);
    SystemClick(grid.viewport(), CellPoint(grid, row, col), button, modifiers);
}

// Hovers over point of widget until Qt shows a tooltip; its text, or empty.
QString HoverTooltip(QWidget* widget, QPoint point) {
    QTest::mouseMove(widget, point);
    QTest::mouseMove(widget, point + QPoint(1, 0));
    if (!QTest::qWaitFor([] { return QToolTip::isVisible(); }, 3000)) return {};
    const QString text = QToolTip::text();
    QToolTip::hideText();
    (void)QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000);
    return text;
}

// The largest difference of the colour channels (the style shades its selection).
int Distance(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

struct Calculation {
    calc::TimingRequest request;
    std::vector<calc::TimingResult> results;
};

// What the window must have computed for its present texts.
Calculation Expected(const Form1& form) {
    const auto request = calc::MakeTimingRequest(
        form.rateBox->currentText().toStdString(), form.oscillatorBox->currentText().toStdString(),
        form.sjwBox->currentText().toStdString(), form.threeSamplesOption->isChecked(), form.toleranceBox->isChecked());
    return {*request, calc::FindTimings(*request)};
}

std::vector<calc::RowTexts> TextsOf(const ResultsGrid& grid, const std::vector<int>& rows) {
    std::vector<calc::RowTexts> texts;
    for (int row : rows) texts.push_back(grid.RowTexts(row));
    return texts;
}

// The grid row showing result (found by its register values and split).
int RowOf(const ResultsGrid& grid, const calc::TimingResult& result) {
    const auto texts = calc::FormatResultRow(1, result);
    for (int row = 1; row < grid.Rows(); ++row) {
        const auto shown = grid.RowTexts(row);
        if (std::equal(shown.begin() + 1, shown.end(), texts.begin() + 1)) return row;
    }
    return -1;
}

QMenu* OpenMenu(ResultsGrid& grid, int row) {
    ClickCell(grid, row, 4, {}, Qt::RightButton);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

QAction* Entry(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text) return action;
    }
    return nullptr;
}

// The menu's entries, without separators.
QStringList Entries(const QMenu* menu) {
    QStringList entries;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) entries << action->text();
    }
    return entries;
}

// The open popup, when it is a menu of the network planner and the register
// check alone: all a table without settings offers.
bool OnlyCheckMenuOpen() {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr || Entries(menu) != QStringList({"网络规划…", "检查寄存器值…"})) return false;
    menu->close();
    return true;
}

// Chooses a menu entry as a user does: a click on it.
void Choose(QMenu* menu, QAction* action) { SystemClick(menu, menu->actionGeometry(action).center()); }

}  // namespace

class ResultsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale::c());
        // Qt's own texts in Chinese, as the window installs them.
        QVERIFY(translations::Install(calc::Language::Chinese));
    }
    void init();
    void cleanup() { t_.reset(); }

    void rowTooltipDescribesTheSetting();
    void headerTooltipsExplainTheColumns();
    void recommendedRowIsTintedAndFollowsTheSort();
    void emptyTableSaysWhy_data();
    void emptyTableSaysWhy();
    void changedInputsMarkTheRowsOutOfDate_data();
    void changedInputsMarkTheRowsOutOfDate();
    void pressesSelectWholeRows();
    void ctrlCCopiesTheSelectedRows();
    void blankRowsAreNotCopied();
    void contextMenuCopiesOneRow_data();
    void contextMenuCopiesOneRow();
    void contextMenuOnSeveralRows();
    void offTheRowsOnlyTheCheck();
    void menuKeyOpensTheMenuForTheCurrentRow();
    void rowDrawingIsCopiedShownAndExported();
    void drawingFromTheKeyboardTakesTheKeys();
    void drawingFollowsThePalette();
    void recommendedTintIsNoSelection_data();
    void recommendedTintIsNoSelection();
    void csvExportWritesTheWholeTable();
    void failedCsvExportSaysSoAndLeavesNoFile();
    void failedSaveSaysSoAndLeavesNoFile_data();
    void failedSaveSaysSoAndLeavesNoFile();
    void saveDialogSuggestsANameAndAddsTheSuffix();
    void modelKeepsQtsContract();
    void commandLineAnswersAsTheWindow_data();
    void commandLineAnswersAsTheWindow();

private:
    ResultsGrid& Grid() { return t_->Grid(); }
    // 计算, then back to the first rows, which the cases click (计算 scrolls
    // to the recommended row).
    void Calculate(const QString& rate, bool tolerance = false) {
        t_->SetParameters(rate, "1", tolerance);
        SystemClick(t_->form.calculateButton, t_->form.calculateButton->rect().center());
        Grid().SetTopRow(1);
    }

    std::unique_ptr<FormUnderTest> t_;
};

void ResultsTest::init() {
    // No screen reader until a test starts one: the table's description is
    // made when one starts, for what the table then shows.
    QAccessible::setActive(false);
    t_ = std::make_unique<FormUnderTest>();
    QVERIFY(t_->ShowActive());
    SystemClick(t_->form.calculateButton, t_->form.calculateButton->rect().center());
    QCOMPARE(Grid().Rows(), 45);
    Grid().SetTopRow(1);
}

void ResultsTest::rowTooltipDescribesTheSetting() {
    const Calculation expected = Expected(t_->form);
    const QString tooltip = HoverTooltip(Grid().viewport(), CellPoint(Grid(), 1, 2));
    QStringList lines;
    for (const std::string& line : calc::SettingLines(expected.request, expected.results[0], calc::Language::Chinese)) {
        lines << Utf8(line);
    }
    // Then the bus it covers: 500 ns of propagation segment.
    lines << Utf8(calc::BusLine(expected.request, calc::BusRequest{}, expected.results[0], calc::Language::Chinese));
    QCOMPARE(tooltip, lines.join('\n'));
    QVERIFY(tooltip.endsWith("传播段 500 ns：总线最长 20 m（环路延迟 150 ns）"));
    QVERIFY(tooltip.contains("TQ = 500.00 ns (BRP 4)"));
    QVERIFY(tooltip.contains("CNF2 0xB0: BTLMODE 1, SAM 0, PHSEG1 6 (7 TQ), PRSEG 0 (1 TQ)"));
    QVERIFY(tooltip.contains("振荡器容差 ±0.3125 % (SJW 限制)"));
    // A screen reader reads the same for the current row.
    ClickCell(Grid(), 1, 2);
    QAccessibleInterface* table = ScreenReaderOn(Grid());
    QCOMPARE(table->text(QAccessible::Description), tooltip);
}

void ResultsTest::headerTooltipsExplainTheColumns() {
    for (int col : {1, 4, 7}) {
        const QString tooltip = HoverTooltip(Grid().horizontalHeader()->viewport(), HeaderPoint(Grid(), col));
        QCOMPARE(tooltip, Utf8(std::string(calc::ColumnDescription(col, calc::Language::Chinese))));
    }
}

void ResultsTest::recommendedRowIsTintedAndFollowsTheSort() {
    Calculation expected = Expected(t_->form);
    auto pick = calc::Recommend(expected.request, calc::BusRequest{}, expected.results);
    QVERIFY(pick.has_value());
    auto index = std::optional<std::size_t>(pick->Index);
    for (int press : {5, 5, 7}) {  // sorted up, down, then by another column
        const int tinted = RowOf(Grid(), expected.results[*index]);
        QVERIFY(tinted > 0);
        for (int row = 1; row < Grid().Rows(); ++row) {
            const QVariant background = Grid().model()->index(row - 1, 3).data(Qt::BackgroundRole);
            QVERIFY2(background.isValid() == (row == tinted), qPrintable(QString::number(row)));
        }
        const QString tooltip = Grid().model()->index(tinted - 1, 1).data(Qt::ToolTipRole).toString();
        // The reason, one clause per line.
        const QString reason = Utf8(calc::RecommendationReason(
            expected.request, calc::BusRequest{}, expected.results[*index], pick->DecidedBy, calc::Language::Chinese));
        QVERIFY(tooltip.startsWith(reason.split("，").join('\n') + '\n'));
        PressHeader(Grid(), press);
    }
    // The next calculation marks its own pick.
    Calculate("1000");
    expected = Expected(t_->form);
    index = calc::RecommendedIndex(expected.request, calc::BusRequest{}, expected.results);
    const int tinted = RowOf(Grid(), expected.results[*index]);
    int count = 0;
    for (int row = 1; row < Grid().Rows(); ++row) {
        count += Grid().model()->index(row - 1, 0).data(Qt::BackgroundRole).isValid();
    }
    QCOMPARE(count, 1);
    QVERIFY(Grid().model()->index(tinted - 1, 0).data(Qt::BackgroundRole).isValid());
}

// clang-format off
void ResultsTest::emptyTableSaysWhy_data() {
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("oscillator");
    QTest::addColumn<bool>("tolerance");
    QTest::newRow("666 kbps") << "666" << "" << false;
    QTest::newRow("33.3 kbps") << "33.3" << "" << false;
    QTest::newRow("83.333 kbps with tolerance") << "83.333" << "" << false;
    QTest::newRow("above the chip") << "1200" << "" << true;
    QTest::newRow("below the chip") << "1" << "" << false;
    QTest::newRow("oscillator not a number") << "125" << "x8" << false;
}
// clang-format on

void ResultsTest::emptyTableSaysWhy() {
    QFETCH(QString, rate);
    QFETCH(QString, oscillator);
    QFETCH(bool, tolerance);
    t_->SetParameters(rate, "1", tolerance, oscillator);
    t_->form.rateBox->setFocus();
    SystemKey(&t_->form, Qt::Key_Return);
    QCOMPARE(Grid().Rows(), 1);
    QVERIFY(t_->warnings.empty());

    const Calculation expected = Expected(t_->form);
    const QString hint =
        Utf8(calc::ExplainNoResults(expected.request, rate.toStdString(),
                                    t_->form.oscillatorBox->currentText().toStdString(), calc::Language::Chinese));
    QVERIFY(!hint.isEmpty());
    QCOMPARE(Utf8(Grid().Model()->EmptyHint()), hint);
    QAccessibleInterface* table = ScreenReaderOn(Grid());
    QCOMPARE(table->text(QAccessible::Description), hint);

    // The hint is drawn in the empty area: its pixels differ from the blank base.
    const QImage shown = Grid().viewport()->grab().toImage();
    const QColor base = Grid().palette().color(QPalette::Base);
    int inked = 0;
    for (int y = 0; y < shown.height() / 3; ++y) {
        for (int x = 0; x < shown.width(); ++x) inked += shown.pixelColor(x, y) != base;
    }
    QVERIFY(inked > 100);

    // Gone as soon as rows are shown.
    t_->SetParameters("125", "1", false, "16");
    SystemClick(t_->form.calculateButton, t_->form.calculateButton->rect().center());
    QVERIFY(Grid().Rows() > 1);
    QVERIFY(Grid().Model()->EmptyHint().empty());
    QVERIFY(table->text(QAccessible::Description) != hint);
}

void ResultsTest::changedInputsMarkTheRowsOutOfDate_data() {
    QTest::addColumn<QString>("change");
    for (const char* change : {"rate", "sjw", "tolerance", "samples", "product"}) {
        QTest::newRow(change) << change;
    }
}

void ResultsTest::changedInputsMarkTheRowsOutOfDate() {
    QFETCH(QString, change);
    Form1& form = t_->form;
    const QModelIndex cell = Grid().model()->index(2, 3);
    QVERIFY(!cell.data(Qt::ForegroundRole).isValid());
    const QString stale = Utf8(calc::StaleResultsHint(calc::Language::Chinese));
    QVERIFY(!cell.data(Qt::ToolTipRole).toString().startsWith(stale));
    // A selected row shows the full highlight while current.
    ClickCell(Grid(), 5, 3);
    const QPoint inside = Grid().visualRect(Grid().model()->index(4, 3)).topLeft() + QPoint(2, 2);
    const QColor highlight = Grid().palette().color(QPalette::Highlight);
    QVERIFY(Distance(Grid().viewport()->grab().toImage().pixelColor(inside), highlight) < 16);

    if (change == "rate" || change == "sjw") {
        QComboBox* box = change == "rate" ? static_cast<QComboBox*>(form.rateBox) : form.sjwBox;
        SystemClick(box->lineEdit(), box->lineEdit()->rect().center());
        SystemKey(&form, Qt::Key_End);
        SystemKey(&form, Qt::Key_Backspace);
    } else if (change == "tolerance") {
        SystemClick(form.toleranceBox, form.toleranceBox->rect().center());
    } else if (change == "samples") {
        SystemClick(form.threeSamplesOption, form.threeSamplesOption->rect().center());
    } else {
        SystemClick(form.chipOption, form.chipOption->rect().center());
    }
    const QColor dimmed = QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
    for (int row = 0; row < Grid().Rows() - 1; row += 7) {
        QCOMPARE(Grid().model()->index(row, 5).data(Qt::ForegroundRole).value<QBrush>().color(), dimmed);
    }
    QVERIFY(cell.data(Qt::ToolTipRole).toString().startsWith(stale + "\n"));
    // Out of date, it is dimmed too.
    QVERIFY(Grid().SelectedRows() == std::vector<int>{5});
    QVERIFY(Distance(Grid().viewport()->grab().toImage().pixelColor(inside), highlight) > 60);
    ClickCell(Grid(), 3, 3);
    QAccessibleInterface* table = ScreenReaderOn(Grid());
    QVERIFY(table->text(QAccessible::Description).startsWith(stale));

    // Enter in a box calculates again: the rows are current.
    form.rateBox->setEditText("125");
    form.sjwBox->setEditText("1");
    SystemClick(form.rateBox->lineEdit(), form.rateBox->lineEdit()->rect().center());
    SystemKey(&form, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(!Grid().model()->index(2, 3).data(Qt::ForegroundRole).isValid());
    QVERIFY(!Grid().model()->index(2, 3).data(Qt::ToolTipRole).toString().startsWith(stale));
}

void ResultsTest::pressesSelectWholeRows() {
    ResultsGrid& grid = Grid();
    ClickCell(grid, 2, 3);
    QCOMPARE(grid.SelectedRows(), (std::vector<int>{2}));
    ClickCell(grid, 4, 6, Qt::ShiftModifier);
    QCOMPARE(grid.SelectedRows(), (std::vector<int>{2, 3, 4}));
    ClickCell(grid, 6, 0, Qt::ControlModifier);  // on the row number
    QCOMPARE(grid.SelectedRows(), (std::vector<int>{2, 3, 4, 6}));
    ClickCell(grid, 9, 0);
    QCOMPARE(grid.SelectedRows(), (std::vector<int>{9}));
    SystemKey(&grid, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(int(grid.SelectedRows().size()), 44);
    QCOMPARE(grid.selectionModel()->selectedIndexes().size(), 44 * 8);

    // A header press sorts and selects nothing new.
    ClickCell(grid, 5, 2);
    const auto before = grid.RowTexts(5);
    PressHeader(grid, 2);
    QCOMPARE(int(grid.SelectedRows().size()), 1);
    QCOMPARE(grid.RowTexts(grid.SelectedRows()[0]), before);
    QVERIFY(QString::fromStdString(grid.TextMatrix(0, 2)).endsWith("▲"));
}

void ResultsTest::ctrlCCopiesTheSelectedRows() {
    ResultsGrid& grid = Grid();
    PressHeader(grid, 5);  // the mark is not copied
    ClickCell(grid, 3, 1);
    ClickCell(grid, 7, 1, Qt::ControlModifier);
    SystemKey(&grid, Qt::Key_C, Qt::ControlModifier);
    const QString copied = QGuiApplication::clipboard()->text();
    QCOMPARE(copied, Utf8(calc::RowsAsTsv(TextsOf(grid, {3, 7}), calc::Language::Chinese)));
    const QStringList lines = copied.split('\n');
    QCOMPARE(lines[0], QString("序号\tCNF1 (Hex)\tCNF2 (Hex)\tCNF3 (Hex)\tNBT:PS:PS1:PS2\t"
                               "采样点位置 Sampling`Points\t实际波特率 Kbps\t误差"));
    QCOMPARE(lines[1].split('\t').size(), 8);
    QCOMPARE(lines[1].split('\t')[4], QString::fromStdString(grid.TextMatrix(3, 4)));
}

void ResultsTest::blankRowsAreNotCopied() {
    t_.reset();
    FormUnderTest fresh;  // the start-up table: headers and blank rows
    QVERIFY(fresh.ShowActive());
    QGuiApplication::clipboard()->setText("before");
    SystemClick(fresh.Grid().viewport(), CellPoint(fresh.Grid(), 3, 2));
    QVERIFY(fresh.Grid().SelectedRows().empty());
    SystemKey(&fresh.Grid(), Qt::Key_A, Qt::ControlModifier);
    QVERIFY(fresh.Grid().SelectedRows().empty());
    SystemKey(&fresh.Grid(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
    // Nothing to copy: the menu offers only the register check.
    SystemClick(fresh.Grid().viewport(), CellPoint(fresh.Grid(), 2, 2), Qt::RightButton);
    QVERIFY(OnlyCheckMenuOpen());
}

void ResultsTest::contextMenuCopiesOneRow_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("threeSamples");
    for (const char* entry : {"复制", "复制为 C 代码", "复制为字节", "复制为 Linux 命令", "复制为 networkd 文件",
                              "复制为 ifupdown 配置", "复制为树莓派 overlay"}) {
        QTest::addRow("%s", entry) << entry << false;
    }
    QTest::newRow("networkd file, three samples") << "复制为 networkd 文件" << true;
    QTest::newRow("Linux command, three samples") << "复制为 Linux 命令" << true;
}

void ResultsTest::contextMenuCopiesOneRow() {
    QFETCH(QString, entry);
    QFETCH(bool, threeSamples);
    if (threeSamples) {
        SystemClick(t_->form.threeSamplesOption, t_->form.threeSamplesOption->rect().center());
        SystemClick(t_->form.calculateButton, t_->form.calculateButton->rect().center());
        Grid().SetTopRow(1);
    }
    const Calculation expected = Expected(t_->form);
    ResultsGrid& grid = Grid();
    PressHeader(grid, 5);  // sorted: the menu acts on the row under the pointer
    const int row = 4;
    const calc::TimingResult& result = *grid.Model()->Setting(row);
    QCOMPARE(grid.RowTexts(row)[4], calc::FormatResultRow(1, result)[4]);

    QMenu* menu = OpenMenu(grid, row);
    QVERIFY(menu != nullptr);
    QCOMPARE(Entries(menu),
             (QStringList{"复制", "复制为 C 代码", "复制为字节", "复制为 Linux 命令", "复制为 networkd 文件",
                          "复制为 ifupdown 配置", "复制为树莓派 overlay", "复制为 SVG", "位时序图…", "导出 CSV…",
                          "导出 SVG…", "网络规划…", "检查寄存器值…"}));
    QAction* action = Entry(menu, entry);
    QVERIFY(action && action->isEnabled());
    Choose(menu, action);

    const auto texts = grid.RowTexts(row);
    const std::string wanted =
        entry == "复制"            ? calc::RowsAsTsv(TextsOf(grid, {row}), calc::Language::Chinese)
        : entry == "复制为 C 代码" ? calc::SettingAsC(expected.request, result, texts, calc::Language::Chinese)
        : entry == "复制为字节"    ? calc::SettingAsBytes(result)
        : entry == "复制为 networkd 文件"
            ? calc::SettingAsLinuxFile(calc::LinuxFile::Networkd, expected.request, result, calc::Language::Chinese, {})
        : entry == "复制为 ifupdown 配置" ? calc::SettingAsLinuxFile(calc::LinuxFile::Interfaces, expected.request,
                                                                     result, calc::Language::Chinese, {})
        : entry == "复制为树莓派 overlay"
            ? calc::SettingAsLinuxFile(calc::LinuxFile::Overlay, expected.request, result, calc::Language::Chinese, {})
            : calc::SettingAsIpLink(expected.request, result, calc::Language::Chinese);
    const QString copied = QGuiApplication::clipboard()->text();
    QCOMPARE(copied, Utf8(wanted));
    if (entry == "复制为 Linux 命令") {
        QVERIFY(copied.contains("ip link set dev can0 type can tq "));
        QCOMPARE(copied.contains(" triple-sampling on"), threeSamples);
    }
    if (entry == "复制为 networkd 文件") {
        QVERIFY(copied.contains("\n[CAN]\nTimeQuantaNSec="));
        QCOMPARE(copied.contains("\nTripleSampling=yes\n"), threeSamples);
    }
}

void ResultsTest::contextMenuOnSeveralRows() {
    ResultsGrid& grid = Grid();
    ClickCell(grid, 1, 1);
    ClickCell(grid, 3, 1, Qt::ShiftModifier);
    QMenu* menu = OpenMenu(grid, 2);  // inside the selection: it stays
    QVERIFY(menu != nullptr);
    QCOMPARE(grid.SelectedRows(), (std::vector<int>{1, 2, 3}));
    QVERIFY(!Entry(menu, "复制为 C 代码")->isEnabled());
    QVERIFY(!Entry(menu, "复制为 Linux 命令")->isEnabled());
    Choose(menu, Entry(menu, "复制为字节"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("0x03, 0xB0, 0x06,\n0x03, 0xB8, 0x05,\n0x03, 0xA9, 0x06"));

    // A right press outside the selection acts on that row alone.
    menu = OpenMenu(grid, 10);
    QVERIFY(menu != nullptr);
    QVERIFY(Entry(menu, "复制为 C 代码")->isEnabled());
    menu->close();
}

void ResultsTest::offTheRowsOnlyTheCheck() {
    PressHeader(Grid(), 3, Qt::RightButton);
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    QVERIFY(QString::fromStdString(Grid().TextMatrix(0, 3)).endsWith("▲"));  // it sorted, as before
    // A right click on the header through the window system: no menu either.
    SystemClick(Grid().horizontalHeader()->viewport(), HeaderPoint(Grid(), 4), Qt::RightButton);
    QCOMPARE(QApplication::activePopupWidget(), nullptr);

    // An empty table offers the register check, by mouse and by key.
    Calculate("666");
    QCOMPARE(Grid().Rows(), 1);
    SystemClick(Grid().viewport(), QPoint(50, 20), Qt::RightButton);
    QVERIFY(OnlyCheckMenuOpen());
    Grid().setFocus();
    SystemKey(&Grid(), Qt::Key_Menu);
    QVERIFY(OnlyCheckMenuOpen());
}

void ResultsTest::menuKeyOpensTheMenuForTheCurrentRow() {
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()},
                                         std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        ClickCell(Grid(), 2, 1);
        SystemKey(&Grid(), Qt::Key_Down);
        SystemKey(&Grid(), key, modifiers);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu != nullptr);
        Choose(menu, Entry(menu, "复制为字节"));
        QCOMPARE(QGuiApplication::clipboard()->text(), Utf8(calc::SettingAsBytes(*Grid().Model()->Setting(3))));
    }
}

void ResultsTest::rowDrawingIsCopiedShownAndExported() {
    // 1000 kbps on a 40 m bus: rows whose propagation segment falls short.
    t_->form.busLengthBox->setEditText("40");
    Calculate("1000");
    const Calculation expected = Expected(t_->form);
    ResultsGrid& grid = Grid();
    PressHeader(grid, 5);  // sorted: the menu draws the row under the pointer
    const int row = 2;
    const calc::TimingResult result = *grid.Model()->Setting(row);
    const calc::BitDrawing drawing = calc::DescribeBitDrawing(expected.request, *calc::MakeBusRequest("40", "", ""),
                                                              result, calc::Language::Chinese);
    const std::string svg = DrawingSvg(drawing);
    QVERIFY(svg.find("class=\"roundtrip fault\"") != std::string::npos);

    QMenu* menu = OpenMenu(grid, row);
    Choose(menu, Entry(menu, "复制为 SVG"));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data != nullptr);
    QCOMPARE(data->data("image/svg+xml").toStdString(), svg);
    QCOMPARE(data->text(), Utf8(svg));

    QTemporaryDir dir;
    QString suggested;
    grid.ChooseSvgFile = [&](const QString& name) {
        suggested = name;
        return dir.filePath(name);
    };
    menu = OpenMenu(grid, row);
    Choose(menu, Entry(menu, "导出 SVG…"));
    QCOMPARE(suggested, Utf8(calc::BitDrawingFileName(result)));
    QFile file(dir.filePath(suggested));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().toStdString(), svg);

    // The popup: the drawing, said in its accessible description, within the
    // main window's size; its buttons copy and save the same SVG.
    menu = OpenMenu(grid, row);
    Choose(menu, Entry(menu, "位时序图…"));
    BitDrawingDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = grid.findChild<BitDrawingDialog*>()) != nullptr && dialog->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCOMPARE(dialog->windowTitle(), "位时序图：" + Utf8(grid.RowTexts(row)[4] + ", " + calc::SettingAsBytes(result)));
    QStringList lines;
    for (const std::string& line : drawing.Lines()) lines << Utf8(line);
    QCOMPARE(dialog->view->accessibleDescription(), lines.join('\n'));
    QCOMPARE(dialog->view->accessibleName(), Utf8(drawing.Title));
    QVERIFY(dialog->view->height() >= dialog->view->heightForWidth(dialog->view->width()));
    QVERIFY2(dialog->width() <= t_->form.width() && dialog->height() <= t_->form.height(),
             qPrintable(QString("%1 x %2").arg(dialog->width()).arg(dialog->height())));
    QGuiApplication::clipboard()->clear();
    SystemClick(dialog->copyButton, dialog->copyButton->rect().center());
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->data("image/svg+xml").toStdString(), svg);
    QFile::remove(dir.filePath(suggested));
    SystemClick(dialog->saveButton, dialog->saveButton->rect().center());
    QVERIFY(QFile::exists(dir.filePath(suggested)));
    SystemClick(dialog->closeButton, dialog->closeButton->rect().center());
    QTRY_VERIFY(grid.findChild<BitDrawingDialog*>() == nullptr);

    // Several rows chosen: one drawing only for one row.
    ClickCell(grid, 1, 1);
    ClickCell(grid, 3, 1, Qt::ShiftModifier);
    menu = OpenMenu(grid, 2);
    for (const char* entry : {"复制为 SVG", "位时序图…", "导出 SVG…"}) QVERIFY(!Entry(menu, entry)->isEnabled());
    menu->close();
}

// Text and background come from the palette, light or dark; the bands keep
// their colours, under black labels.
// Opened from the keyboard, the drawing is the active window: Escape closes
// it; the same row's drawing opened again is the first window, raised.
void ResultsTest::drawingFromTheKeyboardTakesTheKeys() {
    ResultsGrid& grid = Grid();
    const auto openFromKeys = [&] {
        QTRY_VERIFY(QApplication::activeWindow() == &t_->form);
        SystemKey(&grid, Qt::Key_F10, Qt::ShiftModifier);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu != nullptr);
        QAction* wanted = Entry(menu, "位时序图…");
        QVERIFY(wanted != nullptr);
        for (int step = 0; step < 20 && menu->activeAction() != wanted; ++step) SystemKey(menu, Qt::Key_Down);
        QCOMPARE(menu->activeAction(), wanted);
        SystemKey(menu, Qt::Key_Return);
    };
    ClickCell(grid, 2, 1);
    openFromKeys();
    BitDrawingDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = grid.findChild<BitDrawingDialog*>()) != nullptr && dialog->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), dialog);
    SystemKey(dialog, Qt::Key_Escape);
    QTRY_VERIFY(grid.findChild<BitDrawingDialog*>() == nullptr);

    // Twice for one row, with the main window active in between: one window.
    openFromKeys();
    QTRY_VERIFY((dialog = grid.findChild<BitDrawingDialog*>()) != nullptr);
    QPointer<BitDrawingDialog> first = dialog;
    t_->form.activateWindow();
    openFromKeys();
    QTRY_COMPARE(QApplication::activeWindow(), first.data());
    QCOMPARE(grid.findChildren<BitDrawingDialog*>().size(), 1);
    // Another row's drawing is a window of its own.
    SystemKey(first, Qt::Key_Escape);
    QTRY_VERIFY(first.isNull());
    ClickCell(grid, 3, 1);
    openFromKeys();
    t_->form.activateWindow();
    ClickCell(grid, 4, 1);
    openFromKeys();
    QTRY_COMPARE(grid.findChildren<BitDrawingDialog*>().size(), 2);
}

void ResultsTest::drawingFollowsThePalette() {
    const auto request = *calc::MakeTimingRequest("125", "16", "1", false, false);
    const auto results = calc::FindTimings(request);
    for (const bool dark : {false, true}) {
        BitDrawingView view;
        view.SetDrawing(calc::DescribeBitDrawing(request, {}, results[19], calc::Language::English));
        QPalette palette;
        palette.setColor(QPalette::Window, dark ? QColor(0x20, 0x20, 0x20) : QColor(0xF0, 0xF0, 0xF0));
        palette.setColor(QPalette::WindowText, dark ? QColor(0xF0, 0xF0, 0xF0) : QColor(0x10, 0x10, 0x10));
        view.setPalette(palette);
        view.resize(400, view.heightForWidth(400));
        const QImage image = view.grab().toImage();
        const calc::BitPicture picture = view.Picture();
        QCOMPARE(Distance(image.pixelColor(1, 1), palette.color(QPalette::Window)), 0);
        // The title's glyphs are drawn in the text colour.
        const calc::DrawText& title = picture.Texts.front();
        QCOMPARE(title.Text, picture.Title);
        bool inked = false;
        for (int x = int(title.X); x < int(title.X + 60) && !inked; ++x) {
            for (int y = int(title.Y - title.Size); y <= int(title.Y) && !inked; ++y) {
                const QColor ink = image.pixelColor(x * image.devicePixelRatio(), y * image.devicePixelRatio());
                inked = Distance(ink, palette.color(QPalette::WindowText)) < 40;
            }
        }
        QVERIFY2(inked, dark ? "dark" : "light");
        for (const calc::DrawRect& r : picture.Rects) {
            if (r.Role != "band phase1") continue;
            const QColor fill =
                image.pixelColor(int((r.X + 3) * image.devicePixelRatio()), int((r.Y + 3) * image.devicePixelRatio()));
            QVERIFY(Distance(fill, QColor(0x56, 0xB4, 0xE9)) < 8);
        }
    }
}

void ResultsTest::recommendedTintIsNoSelection_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// As drawn: the recommended row's colour is apart in hue from a selected
// row's, with the table focused and without the focus.
void ResultsTest::recommendedTintIsNoSelection() {
    QFETCH(bool, dark);
    const QPalette before = QApplication::palette();
    if (dark) {
        QPalette palette = before;
        palette.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
        palette.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
        palette.setColor(QPalette::Text, QColor(0xE0, 0xE0, 0xE0));
        palette.setColor(QPalette::Highlight, QColor(0x2A, 0x5A, 0x9A));
        palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0x3A, 0x4A, 0x60));
        QApplication::setPalette(palette);
    }
    Calculate("125");
    int tinted = 0;
    for (int row = 1; row < Grid().Rows(); ++row) {
        if (Grid().Model()->IsRecommended(row)) tinted = row;
    }
    QVERIFY(tinted > 2);
    QVERIFY(Grid().SetTopRow(tinted - 1));
    ClickCell(Grid(), tinted - 1, 1);  // the row above it, selected
    // The colour a cell is filled with, beside its text.
    const auto fill = [&](int row) {
        const QRect cell = Grid().visualRect(Grid().model()->index(row - 1, 4));
        return Grid().viewport()->grab().toImage().pixelColor(cell.left() + 3, cell.top() + 3);
    };
    const auto hueApart = [](const QColor& a, const QColor& b) {
        const int d = std::abs(a.hsvHue() - b.hsvHue()) % 360;
        return std::min(d, 360 - d);
    };
    const QColor tint = fill(tinted);
    const QColor focused = fill(tinted - 1);
    SystemKey(&Grid(), Qt::Key_Tab);
    QVERIFY(!Grid().hasFocus());
    const QColor unfocused = fill(tinted - 1);
    QApplication::setPalette(before);
    QVERIFY2(tint.hsvSaturation() >= 40, qPrintable(tint.name()));
    for (const QColor& selection : {focused, unfocused}) {
        QVERIFY2(selection.hsvSaturation() < 40 || hueApart(tint, selection) >= 60,
                 qPrintable(tint.name() + " against " + selection.name()));
    }
    // Light on a light base, dark on a dark one.
    QCOMPARE(tint.lightness() < 128, dark);
}

void ResultsTest::csvExportWritesTheWholeTable() {
    QTemporaryDir dir;
    const QString path = dir.filePath("timings.csv");
    int asked = 0;
    Grid().ChooseCsvFile = [&] {
        ++asked;
        return path;
    };
    QStringList errors;
    Grid().ShowError = [&](const QString& text) { errors << text; };
    PressHeader(Grid(), 7);
    QMenu* menu = OpenMenu(Grid(), 5);
    Choose(menu, Entry(menu, "导出 CSV…"));
    QCOMPARE(asked, 1);
    QVERIFY(errors.isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    std::vector<int> all;
    for (int row = 1; row < Grid().Rows(); ++row) all.push_back(row);
    // UTF-8 with its byte order mark, for a spreadsheet on Windows.
    QCOMPARE(file.readAll().toStdString(),
             "\xEF\xBB\xBF" + calc::RowsAsCsv(TextsOf(Grid(), all), calc::Language::Chinese));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"timings.csv"});

    // A cancelled dialog writes nothing.
    Grid().ChooseCsvFile = [] { return QString(); };
    menu = OpenMenu(Grid(), 5);
    Choose(menu, Entry(menu, "导出 CSV…"));
    QVERIFY(errors.isEmpty());
}

void ResultsTest::failedCsvExportSaysSoAndLeavesNoFile() {
    QTemporaryDir dir;
    // A folder where the file should be, and a path inside a missing folder.
    QVERIFY(QDir(dir.path()).mkdir("taken.csv"));
    for (const QString& path : {dir.filePath("taken.csv"), dir.filePath("missing/timings.csv")}) {
        Grid().ChooseCsvFile = [path] { return path; };
        QStringList errors;
        Grid().ShowError = [&](const QString& text) { errors << text; };
        QMenu* menu = OpenMenu(Grid(), 1);
        Choose(menu, Entry(menu, "导出 CSV…"));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains(QDir::toNativeSeparators(path)), qPrintable(errors[0]));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

void ResultsTest::failedSaveSaysSoAndLeavesNoFile_data() {
    QTest::addColumn<QString>("entry");  // the menu entry that saves, or opens the popup
    QTest::addColumn<bool>("popup");     // saved with the popup's button
    QTest::addColumn<QString>("name");
    QTest::newRow("CSV from the menu") << "导出 CSV…" << false << "timings.csv";
    QTest::newRow("SVG from the menu") << "导出 SVG…" << false << "bit.svg";
    QTest::newRow("SVG from the drawing") << "位时序图…" << true << "bit.svg";
}

// Every save in the window says the same when the file cannot be written,
// and leaves nothing behind: over a folder, or in a folder that is missing.
void ResultsTest::failedSaveSaysSoAndLeavesNoFile() {
    QFETCH(QString, entry);
    QFETCH(bool, popup);
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(name));
    for (const QString& path : {dir.filePath(name), dir.filePath("missing/" + name)}) {
        Grid().ChooseCsvFile = [path] { return path; };
        Grid().ChooseSvgFile = [path](const QString&) { return path; };
        QStringList errors;
        Grid().ShowError = [&](const QString& text) { errors << text; };
        QMenu* menu = OpenMenu(Grid(), 1);
        Choose(menu, Entry(menu, entry));
        if (popup) {
            BitDrawingDialog* dialog = nullptr;
            QTRY_VERIFY((dialog = Grid().findChild<BitDrawingDialog*>()) != nullptr && dialog->isVisible());
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            SystemClick(dialog->saveButton, dialog->saveButton->rect().center());
            SystemClick(dialog->closeButton, dialog->closeButton->rect().center());
            QTRY_VERIFY(Grid().findChild<BitDrawingDialog*>() == nullptr);
        }
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].startsWith("无法写入 " + QDir::toNativeSeparators(path) + "："), qPrintable(errors[0]));
        QVERIFY2(errors[0].size() > QString("无法写入 " + QDir::toNativeSeparators(path) + "：").size(),
                 qPrintable(errors[0]));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

void ResultsTest::saveDialogSuggestsANameAndAddsTheSuffix() {
    QTemporaryDir dir;
    QString suggested;
    bool fits = false;
    QString folderType;
    QString folderDate;
    QString wantedDate;
    // The dialog is modal: answer it from its own event loop once it is up.
    QTimer answer;
    bool answered = false;
    connect(&answer, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || answered) return;
        answered = true;
        suggested = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        // Qt's own dialog, in Chinese as the window, within the window's size.
        fits = dialog->width() <= t_->form.width() && dialog->height() <= t_->form.height();
        folderType = dialog->iconProvider()->type(QFileInfo(dir.path()));
        // Its dates too, whatever the system's locale.
        if (auto* files = dialog->findChild<QFileSystemModel*>(); files != nullptr) {
            const QModelIndex folder = files->index(dir.path(), 3);
            const QAbstractProxyModel* shown = dialog->proxyModel();
            folderDate = (shown != nullptr ? shown->mapFromSource(folder) : folder).data().toString();
            wantedDate =
                QLocale(QLocale::Chinese, QLocale::China).toString(files->lastModified(folder), QLocale::ShortFormat);
        }
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) {
            name->setText(dir.filePath("plain"));  // typed without ".csv"
        }
        SystemKey(dialog, Qt::Key_Return);
    });
    answer.start(50);
    QMenu* menu = OpenMenu(Grid(), 2);
    Choose(menu, Entry(menu, "导出 CSV…"));
    QTRY_VERIFY(QFile::exists(dir.filePath("plain.csv")));
    QVERIFY(answered);
    QCOMPARE(suggested, QString("quillon-125kbps-16MHz.csv"));
    QVERIFY(fits);
    QCOMPARE(folderType, QString("文件夹"));
    QVERIFY(!wantedDate.isEmpty());
    QCOMPARE(folderDate, wantedDate);
    QFile file(dir.filePath("plain.csv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("\xEF\xBB\xBF"));
}

void ResultsTest::modelKeepsQtsContract() {
    // Qt's own checks of a model, through calculations, sorts, out-of-date
    // rows, refusals and empty results.
    QAbstractItemModelTester tester(Grid().model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    PressHeader(Grid(), 5);
    Calculate("10.5", true);
    PressHeader(Grid(), 7);
    SystemClick(t_->form.toleranceBox, t_->form.toleranceBox->rect().center());
    Calculate("666");
    t_->SetParameters("125", "5");
    SystemClick(t_->form.calculateButton, t_->form.calculateButton->rect().center());
    Calculate("125");
    QVERIFY(Grid().Rows() > 1);
}

void ResultsTest::commandLineAnswersAsTheWindow_data() {
    QTest::addColumn<QString>("rate");
    QTest::addColumn<bool>("tolerance");
    QTest::newRow("default") << "125" << false;
    QTest::newRow("heavy") << "10.5" << true;
}

void ResultsTest::commandLineAnswersAsTheWindow() {
    QFETCH(QString, rate);
    QFETCH(bool, tolerance);
    Calculate(rate, tolerance);
    QTemporaryDir dir;
    const QString path = dir.filePath("window.csv");
    QVERIFY(Grid().ExportCsv(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));

    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) environment.remove(name);
    environment.insert("LANG", "zh_CN.UTF-8");  // Chinese, as the window here
    cli.setProcessEnvironment(environment);
    QStringList arguments{"--rate", rate, "--format", "csv"};
    if (tolerance) arguments << "--tolerance";
    cli.start(QUILLON_CALC_PATH, arguments);
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    const QByteArray printed = cli.readAllStandardOutput();
    QVERIFY(printed.count('\n') > 40);
    // The window's file starts with the byte order mark a spreadsheet needs.
    const QByteArray written = file.readAll();
    QVERIFY(written.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(printed, written.mid(3));
}

QTEST_MAIN(ResultsTest)
#include "results_test.moc"
