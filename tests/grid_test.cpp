// The results grid on its own: resizing, texts, sizes, top row and sorting.

#include "sortorder.h"
#include "bandedscrollbar.h"
#include "resultsgrid.h"
#include "timing.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <string>

Q_DECLARE_METATYPE(calc::CellReading)

namespace {

std::string Cell(int row, int col) { return std::to_string(row) + "," + std::to_string(col); }

void Fill(ResultsGrid& grid, int rows, int cols) {
    grid.SetCols(cols);
    grid.SetRows(rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) grid.SetTextMatrix(r, c, Cell(r, c));
    }
}

}  // namespace

class GridTest : public QObject {
    Q_OBJECT

private slots:
    void resizing_data();
    void resizing();
    void columnResizingKeepsCells();
    void formatStringSplitsAtBars();
    void redrawOffShowsChangesAtOnce();
    void startupLayout();
    void topRow();
    void keys_data();
    void keys();
    void sortIsStableBothWays();
    void sortOfMixedCellsIsTotal();
    void sortWithoutDataRowsChangesNothing();
    void bandedScrollBarDrawsAsItsStyle_data();
    void bandedScrollBarDrawsAsItsStyle();
    void scrollBarBands();
};

void GridTest::resizing_data() {
    QTest::addColumn<int>("filled");
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<int>("kept");  // rows that still carry their texts
    QTest::newRow("grow 44 to 20000") << 44 << QList<int>{20000} << 44;
    QTest::newRow("shrink 44 to 1") << 44 << QList<int>{1} << 1;
    QTest::newRow("shrink then grow") << 44 << QList<int>{10, 44} << 10;
    QTest::newRow("pre-size and cut") << 16 << QList<int>{20000, 45} << 16;
    QTest::newRow("zero keeps the header") << 5 << QList<int>{0} << 1;
}

void GridTest::resizing() {
    QFETCH(int, filled);
    QFETCH(QList<int>, steps);
    QFETCH(int, kept);
    ResultsGrid grid;
    Fill(grid, filled, 8);
    for (int rows : steps) grid.SetRows(rows);
    const int rows = std::max(steps.back(), 1);
    QCOMPARE(grid.Rows(), rows);
    QCOMPARE(grid.model()->rowCount(), rows - 1);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 8; ++c) {
            QCOMPARE(grid.TextMatrix(r, c), r < kept ? Cell(r, c) : std::string());
        }
    }
    QCOMPARE(grid.TextMatrix(rows, 0), std::string());  // outside the grid
}

void GridTest::columnResizingKeepsCells() {
    ResultsGrid grid;
    Fill(grid, 5, 8);
    grid.SetCols(3);
    QCOMPARE(grid.model()->columnCount(), 3);
    grid.SetCols(8);
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 8; ++c) {
            QCOMPARE(grid.TextMatrix(r, c), c < 3 ? Cell(r, c) : std::string());
        }
    }
    QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), QString("0,1"));
    QCOMPARE(grid.model()->data(grid.model()->index(0, 1)).toString(), QString("1,1"));
}

