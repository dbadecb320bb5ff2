// The results model owns its settings: the texts a row shows and the keys it
// sorts by come from the setting it holds, wherever sorting moves it, and the
// sort state is kept beside the header titles.

#include "testsupport.h"

#include "timing.h"

#include <QtTest>

#include <string>
#include <vector>

Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// 10.5 kbps at 16 MHz with the tolerance: a few hundred rows, with equal
// texts in most columns, so stable sorting moves rows in many ways.
void CalculateHeavy(FormUnderTest& t) {
    t.SetParameters("10.5", "1", true);
    t.form.calculateButton->click();
}

std::vector<calc::TimingResult> HeavyResults() {
    return calc::FindTimings(*calc::MakeTimingRequest("10.5", "16", "1", false, true));
}

}  // namespace

class ResultsModelTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void rowsKeepTheirSettingsThroughSorts_data();
    void rowsKeepTheirSettingsThroughSorts();
    void writtenCells_data();
    void writtenCells();
    void sortStateBesideTheTitles_data();
    void sortStateBesideTheTitles();
};

void ResultsModelTest::rowsKeepTheirSettingsThroughSorts_data() {
    QTest::addColumn<std::vector<int>>("presses");
    QTest::newRow("none") << std::vector<int>{};
    QTest::newRow("each column once") << std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("each column both ways") << std::vector<int>{7, 7, 4, 4, 2, 2, 6, 6};
    QTest::newRow("segments, error, number") << std::vector<int>{4, 7, 7, 0, 5, 4};
}

// Every row shows the texts of the setting it holds, numbered as the search
// listed it, however often the rows were reordered.
void ResultsModelTest::rowsKeepTheirSettingsThroughSorts() {
    QFETCH(std::vector<int>, presses);
    FormUnderTest t;
    QVERIFY(t.ShowActive());
    CalculateHeavy(t);
    ResultsGrid& grid = t.Grid();
    for (int col : presses) PressHeader(grid, col);

    const std::vector<calc::TimingResult> results = HeavyResults();
    QCOMPARE(grid.Rows(), static_cast<int>(results.size()) + 1);
    std::vector<bool> seen(results.size());
    for (int row = 1; row < grid.Rows(); ++row) {
        const int number = std::stoi(grid.TextMatrix(row, 0));
        QVERIFY(number >= 1 && number <= static_cast<int>(results.size()));
        const calc::TimingResult& expected = results[static_cast<std::size_t>(number - 1)];
        const calc::TimingResult* setting = grid.Model()->Setting(row);
        QVERIFY(setting != nullptr);
        QVERIFY2(calc::SameTiming(*setting, expected), std::to_string(row).c_str());
        QVERIFY(!seen[static_cast<std::size_t>(number - 1)]);
        seen[static_cast<std::size_t>(number - 1)] = true;
        const calc::RowTexts texts = calc::FormatResultRow(number, expected);
        for (int col = 0; col < calc::ColumnCount; ++col) {
            QCOMPARE(grid.TextMatrix(row, col), texts[static_cast<std::size_t>(col)]);
            QCOMPARE(grid.model()->index(row - 1, col).data().toString().toStdString(),
                     texts[static_cast<std::size_t>(col)]);
        }
    }
}

void ResultsModelTest::writtenCells_data() {
    QTest::addColumn<bool>("sortFirst");
    QTest::addColumn<int>("col");
    QTest::newRow("number cell, search order") << false << 0;
    QTest::newRow("segment cell, search order") << false << 4;
    QTest::newRow("error cell, sorted by error") << true << 7;
}

// A cell written into a row that shows a setting replaces that cell alone;
// dropping the settings keeps the texts as shown; the next calculation
// shows its own texts again.
void ResultsModelTest::writtenCells() {
    QFETCH(bool, sortFirst);
    QFETCH(int, col);
    FormUnderTest t;
    QVERIFY(t.ShowActive());
    CalculateHeavy(t);
    ResultsGrid& grid = t.Grid();
    if (sortFirst) PressHeader(grid, 7);
    const int row = 5;
    std::vector<std::string> before = RowTexts(grid, row);
    const std::vector<std::vector<std::string>> all = AllRows(grid);

    grid.SetTextMatrix(row, col, "written");
    std::vector<std::string> expected = before;
    expected[static_cast<std::size_t>(col)] = "written";
    QCOMPARE(RowTexts(grid, row), expected);
    QCOMPARE(RowTexts(grid, row + 1), all[static_cast<std::size_t>(row + 1)]);
    QVERIFY(grid.Model()->Setting(row) != nullptr);

    grid.Model()->ClearSettings();
    QVERIFY(grid.Model()->Setting(row) == nullptr);
    QCOMPARE(RowTexts(grid, row), expected);
    QCOMPARE(RowTexts(grid, 1), all[1]);
    QCOMPARE(RowTexts(grid, grid.Rows() - 1), all.back());

    t.form.calculateButton->click();
    const int number = std::stoi(grid.TextMatrix(row, 0));
    QCOMPARE(number, row);  // search order again
    const calc::RowTexts fresh = calc::FormatResultRow(row, HeavyResults()[static_cast<std::size_t>(row - 1)]);
    QCOMPARE(RowTexts(grid, row), std::vector<std::string>(fresh.begin(), fresh.end()));
}

void ResultsModelTest::sortStateBesideTheTitles_data() {
    QTest::addColumn<int>("written");       // the column whose title is written after the sort
    QTest::addColumn<bool>("stillSorted");  // whether column 2 still carries the state
    QTest::newRow("another column's title") << 3 << true;
    QTest::newRow("the sorted column's title") << 2 << false;
    QTest::newRow("nothing written") << -1 << true;
}

// Sorting by CNF2 ascending keeps that beside the titles and shows it as a
// mark after CNF2's title alone; writing a title over the sorted column
// replaces the mark, and the next press sorts ascending again.
void ResultsModelTest::sortStateBesideTheTitles() {
    QFETCH(int, written);
    QFETCH(bool, stillSorted);
    FormUnderTest t;
    QVERIFY(t.ShowActive());
    CalculateHeavy(t);
    ResultsGrid& grid = t.Grid();
    ResultsModel& model = *grid.Model();
    PressHeader(grid, 2);
    QVERIFY(model.Sort().has_value());
    QCOMPARE(model.Sort()->column, 2);
    QVERIFY(model.Sort()->ascending);
    if (written >= 0) grid.SetTextMatrix(0, written, "Title");

    const auto titles = calc::ResultHeadersIn(calc::Language::Chinese);
    for (int col = 0; col < calc::ColumnCount; ++col) {
        std::string expected(titles[static_cast<std::size_t>(col)]);
        if (col == written) expected = "Title";
        if (col == 2 && stillSorted) expected += calc::AscendingMark;
        QCOMPARE(grid.TextMatrix(0, col), expected);
        QCOMPARE(model.headerData(col, Qt::Horizontal).toString().toStdString(), expected);
    }
    QCOMPARE(model.Sort().has_value(), stillSorted);

    // The next press on CNF2 turns the order round only while it is marked.
    PressHeader(grid, 2);
    QVERIFY(model.Sort().has_value());
    QCOMPARE(model.Sort()->ascending, !stillSorted);
    const std::string title = written == 2 ? "Title" : std::string(titles[2]);
    QCOMPARE(grid.TextMatrix(0, 2), title + (stillSorted ? calc::DescendingMark : calc::AscendingMark));
}

QTEST_MAIN(ResultsModelTest)
#include "resultsmodel_test.moc"
