// The window driven as people drive it: options chosen every way a user or a
// screen reader can, Enter and Escape, a mirrored application, Qt's own texts.

#include "bus.h"
#include "testsupport.h"
#include "timing.h"
#include "translations.h"

#include <QAccessible>
#include <QAbstractItemView>
#include <QAccessibleActionInterface>
#include <QMessageBox>
#include <QtTest>

namespace {

enum class Way { Mouse, Space, ArrowKey, Accessibility, Code };

// Selects option the given way, on a shown window.
void Choose(QRadioButton* option, QRadioButton* other, Way way) {
    switch (way) {
        case Way::Mouse:
            SystemClick(option, option->rect().center());
            break;
        case Way::Space:
            option->setFocus();
            SystemKey(option, Qt::Key_Space);
            break;
        case Way::ArrowKey: {
            // From the other option of the pair, one arrow step moves to this one.
            other->setFocus();
            const bool forward = other->x() < option->x();
            SystemKey(other, forward ? Qt::Key_Right : Qt::Key_Left);
            break;
        }
        case Way::Accessibility: {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(option);
            QVERIFY(face && face->actionInterface());
            QVERIFY(face->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
            face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            break;
        }
        case Way::Code:
            option->setChecked(true);
            break;
    }
}

}  // namespace

Q_DECLARE_METATYPE(Way)

class InputTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale::c());
        QAccessible::setActive(true);
    }

    void productOptionsRunTheirHandlers_data();
    void productOptionsRunTheirHandlers();
    void enterPressesAFocusedButton_data();
    void enterPressesAFocusedButton();
    void enterInABoxCalculates_data();
    void enterInABoxCalculates();
    void busBoxesMarkRowsOutOfDate_data();
    void busBoxesMarkRowsOutOfDate();
    void enterOnAnOptionCalculates_data();
    void enterOnAnOptionCalculates();
    void escapeChangesNothing();
    void mirroredApplicationKeepsTheHeaderHitTest();
    void standardButtonsReadChinese();
};

void InputTest::productOptionsRunTheirHandlers_data() {
    QTest::addColumn<Way>("way");
    QTest::newRow("mouse") << Way::Mouse;
    QTest::newRow("space") << Way::Space;
    QTest::newRow("arrow key") << Way::ArrowKey;
    QTest::newRow("screen reader toggle") << Way::Accessibility;
    QTest::newRow("code") << Way::Code;
}

void InputTest::productOptionsRunTheirHandlers() {
    QFETCH(Way, way);
    FormUnderTest t;
    QVERIFY(t.ShowActive());
    Form1& form = t.form;

    Choose(form.chipOption, form.moduleOption, way);
    QVERIFY(form.chipOption->isChecked());
    QVERIFY(form.oscillatorBox->isEnabled());
    form.oscillatorBox->setEditText("8");
    form.calculateButton->click();
    QCOMPARE(t.Grid().TextMatrix(1, 1), std::string("1"));  // Brp 2 at 8 MHz

    Choose(form.moduleOption, form.chipOption, way);
    QVERIFY(form.moduleOption->isChecked());
    QCOMPARE(form.oscillatorBox->currentText(), QString("16"));
    QVERIFY(!form.oscillatorBox->isEnabled());
    form.calculateButton->click();
    QCOMPARE(t.Grid().Rows(), 45);
    QCOMPARE(t.Grid().TextMatrix(1, 1), std::string("3"));  // Brp 4 at 16 MHz
    QVERIFY(t.warnings.empty());
}

void InputTest::enterPressesAFocusedButton_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
}

void InputTest::enterPressesAFocusedButton() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    FormUnderTest t;
    QVERIFY(t.ShowActive());
    t.form.calculateButton->setFocus();
    SystemKey(&t.form, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(t.Grid().Rows(), 45);
    QCOMPARE(t.ended, 0);

    t.form.closeButton->setFocus();
    SystemKey(&t.form, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(t.ended, 1);
}

void InputTest::enterInABoxCalculates_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    for (const char* box : {"Combo3", "Combo2", "Combo1", "Combo4", "Combo5", "Combo6"}) {
        QTest::addRow("%s Return", box) << box << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::addRow("%s keypad Enter", box) << box << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }
}

void InputTest::enterInABoxCalculates() {
    QFETCH(QString, box);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    FormUnderTest t;
    QVERIFY(t.ShowActive());
    SystemClick(t.form.chipOption, t.form.chipOption->rect().center());
    auto* combo = t.form.findChild<QComboBox*>(box);
    const int items = combo->count();
    SystemClick(combo->lineEdit(), combo->lineEdit()->rect().center());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(combo));
    combo->lineEdit()->selectAll();
    // A value of the box's own list that gives a distinct table, or bus.
    const QHash<QString, QString> values{{"Combo3", "1000"}, {"Combo2", "8"},   {"Combo1", "2"},
                                         {"Combo4", "100"},  {"Combo5", "250"}, {"Combo6", "80"}};
    const QString typed = values[box];
    for (QChar c : typed) QTest::keyClick(t.form.windowHandle(), c.toLatin1());
    SystemKey(&t.form, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    const auto expected = calc::FindTimings(*calc::MakeTimingRequest(
        t.form.rateBox->currentText().toStdString(), t.form.oscillatorBox->currentText().toStdString(),
        t.form.sjwBox->currentText().toStdString(), false, false));
    QCOMPARE(combo->currentText(), typed);
    QCOMPARE(t.Grid().Rows(), int(expected.size()) + 1);
    QCOMPARE(t.Grid().TextMatrix(1, 1), calc::FormatResultRow(1, expected[0])[1]);
    const auto bus = calc::MakeBusRequest(t.form.busLengthBox->currentText().toStdString(),
                                          t.form.loopDelayBox->currentText().toStdString(),
                                          t.form.samplePointBox->currentText().toStdString());
    QVERIFY(bus);
    const calc::BusRequest& shown = t.Grid().Model()->Bus();
    QCOMPARE(shown.LengthM, bus->LengthM);
    QCOMPARE(shown.LoopDelayNs, bus->LoopDelayNs);
    QCOMPARE(shown.NetworkSamplePointPercent, bus->NetworkSamplePointPercent);
    QCOMPARE(combo->count(), items);  // nothing added
    QVERIFY(t.warnings.empty());
}

