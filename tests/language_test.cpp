// The interface language follows the environment the program starts in;
// CTest runs this once per environment, with the language it must choose.

#include "registercheck.h"
#include "testsupport.h"
#include "translations.h"

#include <QClipboard>
#include <QMenu>
#include <QMessageBox>
#include <QtTest>

class LanguageTest : public QObject {
    Q_OBJECT

private slots:
    void followsTheInterfaceLanguages() {
        const QString expected = qEnvironmentVariable("QUILLON_EXPECT_LANGUAGE");
        QVERIFY(expected == "en" || expected == "zh");
        const calc::Language language = translations::SystemLanguage();
        QCOMPARE(language == calc::Language::English ? "en" : "zh", expected);

        // The whole window and Qt's own texts follow the choice.
        QVERIFY(translations::Install(language));
        FormUnderTest t;
        const bool english = expected == "en";
        QCOMPARE(t.form.calculateButton->text(), english ? QString("Calculate") : QString("计算"));
        QCOMPARE(t.Grid().TextMatrix(0, 7), std::string(english ? "Error" : "误差"));
        // The bus boxes explain themselves in the same language.
        QVERIFY(t.form.loopDelayBox->accessibleDescription().contains("150 ns"));
        QCOMPARE(t.form.loopDelayBox->accessibleDescription().contains("transceiver"), english);
        QCOMPARE(t.form.samplePointBox->toolTip().contains("Auto"), english);
        QMessageBox box(QMessageBox::Warning, "Quillon", "x", QMessageBox::Ok);
        QCOMPARE(box.button(QMessageBox::Ok)->text().remove('&'), english ? QString("OK") : QString("确定"));

        t.SetParameters("125", "5");
        t.form.calculateButton->click();
        QCOMPARE(int(t.warnings.size()), 1);
        QCOMPARE(t.warnings[0].text.contains("SJW"), true);
        QCOMPARE(t.warnings[0].text.contains("同步跳转宽度"), !english);

        // The table's menu, tooltips and copied headers too.
        QVERIFY(t.ShowActive());
        t.SetParameters("125", "1");
        t.form.calculateButton->click();
        ResultsGrid& grid = t.Grid();
        const QPoint cell = grid.visualRect(grid.model()->index(grid.TopRow() - 1, 2)).center();
        SystemClick(grid.viewport(), cell, Qt::RightButton);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu != nullptr);
        QCOMPARE(menu->actions().first()->text(), english ? QString("Copy") : QString("复制"));
        menu->close();
        const QString tooltip = grid.model()->index(0, 2).data(Qt::ToolTipRole).toString();
        QCOMPARE(tooltip.contains("振荡器容差"), !english);
        SystemKey(&grid, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text().startsWith(english ? "No.\t" : "序号\t"), true);

        // Counts in good grammar: a bit of 6 TQ breaks one rule, and its
        // propagation segment of 125 ns covers no bus.
        t.form.OpenRegisterCheck(calc::mcp2515::Registers{0x00, 0x88, 0x01});
        auto* dialog = t.form.findChild<RegisterCheck*>();
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->summaryLabel->text(),
                 english ? QString("These bytes break 1 rule, and their propagation segment is too "
                                   "short for the bus:")
                         : QString("这组值违反 1 条规则，传播段也不够总线所需："));
    }
};

QTEST_MAIN(LanguageTest)
#include "language_test.moc"