void GridTest::redrawOffShowsChangesAtOnce() {
    ResultsGrid grid;
    ApplyStartupLayout(grid);
    QSignalSpy inserted(grid.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(grid.model(), &QAbstractItemModel::modelReset);
    grid.SetRedraw(false);
    grid.SetRows(20000);
    grid.SetTextMatrix(3, 2, "x");
    grid.SetRows(5);
    QCOMPARE(grid.model()->rowCount(), 4);  // the model is current throughout
    grid.SetRedraw(true);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(grid.TextMatrix(3, 2), std::string("x"));
    QCOMPARE(grid.TextMatrix(4, 2), std::string());
    QCOMPARE(grid.horizontalHeader()->sectionSize(4), 90);  // widths survive
    grid.SetRows(7);
    QCOMPARE(inserted.count(), 1);
}

void GridTest::formatStringSplitsAtBars() {
    ResultsGrid grid;
    grid.SetCols(2);
    grid.SetFormatString("a||c|");
    QCOMPARE(grid.Cols(), 4);
    QCOMPARE(grid.TextMatrix(0, 0), std::string("a"));
    QCOMPARE(grid.TextMatrix(0, 1), std::string());
    QCOMPARE(grid.TextMatrix(0, 2), std::string("c"));
    QCOMPARE(grid.TextMatrix(0, 3), std::string());
}

void GridTest::startupLayout() {
    ResultsGrid grid;
    ApplyStartupLayout(grid);
    QCOMPARE(grid.Rows(), 16);
    QCOMPARE(grid.Cols(), 8);
    std::string joined;
    for (int c = 0; c < 8; ++c) joined += (c ? "|" : "") + grid.TextMatrix(0, c);
    QCOMPARE(joined, std::string("序号|CNF1 (Hex)|CNF2 (Hex)|CNF3 (Hex)|NBT:PS:PS1:PS2|"
                                 "采样点位置 Sampling`Points|实际波特率 Kbps|误差"));
    // Twips rounded to whole pixels: 500 -> 33, 620 -> 41, 1350 -> 90, ...
    const int pixels[] = {33, 41, 41, 41, 90, 100, 73, 57};
    for (int c = 0; c < 8; ++c) {
        QCOMPARE(grid.horizontalHeader()->sectionSize(c), pixels[c]);
        QCOMPARE(grid.ColWidth(c), pixels[c] * 15);
        QCOMPARE(grid.ColAlignment(c), Qt::Alignment(Qt::AlignCenter));
    }
    QCOMPARE(grid.horizontalHeader()->height(), 37);  // 550 twips
    QCOMPARE(grid.RowHeight(0), 555);
    QVERIFY(grid.wordWrap());
    QVERIFY(grid.horizontalHeader()->defaultAlignment() & Qt::TextWordWrap);
    QVERIFY(!grid.isSortingEnabled());
    QVERIFY(!grid.horizontalHeader()->isSortIndicatorShown());
}

void GridTest::topRow() {
    ResultsGrid grid;
    ApplyStartupLayout(grid);
    grid.resize(497, 265);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.SetRows(45);
    QCOMPARE(grid.TopRow(), 1);
    QVERIFY(grid.SetTopRow(5));
    QCOMPARE(grid.TopRow(), 5);
    QVERIFY(!grid.SetTopRow(0));   // the header row
    QVERIFY(!grid.SetTopRow(45));  // beyond the last row
    QCOMPARE(grid.TopRow(), 5);
    QVERIFY(grid.SetTopRow(44));  // held at the last full page
    QCOMPARE(grid.TopRow(), grid.verticalScrollBar()->maximum() + 1);
    QVERIFY(grid.TopRow() < 44);
}

void GridTest::keys_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<calc::CellReading>("reading");
    QTest::addColumn<int>("rank");
    QTest::addColumn<double>("number");
    using R = calc::CellReading;
    QTest::newRow("integer") << "44" << R::Decimal << 1 << 44.0;
    QTest::newRow("percent") << "-0.5538%" << R::Decimal << 1 << -0.5538;
    QTest::newRow("rate") << "1000.00" << R::Decimal << 1 << 1000.0;
    QTest::newRow("0.1001%") << "0.1001%" << R::Decimal << 1 << 0.1001;
    QTest::newRow("15 digits") << "12345678.1234567" << R::Decimal << 1 << 12345678.1234567;
    QTest::newRow("16 digits") << "123456789.1234567" << R::Decimal << 1 << 123456789.1234567;
    QTest::newRow("long fraction") << "0.30000000000000004441" << R::Decimal << 1 << 0.30000000000000004441;
    QTest::newRow("point only") << "." << R::Decimal << 2 << 0.0;
    QTest::newRow("hex letters in decimal") << "B0" << R::Decimal << 2 << 0.0;
    QTest::newRow("split") << "16:1:7:7" << R::Decimal << 2 << 0.0;
    QTest::newRow("hex") << "B0" << R::Hexadecimal << 1 << 176.0;
    QTest::newRow("hex ten") << "10" << R::Hexadecimal << 1 << 16.0;
    QTest::newRow("negative hex") << "-3D" << R::Hexadecimal << 1 << -61.0;
    QTest::newRow("hex with mark") << "B0▲" << R::Hexadecimal << 2 << 0.0;
    QTest::newRow("lone minus") << "-" << R::Hexadecimal << 2 << 0.0;
    QTest::newRow("text column") << "125" << R::Text << 2 << 0.0;
    QTest::newRow("empty") << "" << R::Decimal << 0 << 0.0;
    QTest::newRow("huge hex") << "FFFFFFFFFFFFFFFFFFFFFF" << R::Hexadecimal << 2 << 0.0;
}

