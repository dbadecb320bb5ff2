// One row per wheel step while the results table has the focus.

#include "testsupport.h"
#include "wheelhook.h"

#include <QScrollBar>
#include <qpa/qwindowsysteminterface.h>
#include <QtTest>

namespace {

// Turns the wheel with the pointer over the centre of widget, through Qt's
// whole input path (window system event, wheel focus, propagation), as a
// real mouse does.
void Wheel(QWidget* widget, int deltaY, int deltaX = 0) {
    QWidget* top = widget->window();
    const QPoint local = widget->mapTo(top, widget->rect().center());
    QWindowSystemInterface::handleWheelEvent(top->windowHandle(), QPointF(local), QPointF(top->mapToGlobal(local)),
                                             QPoint(), QPoint(deltaX, deltaY));
    QCoreApplication::processEvents();
}

constexpr int kTowardUser = -wheelhook::kWheelStep;
constexpr int kAwayFromUser = wheelhook::kWheelStep;

}  // namespace

class WheelTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stepsMoveOneRow_data();
    void stepsMoveOneRow();
    void wheelOverOtherControlsScrollsTheFocusedTable();
    void unfocusedTableNeverMoves();
    void focusedComboKeepsItsOwnWheel_data();
    void focusedComboKeepsItsOwnWheel();
    void unfocusedComboKeepsItsValue();
    void highResolutionDeltasAddUp();
    void horizontalWheelIsNotTaken();
    void focusIsTracked();
    void calculationDoesNotScroll();
    void closingRemovesTheHook();

private:
    std::unique_ptr<FormUnderTest> t_;
};

void WheelTest::init() {
    t_ = std::make_unique<FormUnderTest>();
    QVERIFY(t_->ShowActive());
    t_->form.calculateButton->click();  // 44 rows
    // From the first row (计算 scrolled to the recommended row 37).
    t_->form.resultsGrid->SetTopRow(1);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(t_->form.resultsGrid));
}

void WheelTest::cleanup() { t_.reset(); }

void WheelTest::stepsMoveOneRow_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("deltas");
    QTest::addColumn<int>("top");
    QTest::newRow("toward the user") << 1 << QList<int>{kTowardUser} << 2;
    QTest::newRow("three toward") << 1 << QList<int>{kTowardUser, kTowardUser, kTowardUser} << 4;
    QTest::newRow("away from the user") << 5 << QList<int>{kAwayFromUser} << 4;
    QTest::newRow("away at the top") << 1 << QList<int>{kAwayFromUser, kAwayFromUser} << 1;
    QTest::newRow("double notch") << 1 << QList<int>{2 * kTowardUser} << 3;
    QTest::newRow("down and up") << 3 << QList<int>{kTowardUser, kAwayFromUser} << 3;
}

void WheelTest::stepsMoveOneRow() {
    QFETCH(int, start);
    QFETCH(QList<int>, deltas);
    QFETCH(int, top);
    ResultsGrid& grid = t_->Grid();
    QVERIFY(grid.SetTopRow(start));
    QCOMPARE(grid.TopRow(), start);
    for (int delta : deltas) Wheel(grid.viewport(), delta);
    QCOMPARE(grid.TopRow(), top);
}

void WheelTest::wheelOverOtherControlsScrollsTheFocusedTable() {
    ResultsGrid& grid = t_->Grid();
    Form1& form = t_->form;
    form.rateBox->setEditText("33.3");
    QWidget* grid_ = &grid;
    QVERIFY(grid_->hasFocus());
    const QWidget* over[] = {form.rateBox,
                             form.sjwBox,
                             form.oscillatorBox,
                             form.calculateButton,
                             form.toleranceBox,
                             form.threeSamplesOption,
                             form.chipOption,
                             form.logo,
                             &form,
                             form.busLengthBox,
                             form.loopDelayBox,
                             form.samplePointBox,
                             form.busFrame,
                             grid.verticalScrollBar()};
    int top = 1;
    for (const QWidget* widget : over) {
        Wheel(const_cast<QWidget*>(widget), kTowardUser);
        ++top;
        const QByteArray name = widget->objectName().toUtf8();
        QVERIFY2(grid.TopRow() == top, name);
        QVERIFY2(QApplication::focusWidget() == grid_, name);
    }
    QCOMPARE(form.rateBox->currentText(), QString("33.3"));
    QCOMPARE(form.sjwBox->currentText(), QString("1"));
    QCOMPARE(form.oscillatorBox->currentText(), QString("16"));
    QCOMPARE(form.busLengthBox->currentText(), QString("0"));
    QCOMPARE(form.loopDelayBox->currentText(), QString("150"));
    QCOMPARE(form.samplePointBox->currentText(), QString("自动"));
    QVERIFY(form.moduleOption->isChecked());
    QVERIFY(form.oneSampleOption->isChecked());
    QVERIFY(!form.toleranceBox->isChecked());

    // Past the end the view's own limit holds, without complaint.
    for (int i = 0; i < 100; ++i) Wheel(grid.viewport(), kTowardUser);
    const int last = grid.TopRow();
    QCOMPARE(last, grid.verticalScrollBar()->maximum() + 1);
    QVERIFY(last > 30 && last < 44);
    Wheel(grid.viewport(), kTowardUser);
    QCOMPARE(grid.TopRow(), last);
    Wheel(grid.viewport(), kAwayFromUser);
    QCOMPARE(grid.TopRow(), last - 1);
}

