// The interface language follows the environment the program starts in;
// CTest runs this once per environment, with the language it must choose.

#include "testsupport.h"
#include "translations.h"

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
        QMessageBox box(QMessageBox::Warning, "Quillon", "x", QMessageBox::Ok);
        QCOMPARE(box.button(QMessageBox::Ok)->text().remove('&'),
                 english ? QString("OK") : QString("确定"));

        t.SetParameters("125", "5");
        t.form.calculateButton->click();
        QCOMPARE(int(t.warnings.size()), 1);
        QCOMPARE(t.warnings[0].text.contains("SJW"), true);
        QCOMPARE(t.warnings[0].text.contains("同步跳转宽度"), !english);
    }
};

QTEST_MAIN(LanguageTest)
#include "language_test.moc"