void InputTest::busBoxesMarkRowsOutOfDate_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("way");  // 0 typing, 1 a list entry clicked, 2 the Down key
    for (const char* box : {"Combo4", "Combo5", "Combo6"}) {
        QTest::addRow("%s typed", box) << box << 0;
        QTest::addRow("%s list entry", box) << box << 1;
        QTest::addRow("%s Down", box) << box << 2;
    }
}

void InputTest::busBoxesMarkRowsOutOfDate() {
    QFETCH(QString, box);
    QFETCH(int, way);
    FormUnderTest t;
    QVERIFY(t.ShowActive());
    t.form.calculateButton->click();
    ResultsModel& model = *t.Grid().Model();
    QVERIFY(model.HasSettings() && !model.Stale());
    auto* combo = t.form.findChild<QComboBox*>(box);
    const QString before = combo->currentText();
    SystemClick(combo->lineEdit(), combo->lineEdit()->rect().center());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(combo));
    if (way == 0) {
        // 85 m, 85 ns or 85 %: each valid.
        SystemKey(&t.form, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(t.form.windowHandle(), '8');
        QTest::keyClick(t.form.windowHandle(), '5');
    } else if (way == 1) {
        SystemKey(&t.form, Qt::Key_Down, Qt::AltModifier);
        QAbstractItemView* view = combo->view();
        QTRY_VERIFY(view->isVisible());
        const QModelIndex last = view->model()->index(combo->count() - 1, 0);
        view->scrollTo(last);
        const QPoint at = view->visualRect(last).center();
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseMove(view->viewport(), at + QPoint(1, 0));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at + QPoint(1, 0));
        QTRY_VERIFY(!view->isVisible());
        QCOMPARE(combo->currentText(), combo->itemText(combo->count() - 1));
    } else {
        SystemKey(&t.form, Qt::Key_Down);
    }
    QVERIFY(combo->currentText() != before);
    QVERIFY(model.Stale());
    // Enter calculates for the new bus.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(combo));
    SystemKey(&t.form, Qt::Key_Return);
    QVERIFY(!model.Stale());
    QVERIFY(t.warnings.empty());
}

void InputTest::enterOnAnOptionCalculates_data() {
    QTest::addColumn<QString>("control");
    for (const char* control : {"Option3", "Option5", "Option1", "Option2", "Check1"}) {
        QTest::newRow(control) << control;
    }
}

void InputTest::enterOnAnOptionCalculates() {
    QFETCH(QString, control);
    FormUnderTest t;
    QVERIFY(t.ShowActive());
    auto* button = t.form.findChild<QAbstractButton*>(control);
    SystemClick(button, button->rect().center());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button));
    SystemKey(&t.form, Qt::Key_Return);
    QVERIFY(t.Grid().Rows() > 1);
    QVERIFY(t.warnings.empty());
}

void InputTest::escapeChangesNothing() {
    FormUnderTest t;
    QVERIFY(t.ShowActive());
    t.form.calculateButton->click();
    const auto before = AllRows(t.Grid());
    for (QWidget* widget : std::initializer_list<QWidget*>{t.form.resultsGrid, t.form.calculateButton,
                                                           t.form.closeButton, t.form.rateBox}) {
        widget->setFocus();
        SystemKey(&t.form, Qt::Key_Escape);
        QVERIFY2(t.form.isVisible(), qPrintable(widget->objectName()));
    }
    QCOMPARE(t.ended, 0);
    QCOMPARE(t.form.rateBox->currentText(), QString("125"));
    QVERIFY(AllRows(t.Grid()) == before);
}

void InputTest::mirroredApplicationKeepsTheHeaderHitTest() {
    // What "-reverse" on the command line does.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    {
        FormUnderTest t;
        QVERIFY(t.ShowActive());
        QCOMPARE(t.form.layoutDirection(), Qt::LeftToRight);
        // Texts without letters ("-1%~1%", "误差▲") read left to right too,
        // in the window and in the menus and boxes it opens.
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        t.form.calculateButton->click();
        PressHeader(t.Grid(), 7);                      // 误差
        QVERIFY(t.Grid().TextMatrix(0, 7) != "误差");  // the mark is on the pressed column
        QCOMPARE(t.Grid().TextMatrix(0, 0), std::string("序号"));
        QCOMPARE(t.Grid().horizontalHeader()->logicalIndexAt(HeaderPoint(t.Grid(), 7)), 7);
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

void InputTest::standardButtonsReadChinese() {
    QVERIFY(translations::Install(calc::Language::Chinese));
    QMessageBox box(QMessageBox::Warning, "Quillon", "x", QMessageBox::Ok);
    QCOMPARE(box.button(QMessageBox::Ok)->text(), QString("确定"));
    QVERIFY(translations::Install(calc::Language::English));
    QMessageBox english(QMessageBox::Warning, "Quillon", "x", QMessageBox::Ok);
    QCOMPARE(english.button(QMessageBox::Ok)->text().remove('&'), QString("OK"));
}

QTEST_MAIN(InputTest)
#include "input_test.moc"