void WheelTest::unfocusedTableNeverMoves() {
    ResultsGrid& grid = t_->Grid();
    t_->form.calculateButton->setFocus();
    QCOMPARE(wheelhook::ActiveGrid(), nullptr);
    QVERIFY(grid.SetTopRow(3));
    Wheel(grid.viewport(), kTowardUser);
    Wheel(grid.viewport(), kAwayFromUser);
    Wheel(grid.verticalScrollBar(), kTowardUser);
    Wheel(&t_->form, kTowardUser);
    QCOMPARE(grid.TopRow(), 3);
}

// clang-format off
void WheelTest::focusedComboKeepsItsOwnWheel_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("next");
    QTest::newRow("Combo1") << "Combo1" << "2";
    QTest::newRow("Combo4") << "Combo4" << "10";
    QTest::newRow("Combo5") << "Combo5" << "210";
    QTest::newRow("Combo6") << "Combo6" << "75";
}
// clang-format on

void WheelTest::focusedComboKeepsItsOwnWheel() {
    QFETCH(QString, box);
    QFETCH(QString, next);
    ResultsGrid& grid = t_->Grid();
    auto* combo = t_->form.findChild<QComboBox*>(box);
    QCOMPARE(combo->focusPolicy(), Qt::StrongFocus);
    SystemClick(combo->lineEdit(), combo->lineEdit()->rect().center());  // the focus by click
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(combo));
    Wheel(combo, kTowardUser);
    QCOMPARE(combo->currentText(), next);  // the combo box's own wheel behaviour
    QCOMPARE(grid.TopRow(), 1);
    // A new value: the rows are out of date.
    QVERIFY(grid.Model()->Stale());
}

void WheelTest::unfocusedComboKeepsItsValue() {
    // Neither the table nor the box has the focus: nothing changes.
    t_->form.calculateButton->setFocus();
    for (QComboBox* combo :
         {static_cast<QComboBox*>(t_->form.rateBox), static_cast<QComboBox*>(t_->form.sjwBox),
          static_cast<QComboBox*>(t_->form.busLengthBox), static_cast<QComboBox*>(t_->form.samplePointBox)}) {
        const QString before = combo->currentText();
        Wheel(combo, kTowardUser);
        Wheel(combo, kAwayFromUser);
        Wheel(combo, kAwayFromUser);
        QCOMPARE(combo->currentText(), before);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(t_->form.calculateButton));
    }
    QCOMPARE(t_->Grid().TopRow(), 1);
}

void WheelTest::highResolutionDeltasAddUp() {
    ResultsGrid& grid = t_->Grid();
    for (int i = 0; i < 3; ++i) {
        Wheel(grid.viewport(), -30);
        QCOMPARE(grid.TopRow(), 1);
    }
    Wheel(grid.viewport(), -30);
    QCOMPARE(grid.TopRow(), 2);
    Wheel(grid.viewport(), -90);
    QCOMPARE(grid.TopRow(), 2);
    Wheel(grid.viewport(), -40);  // 130: one step and 10 left over
    QCOMPARE(grid.TopRow(), 3);
    Wheel(grid.viewport(), 60);  // a turn back starts afresh
    Wheel(grid.viewport(), 60);
    QCOMPARE(grid.TopRow(), 2);
}

void WheelTest::horizontalWheelIsNotTaken() {
    ResultsGrid& grid = t_->Grid();
    Wheel(grid.viewport(), 0, kTowardUser);
    QCOMPARE(grid.TopRow(), 1);
    Wheel(grid.viewport(), 0, kAwayFromUser);
    QCOMPARE(grid.TopRow(), 1);
}

void WheelTest::focusIsTracked() {
    QCOMPARE(wheelhook::ActiveGrid(), t_->form.resultsGrid);
    t_->form.toleranceBox->setFocus();
    QCOMPARE(wheelhook::ActiveGrid(), nullptr);
    t_->form.resultsGrid->setFocus();
    QCOMPARE(wheelhook::ActiveGrid(), t_->form.resultsGrid);
}

void WheelTest::calculationDoesNotScroll() {
    ResultsGrid& grid = t_->Grid();
    // A view that shows the recommended row 37 stays.
    for (int i = 0; i < 29; ++i) Wheel(grid.viewport(), kTowardUser);
    QCOMPARE(grid.TopRow(), 30);
    t_->form.calculateButton->click();
    QCOMPARE(grid.TopRow(), 30);
    // Fewer rows than before: the view's own limit holds.
    t_->SetParameters("1000", "1");
    t_->form.calculateButton->click();
    QCOMPARE(grid.Rows(), 8);
    QCOMPARE(grid.TopRow(), 1);
}

void WheelTest::closingRemovesTheHook() {
    ResultsGrid& grid = t_->Grid();
    t_->form.close();
    t_->form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t_->form));
    grid.setFocus();
    Wheel(grid.viewport(), kTowardUser);
    QCOMPARE(grid.TopRow(), 1);  // nothing scrolls the table any more
}

QTEST_MAIN(WheelTest)
#include "wheel_test.moc"