void GridTest::keys() {
    QFETCH(QString, cell);
    QFETCH(calc::CellReading, reading);
    QFETCH(int, rank);
    QFETCH(double, number);
    const std::string text = cell.toStdString();
    const calc::SortKey key = calc::ReadKey(text, reading);
    QCOMPARE(key.rank, rank);
    if (rank == 1) QVERIFY2(key.number == number, qPrintable(QString::number(key.number, 'g', 17)));
}

void GridTest::sortIsStableBothWays() {
    ResultsGrid grid;
    grid.SetCols(2);
    const char* values[] = {"2", "1", "2", "10", "1"};
    grid.SetRows(6);
    for (int r = 1; r <= 5; ++r) {
        grid.SetTextMatrix(r, 0, values[r - 1]);
        grid.SetTextMatrix(r, 1, std::to_string(r));
    }
    grid.SetCol(0);
    grid.Sort(ResultsGrid::SortMode::GenericAscending);
    QStringList order;
    for (int r = 1; r <= 5; ++r) order << QString::fromStdString(grid.TextMatrix(r, 1));
    QCOMPARE(order, (QStringList{"2", "5", "1", "3", "4"}));

    grid.Sort(ResultsGrid::SortMode::GenericDescending);
    order.clear();
    for (int r = 1; r <= 5; ++r) order << QString::fromStdString(grid.TextMatrix(r, 1));
    QCOMPARE(order, (QStringList{"4", "1", "3", "2", "5"}));
}

void GridTest::sortOfMixedCellsIsTotal() {
    // Decimal and text readings alone would loop: 9 < 10 < "5a" < 9.
    ResultsGrid grid;
    grid.SetCols(1);
    const char* values[] = {"10", "5a", "9", "", "abc", "-1", "", "1e3", "0.5%", "中"};
    grid.SetRows(11);
    for (int r = 1; r <= 10; ++r) grid.SetTextMatrix(r, 0, values[r - 1]);
    grid.SetCol(0);
    grid.Sort(ResultsGrid::SortMode::GenericAscending);
    std::vector<std::string> sorted;
    for (int r = 1; r <= 10; ++r) sorted.push_back(grid.TextMatrix(r, 0));
    const std::vector<std::string> expected{"", "", "-1", "0.5%", "9", "10", "1e3", "5a", "abc", "中"};
    QVERIFY(sorted == expected);
}

void GridTest::sortWithoutDataRowsChangesNothing() {
    ResultsGrid grid;
    ApplyStartupLayout(grid);
    grid.SetRows(1);
    grid.SetCol(3);
    grid.Sort(ResultsGrid::SortMode::GenericDescending);
    QCOMPARE(grid.Rows(), 1);
    QCOMPARE(grid.TextMatrix(0, 3), std::string("CNF3 (Hex)"));
}

