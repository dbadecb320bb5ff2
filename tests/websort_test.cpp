// The page's order after header presses is the window's: the same presses in
// the window and in the page's request give the same rows and header marks.

#include "api.h"
#include "testsupport.h"

#include <QtTest>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

class WebSortTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void sameOrderAsTheWindow_data();
    void sameOrderAsTheWindow();
};

// clang-format off
void WebSortTest::sameOrderAsTheWindow_data() {
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("oscillator");
    QTest::addColumn<QString>("sjw");
    QTest::addColumn<bool>("tolerance");
    QTest::addColumn<QList<int>>("presses");
    QTest::newRow("cnf2") << "125" << "" << "1" << false << QList<int>{2};
    QTest::newRow("cnf2 twice") << "125" << "" << "1" << false << QList<int>{2, 2};
    QTest::newRow("sample point, then error") << "125" << "" << "1" << false << QList<int>{5, 7};
    QTest::newRow("split, cnf1, split") << "125" << "" << "1" << false << QList<int>{4, 1, 4};
    QTest::newRow("rate, cnf3, rate, rate") << "125" << "" << "1" << false << QList<int>{6, 3, 6, 6};
    QTest::newRow("number, sample point") << "125" << "" << "1" << false << QList<int>{0, 5};
    QTest::newRow("tolerance: error, split") << "500" << "8" << "2" << true << QList<int>{7, 4};
    QTest::newRow("tolerance: sample point, cnf2, error")
        << "10.5" << "20" << "1" << true << QList<int>{5, 2, 7, 5};
}
// clang-format on

void WebSortTest::sameOrderAsTheWindow() {
    QFETCH(QString, rate);
    QFETCH(QString, oscillator);
    QFETCH(QString, sjw);
    QFETCH(bool, tolerance);
    QFETCH(QList<int>, presses);

    FormUnderTest t;
    t.SetParameters(rate, sjw, tolerance, oscillator);
    t.form.calculateButton->click();
    ResultsGrid& grid = t.Grid();

    // The window's rule for each press: ascending unless already marked so.
    nlohmann::json allPresses = nlohmann::json::array();
    nlohmann::json lastPresses = nlohmann::json::array();
    for (int column : presses) {
        const bool descending = grid.TextMatrix(0, column).ends_with(calc::AscendingMark);
        PressHeader(grid, column);
        allPresses.push_back({{"column", column}, {"descending", descending}});
        // The page sends only each column's last press.
        for (auto it = lastPresses.begin(); it != lastPresses.end();) {
            it = (*it)["column"] == column ? lastPresses.erase(it) : it + 1;
        }
        lastPresses.push_back({{"column", column}, {"descending", descending}});
    }
    QVERIFY(grid.Rows() > 2);

    for (const nlohmann::json& sort : {allPresses, lastPresses}) {
        const nlohmann::json request = {{"action", "calculate"},
                                        {"language", "zh"},
                                        {"parameters",
                                         {{"rate", rate.toStdString()},
                                          {"oscillator", oscillator.isEmpty() ? "16" : oscillator.toStdString()},
                                          {"sjw", sjw.toStdString()},
                                          {"three_samples", false},
                                          {"tolerance", tolerance}}},
                                        {"sort", sort}};
        const auto answer = nlohmann::json::parse(web::Answer(request.dump()));
        QVERIFY(answer["ok"]);
        QCOMPARE(int(answer["rows"].size()), grid.Rows() - 1);
        for (int row = 1; row < grid.Rows(); ++row) {
            const auto& cells = answer["rows"][row - 1]["cells"];
            QCOMPARE(RowTexts(grid, row), cells.get<std::vector<std::string>>());
        }
        for (int column = 0; column < 8; ++column) {
            const auto& header = answer["headers"][column];
            QCOMPARE(grid.TextMatrix(0, column), header["text"].get<std::string>() + header["mark"].get<std::string>());
        }
    }
}

QTEST_MAIN(WebSortTest)
#include "websort_test.moc"
