// Sorting the results by a press in the header row.

#include "testsupport.h"

#include <QHeaderView>
#include <QtTest>

#include <algorithm>
#include <charconv>

namespace {

long HexValue(const std::string& text) {
    const bool negative = !text.empty() && text[0] == '-';
    long value = 0;
    std::from_chars(text.data() + (negative ? 1 : 0), text.data() + text.size(), value, 16);
    return negative ? -value : value;
}

double Percent(const std::string& text) { return std::stod(text.substr(0, text.size() - 1)); }

std::vector<int> Numbers(const ResultsGrid& grid) {
    std::vector<int> numbers;
    for (const auto& text : ColumnTexts(grid, 0)) numbers.push_back(std::stoi(text));
    return numbers;
}

std::vector<int> SearchOrder(int rows) {
    std::vector<int> numbers(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) numbers[static_cast<std::size_t>(i)] = i + 1;
    return numbers;
}

}  // namespace

class SortTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void cnf2PressedThreeTimes();
    void pressOnAnotherColumnMovesTheMark();
    void serialNumberRestoresSearchOrder();
    void pressesThatDoNothing_data();
    void pressesThatDoNothing();
    void rightButtonSortsToo();
    void pressDeliveredByTheWindowSorts();
    void marksToggleWithoutDataRows();
    void calculationRemovesTheMark();
    void registerColumnsSortByValue();
    void sortShowsTheChosenRow_data();
    void sortShowsTheChosenRow();
};

void SortTest::cnf2PressedThreeTimes() {
    FormUnderTest t;
    t.form.calculateButton->click();
    ResultsGrid& grid = t.Grid();

    struct Step {
        const char* header;
        bool ascending;
    };
    const Step steps[] = {{"CNF2 (Hex)▲", true}, {"CNF2 (Hex)▼", false}, {"CNF2 (Hex)▲", true}};
    for (const Step& step : steps) {
        PressHeader(grid, 2);
        QCOMPARE(grid.TextMatrix(0, 2), std::string(step.header));
        const auto cells = ColumnTexts(grid, 2);
        QCOMPARE(int(cells.size()), 44);
        for (std::size_t i = 1; i < cells.size(); ++i) {
            const long a = HexValue(cells[i - 1]);
            const long b = HexValue(cells[i]);
            QVERIFY2(step.ascending ? a <= b : a >= b, step.header);
        }
    }
    // The first ascending sort kept search order among equal CNF2 values.
    t.form.calculateButton->click();
    PressHeader(grid, 2);
    const auto cnf2 = ColumnTexts(grid, 2);
    const auto numbers = Numbers(grid);
    for (std::size_t i = 1; i < cnf2.size(); ++i) {
        if (cnf2[i] == cnf2[i - 1]) QVERIFY(numbers[i - 1] < numbers[i]);
    }
}

void SortTest::pressOnAnotherColumnMovesTheMark() {
    FormUnderTest t;
    t.SetParameters("10.5", "1", true);  // errors of both signs
    t.form.calculateButton->click();
    ResultsGrid& grid = t.Grid();
    PressHeader(grid, 2);
    QCOMPARE(grid.TextMatrix(0, 2), std::string("CNF2 (Hex)▲"));
    PressHeader(grid, 7);
    QCOMPARE(grid.TextMatrix(0, 2), std::string("CNF2 (Hex)"));
    QCOMPARE(grid.TextMatrix(0, 7), std::string("误差▲"));
    const auto errors = ColumnTexts(grid, 7);
    QVERIFY(errors.size() > 100);
    for (std::size_t i = 1; i < errors.size(); ++i) {
        QVERIFY(Percent(errors[i - 1]) <= Percent(errors[i]));
    }
    QVERIFY(Percent(errors.front()) < 0 && Percent(errors.back()) > 0);
    // The other headers carry no mark.
    for (int c = 0; c < 7; ++c) {
        QVERIFY(!QString::fromStdString(grid.TextMatrix(0, c)).endsWith("▲"));
        QVERIFY(!QString::fromStdString(grid.TextMatrix(0, c)).endsWith("▼"));
    }
}