// clang-format off
void GridTest::bandedScrollBarDrawsAsItsStyle_data() {
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("pageStep");
    QTest::addColumn<int>("pressed");  // a sub-control held down, or SC_None
    QTest::addColumn<bool>("enabled");
    QTest::newRow("1x, top")                  << 1.0  << Qt::Vertical   << 0    << 20  << int(QStyle::SC_None)              << true;
    QTest::newRow("1x, middle, long slider")  << 1.0  << Qt::Vertical   << 500  << 600 << int(QStyle::SC_None)              << true;
    QTest::newRow("1x, slider held")          << 1.0  << Qt::Vertical   << 980  << 20  << int(QStyle::SC_ScrollBarSlider)   << true;
    QTest::newRow("1x, arrow held")           << 1.0  << Qt::Vertical   << 500  << 20  << int(QStyle::SC_ScrollBarAddLine)  << true;
    QTest::newRow("1x, disabled")             << 1.0  << Qt::Vertical   << 0    << 20  << int(QStyle::SC_None)              << false;
    QTest::newRow("1.25x")                    << 1.25 << Qt::Vertical   << 500  << 20  << int(QStyle::SC_None)              << true;
    QTest::newRow("1.5x, slider held")        << 1.5  << Qt::Vertical   << 500  << 20  << int(QStyle::SC_ScrollBarSlider)   << true;
    QTest::newRow("1.75x, bottom")            << 1.75 << Qt::Vertical   << 980  << 20  << int(QStyle::SC_None)              << true;
    QTest::newRow("2x, long slider")          << 2.0  << Qt::Vertical   << 500  << 600 << int(QStyle::SC_None)              << true;
    QTest::newRow("3x, arrow held")           << 3.0  << Qt::Vertical   << 0    << 20  << int(QStyle::SC_ScrollBarSubLine)  << true;
    QTest::newRow("1.1x, in one piece")       << 1.1  << Qt::Vertical   << 500  << 20  << int(QStyle::SC_None)              << true;
    QTest::newRow("2x, horizontal")           << 2.0  << Qt::Horizontal << 500  << 20  << int(QStyle::SC_None)              << true;
}
// clang-format on

// The grid's bar drawn band by band is the application style's bar, pixel
// for pixel, over a background it must cover.
void GridTest::bandedScrollBarDrawsAsItsStyle() {
    QFETCH(qreal, ratio);
    QFETCH(Qt::Orientation, orientation);
    QFETCH(int, value);
    QFETCH(int, pageStep);
    QFETCH(int, pressed);
    QFETCH(bool, enabled);
    QScrollBar bar(orientation);
    const QSize size = orientation == Qt::Vertical ? QSize(17, 301) : QSize(301, 17);
    bar.resize(size);
    bar.setEnabled(enabled);
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.rect = QRect(QPoint(0, 0), size);
    option.orientation = orientation;
    option.minimum = 0;
    option.maximum = 1000;
    option.pageStep = pageStep;
    option.singleStep = 1;
    option.sliderPosition = value;
    option.sliderValue = value;
    option.subControls = QStyle::SC_All;
    if (pressed != QStyle::SC_None) {
        option.activeSubControls = QStyle::SubControl(pressed);
        option.state |= QStyle::State_Sunken;
    }
    const auto draw = [&](const QStyle& style) {
        QImage image(QSize(qRound(size.width() * ratio), qRound(size.height() * ratio)), QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::red);
        QPainter painter(&image);
        painter.setClipRect(option.rect);
        style.drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, &bar);
        return image;
    };
    BandedScrollBarStyle banded;
    QCOMPARE(QApplication::style()->name(), QString("fusion"));
    QVERIFY(draw(banded) == draw(*QApplication::style()));
}

void GridTest::scrollBarBands() {
    for (const auto& [ratio, rows] :
         {std::pair{1.0, 32}, {1.25, 24}, {1.5, 20}, {1.75, 16}, {2.0, 16}, {3.0, 10}, {1.1, 0}, {0.0, 0}}) {
        QCOMPARE(BandedScrollBarStyle::BandRows(ratio), rows);
    }
    // The grid's own bar is drawn in bands.
    ResultsGrid grid;
    QVERIFY(qobject_cast<BandedScrollBarStyle*>(grid.verticalScrollBar()->style()) != nullptr);
}

QTEST_MAIN(GridTest)
#include "grid_test.moc"
