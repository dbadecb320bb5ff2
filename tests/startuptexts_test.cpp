// The start-up probe's comparison window draws what the main window shows at
// start-up: every word of every visible text, in the same face, in each
// interface language. Else the probe's figure compares unlike windows.

#include "startuptexts.h"
#include "testsupport.h"
#include "translations.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QSet>
#include <QTableView>
#include <QtTest>

namespace {

QSet<QString> Words(const QString& text) {
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    return {words.begin(), words.end()};
}

struct Shown {
    QString where;
    QString text;
};

// The visible texts of the window, by the face they are drawn in.
void Collect(const Form1& form, QList<Shown>& title, QList<Shown>& bold, QList<Shown>& regular) {
    for (const QWidget* w : form.findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(w)) text = label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(w)) text = button->text().remove('&');
        if (const auto* frame = qobject_cast<const QGroupBox*>(w)) text = frame->title();
        if (const auto* box = qobject_cast<const QComboBox*>(w)) text = box->currentText();
        if (const auto* table = qobject_cast<const QTableView*>(w)) {
            for (int column = 0; column < table->model()->columnCount(); ++column) {
                if (table->isColumnHidden(column)) continue;
                regular.push_back(
                    {w->objectName() + " header", table->model()->headerData(column, Qt::Horizontal).toString()});
            }
        }
        if (text.isEmpty()) continue;
        QList<Shown>& face = w->font().pointSize() > 9 ? title : w->font().bold() ? bold : regular;
        face.push_back({w->objectName(), text});
    }
}

}  // namespace

class StartupTextsTest : public QObject {
    Q_OBJECT

private slots:
    void comparisonShowsEveryWord_data();
    void comparisonShowsEveryWord();
};

void StartupTextsTest::comparisonShowsEveryWord_data() {
    QTest::addColumn<calc::Language>("language");
    QTest::newRow("Chinese") << calc::Language::Chinese;
    QTest::newRow("English") << calc::Language::English;
}

void StartupTextsTest::comparisonShowsEveryWord() {
    QFETCH(calc::Language, language);
    QVERIFY(translations::Install(language));
    const startuptexts::Texts& texts = startuptexts::For(language);
    QSet<QString> regularWords;
    for (const char* line : texts.regular) regularWords.unite(Words(QString::fromUtf8(line)));
    const QSet<QString> boldWords = Words(QString::fromUtf8(texts.bold));
    const QSet<QString> titleWords = Words(QString::fromUtf8(texts.title));
    {
        FormUnderTest t;
        QVERIFY(t.ShowActive());
        QList<Shown> title, bold, regular;
        Collect(t.form, title, bold, regular);
        QVERIFY(!title.isEmpty() && !bold.isEmpty() && !regular.isEmpty());
        const std::pair<const QList<Shown>*, const QSet<QString>*> faces[] = {
            {&title, &titleWords}, {&bold, &boldWords}, {&regular, &regularWords}};
        for (const auto& [shown, words] : faces) {
            for (const Shown& item : *shown) {
                for (const QString& word : Words(item.text)) {
                    QVERIFY2(words->contains(word), qPrintable(item.where + ": " + word));
                }
            }
        }
    }
    QVERIFY(translations::Install(calc::Language::Chinese));
}

QTEST_MAIN(StartupTextsTest)
#include "startuptexts_test.moc"