void SortTest::serialNumberRestoresSearchOrder() {
    FormUnderTest t;
    t.SetParameters("10.5", "1", true);
    t.form.calculateButton->click();
    ResultsGrid& grid = t.Grid();
    const auto searchOrder = AllRows(grid);
    PressHeader(grid, 5);
    PressHeader(grid, 5);
    QVERIFY(AllRows(grid) != searchOrder);
    PressHeader(grid, 0);
    QCOMPARE(grid.TextMatrix(0, 0), std::string("序号▲"));
    QCOMPARE(Numbers(grid), SearchOrder(grid.Rows() - 1));
    for (int row = 1; row < grid.Rows(); ++row) {
        QCOMPARE(RowTexts(grid, row), searchOrder[static_cast<std::size_t>(row)]);
    }
    PressHeader(grid, 0);
    QCOMPARE(grid.TextMatrix(0, 0), std::string("序号▼"));
    QCOMPARE(grid.TextMatrix(1, 0), std::to_string(grid.Rows() - 1));
}

void SortTest::pressesThatDoNothing_data() {
    QTest::addColumn<QString>("where");
    QTest::newRow("below the header") << "cells";
    QTest::newRow("right of the last column") << "right";
}

void SortTest::pressesThatDoNothing() {
    QFETCH(QString, where);
    FormUnderTest t;
    t.form.calculateButton->click();
    ResultsGrid& grid = t.Grid();
    QVERIFY(t.ShowActive());
    PressHeader(grid, 2);
    PressHeader(grid, 2);  // CNF2 (Hex)▼
    const auto before = AllRows(grid);

    if (where == "cells") {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(HeaderPoint(grid, 2).x(), 1));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(HeaderPoint(grid, 5).x(), 30));
    } else {
        QHeaderView* header = grid.horizontalHeader();
        const int right = header->sectionViewportPosition(7) + header->sectionSize(7);
        QVERIFY2(header->width() > right + 1, "no header space right of the last column");
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(right + 1, header->height() / 2));
    }
    QVERIFY(AllRows(grid) == before);
    QCOMPARE(grid.TextMatrix(0, 2), std::string("CNF2 (Hex)▼"));
}

void SortTest::rightButtonSortsToo() {
    FormUnderTest t;
    t.form.calculateButton->click();
    PressHeader(t.Grid(), 4, Qt::RightButton);
    QCOMPARE(t.Grid().TextMatrix(0, 4), std::string("NBT:PS:PS1:PS2▲"));
    auto splits = ColumnTexts(t.Grid(), 4);
    QVERIFY(std::is_sorted(splits.begin(), splits.end()));
    QCOMPARE(splits.front(), std::string("08:1:3:3"));
    PressHeader(t.Grid(), 4, Qt::MiddleButton);
    QCOMPARE(t.Grid().TextMatrix(0, 4), std::string("NBT:PS:PS1:PS2▼"));
    splits = ColumnTexts(t.Grid(), 4);
    QVERIFY(std::is_sorted(splits.rbegin(), splits.rend()));
}

void SortTest::pressDeliveredByTheWindowSorts() {
    // As a real click arrives: at the window, routed to the widget under it.
    FormUnderTest t;
    QVERIFY(t.ShowActive());
    t.form.calculateButton->setFocus();
    t.form.calculateButton->click();
    QHeaderView* header = t.Grid().horizontalHeader();
    const QPoint at = header->mapTo(&t.form, HeaderPoint(t.Grid(), 2));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(t.form.calculateButton));
    QTest::mouseClick(t.form.windowHandle(), Qt::LeftButton, {}, at);
    QCOMPARE(t.Grid().TextMatrix(0, 2), std::string("CNF2 (Hex)▲"));
    // The header is part of the table: the press gives the table the focus.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&t.Grid()));
}

void SortTest::marksToggleWithoutDataRows() {
    FormUnderTest t;
    t.SetParameters("666", "1");
    t.form.calculateButton->click();
    ResultsGrid& grid = t.Grid();
    QCOMPARE(grid.Rows(), 1);
    const char* marks[] = {"误差▲", "误差▼", "误差▲"};
    for (const char* mark : marks) {
        PressHeader(grid, 7);
        QCOMPARE(grid.TextMatrix(0, 7), std::string(mark));
    }
    QCOMPARE(grid.Rows(), 1);
}

void SortTest::calculationRemovesTheMark() {
    FormUnderTest t;
    t.form.calculateButton->click();
    const auto searchOrder = AllRows(t.Grid());
    PressHeader(t.Grid(), 6);
    PressHeader(t.Grid(), 3);
    t.form.calculateButton->click();
    QVERIFY(AllRows(t.Grid()) == searchOrder);
}

void SortTest::registerColumnsSortByValue() {
    // 33.3 kbps with the tolerance: prescalers 10 ... 30, CNF1 9, A, ..., 10, ...
    FormUnderTest t;
    t.SetParameters("33.3", "1", true);
    t.form.calculateButton->click();
    ResultsGrid& grid = t.Grid();
    for (const char* value : {"9", "A", "10"}) {
        const auto cells = ColumnTexts(grid, 1);
        QVERIFY2(std::find(cells.begin(), cells.end(), value) != cells.end(), value);
    }
    PressHeader(grid, 1);  // search order is already by prescaler
    PressHeader(grid, 1);
    auto cells = ColumnTexts(grid, 1);
    QCOMPARE(cells.front(), std::string("1D"));
    QCOMPARE(cells.back(), std::string("9"));
    for (std::size_t i = 1; i < cells.size(); ++i) {
        QVERIFY(HexValue(cells[i - 1]) >= HexValue(cells[i]));
    }
    PressHeader(grid, 1);
    cells = ColumnTexts(grid, 1);
    QCOMPARE(cells.front(), std::string("9"));
    const auto a = std::find(cells.begin(), cells.end(), "A");
    const auto ten = std::find(cells.begin(), cells.end(), "10");
    QVERIFY(a < ten);
    QCOMPARE(Numbers(grid), SearchOrder(grid.Rows() - 1));
}

void SortTest::sortShowsTheChosenRow_data() {
    QTest::addColumn<QString>("rate");
    QTest::addColumn<int>("column");    // the header pressed
    QTest::addColumn<int>("selected");  // the row clicked before, from the top row shown; -1: none
    // 125 kbps: the recommended row is 37 of 44, in view after 计算.
    QTest::newRow("recommended, by CNF2") << "125" << 2 << -1;
    QTest::newRow("recommended, by sample point") << "125" << 5 << -1;
    QTest::newRow("recommended, by number, descending") << "125" << 0 << -1;
    QTest::newRow("selected, by CNF3") << "125" << 3 << 4;
    QTest::newRow("selected, by split") << "500" << 4 << 1;
}

// After a header press, the row the user chose (or else the recommended
// one) is in view where the new order puts it, whatever the offset was.
void SortTest::sortShowsTheChosenRow() {
    QFETCH(QString, rate);
    QFETCH(int, column);
    QFETCH(int, selected);
    FormUnderTest t;
    QVERIFY(t.ShowActive());
    ResultsGrid& grid = t.Grid();
    t.SetParameters(rate, "1");
    SystemClick(t.form.calculateButton, t.form.calculateButton->rect().center());
    const auto shown = [&](int row) {
        return grid.viewport()->rect().contains(grid.visualRect(grid.model()->index(row - 1, 1)));
    };
    const auto find = [&](const std::string& number) {
        for (int row = 1; row < grid.Rows(); ++row) {
            if (grid.TextMatrix(row, 0) == number) return row;
        }
        return -1;
    };
    std::string wanted;
    if (selected >= 0) {
        const int row = grid.TopRow() + selected;
        SystemClick(grid.viewport(), grid.visualRect(grid.model()->index(row - 1, 1)).center());
        QVERIFY(grid.SelectedRows() == std::vector<int>{row});
        wanted = grid.TextMatrix(row, 0);
    } else {
        for (int row = 1; row < grid.Rows(); ++row) {
            if (grid.Model()->IsRecommended(row)) wanted = grid.TextMatrix(row, 0);
        }
    }
    QVERIFY(!wanted.empty());
    // Twice: ascending, then descending.
    for (int press = 0; press < 2; ++press) {
        SystemClick(grid.horizontalHeader()->viewport(), HeaderPoint(grid, column));
        const int row = find(wanted);
        QVERIFY2(shown(row), qPrintable(QString("row %1, top %2").arg(row).arg(grid.TopRow())));
        if (selected >= 0) QVERIFY(grid.SelectedRows() == std::vector<int>{row});
    }
}

QTEST_MAIN(SortTest)
#include "sort_test.moc"
