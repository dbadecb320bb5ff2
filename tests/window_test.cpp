// The main window: layout, start-up state, calculations, refusals, the logo.

#include "testsupport.h"
#include "timing.h"
#include "units.h"

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

namespace {

constexpr char kCaption[] = "Quillon V1.3 by Morvex";

QString TextOf(const QWidget* w) {
    if (auto* label = qobject_cast<const QLabel*>(w)) return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) return button->text();
    if (auto* frame = qobject_cast<const QGroupBox*>(w)) return frame->title();
    if (auto* combo = qobject_cast<const QComboBox*>(w)) return combo->currentText();
    return {};
}

QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
}

// The font's families are the preferred ones from the first installed on.
bool FromPreferred(const QFont& font, const QStringList& preferred) {
    const QStringList families = font.families();
    return !families.isEmpty() && preferred.mid(preferred.size() - families.size()) == families;
}

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void controlLayout_data();
    void controlLayout();
    void windowIsFixedAndCentred();
    void fonts();
    void comboLists_data();
    void comboLists();
    void typedTextsAreNotAddedToLists();
    void startupState();
    void tabOrder();
    void defaultCalculation();
    void calculationIgnoresTheLocale();
    void noResultLeavesOnlyTheHeader();
    void productSwitch();
    void calculatingTwiceGivesTheSameTable();
    void refusals_data();
    void refusals();
    void accessibleNames_data();
    void accessibleNames();
    void tableIsReadableByScreenReaders();
    void webAddresses_data();
    void webAddresses();
    void logoDoubleClickOpensTheHomePage_data();
    void logoDoubleClickOpensTheHomePage();
    void closeButtonEndsTheProgram();
};

void WindowTest::controlLayout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("twips");

    struct Row {
        const char* name;
        const char* container;
        const char* text;
        QRect twips;
    };
    const Row rows[] = {
        {"Frame2", "Form1", "", {120, 0, 7455, 975}},
        {"Label8", "Frame2", "Quillon", {600, 360, 2800, 450}},
        {"Line4", "Frame2", "", {3720, 240, 15, 600}},
        {"Image1", "Frame2", "", {3840, 120, 3510, 540}},
        {"Label7", "Frame2", "MCP2515 CAN 位时序计算", {4440, 720, 2415, 195}},  // default build
        {"Frame3", "Form1", "产品选择", {120, 1080, 7455, 615}},
        {"Option3", "Frame3", "TRIV-358 嵌入式CAN转串口UART模块", {360, 240, 3255, 255}},
        {"Option5", "Frame3", "MCP2515 芯片", {3840, 240, 1935, 255}},
        {"Frame1", "Form1", "参数设置", {120, 1800, 7455, 1215}},
        {"Label4", "Frame1", "波特率值", {360, 360, 1215, 255}},
        {"Combo3", "Frame1", "125", {360, 720, 735, 300}},
        {"Label5", "Frame1", "Kbps", {1200, 840, 375, 255}},
        {"Line1", "Frame1", "", {1680, 240, 15, 840}},
        {"Label2", "Frame1", "控制器晶振频率", {1920, 360, 1575, 255}},
        {"Combo2", "Frame1", "16", {1920, 720, 615, 300}},
        {"Label3", "Frame1", "MHz", {2640, 840, 495, 255}},
        {"Line2", "Frame1", "", {3360, 240, 15, 840}},
        {"Label1", "Frame1", "同步跳转宽度 SJW ", {3600, 360, 1095, 375}},
        {"Combo1", "Frame1", "1", {3600, 720, 615, 300}},
        {"Line3", "Frame1", "", {4800, 240, 15, 840}},
        {"Label6", "Frame1", "采样次数", {5040, 360, 975, 255}},
        {"Option1", "Frame1", "1", {5040, 720, 495, 255}},
        {"Option2", "Frame1", "3", {5520, 720, 375, 255}},
        {"Line5", "Frame1", "", {6000, 240, 15, 840}},
        {"Label9", "Frame1", "误差范围", {6240, 360, 855, 255}},
        {"Check1", "Frame1", "-1%~1%", {6240, 720, 975, 255}},
        {"Command1", "Form1", "关闭", {7680, 1920, 1095, 375}},
        {"Command2", "Form1", "计算", {7680, 2640, 1095, 375}},
        {"MSFlexGrid1", "Form1", "", {120, 3120, 7455, 3975}},
    };
    for (const Row& r : rows) {
        QTest::newRow(r.name) << QString(r.name) << QString(r.container)
                              << (r.text ? QString(r.text) : QString("?")) << r.twips;
    }
}

void WindowTest::controlLayout() {
    QFETCH(QString, name);
    QFETCH(QString, container);
    QFETCH(QString, text);
    QFETCH(QRect, twips);

    FormUnderTest t;
    auto* control = t.form.findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->parentWidget()->objectName(), container);
    if (text != "?") QCOMPARE(TextOf(control), text);
    const QRect expected = name.startsWith("Line")
                               ? QRect(units::ToPixels(twips.x()), units::ToPixels(twips.y()), 1,
                                       units::ToPixels(twips.y() + twips.height()) -
                                           units::ToPixels(twips.y()))
                               : units::Rect(twips.x(), twips.y(), twips.width(), twips.height());
    QCOMPARE(control->geometry(), expected);
}

void WindowTest::windowIsFixedAndCentred() {
    FormUnderTest t;
    QCOMPARE(t.form.windowTitle(), QString(kCaption));
    QCOMPARE(t.form.size(), QSize(598, 480));  // 8970 x 7200 twips
    QCOMPARE(t.form.minimumSize(), t.form.maximumSize());
    const Qt::WindowFlags flags = t.form.windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    const QPoint centre = t.form.screen()->availableGeometry().center();
    QVERIFY((t.form.geometry().center() - centre).manhattanLength() <= 2);
    QCOMPARE(t.form.sloganLabel->toolTip(), QString());
    QCOMPARE(t.form.toleranceLabel->toolTip(), QString("未选中则按照误差为0计算"));
    QVERIFY(!t.form.logo->pixmap().isNull());
    QVERIFY(t.form.logo->hasScaledContents());
}

void WindowTest::fonts() {
    const QStringList songTi{"SimSun",           "NSimSun",          "Noto Sans Mono CJK SC",
                             "Noto Serif CJK SC", "Noto Sans CJK SC", "WenQuanYi Zen Hei"};
    const QStringList times{"Times New Roman", "Liberation Serif", "DejaVu Serif", "Noto Serif"};
    FormUnderTest t;
    const QFont title = t.form.titleLabel->font();
    QVERIFY(FromPreferred(title, times));
    QCOMPARE(title.pointSize(), 15);
    QVERIFY(title.bold());
    for (QWidget* w : {static_cast<QWidget*>(t.form.parameterFrame), static_cast<QWidget*>(t.form.productFrame),
                       static_cast<QWidget*>(t.form.closeButton),
                       static_cast<QWidget*>(t.form.calculateButton)}) {
        QVERIFY2(w->font().bold(), qPrintable(w->objectName()));
        QVERIFY(FromPreferred(w->font(), songTi));
        QCOMPARE(w->font().pointSize(), 9);
    }
    // Controls inside the bold frames keep the regular font.
    for (QWidget* w : {static_cast<QWidget*>(t.form.sjwBox), static_cast<QWidget*>(t.form.rateLabel),
                       static_cast<QWidget*>(t.form.moduleOption), static_cast<QWidget*>(t.form.toleranceBox),
                       static_cast<QWidget*>(t.form.resultsGrid)}) {
        QVERIFY2(!w->font().bold(), qPrintable(w->objectName()));
        QVERIFY(FromPreferred(w->font(), songTi));
        QCOMPARE(w->font().pointSize(), 9);
    }
    QVERIFY(t.form.titleLabel->palette().color(QPalette::WindowText) == Qt::black);
}

void WindowTest::comboLists_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("Combo3") << "Combo3"
                            << QStringList{"5",   "10",  "20",  "40",  "50",  "80",  "100", "125",
                                           "200", "250", "400", "500", "666", "800", "1000"};
    QTest::newRow("Combo2") << "Combo2" << QStringList{"20", "16", "8"};
    QTest::newRow("Combo1") << "Combo1" << QStringList{"1", "2", "3", "4"};
}

void WindowTest::comboLists() {
    QFETCH(QString, name);
    QFETCH(QStringList, items);
    FormUnderTest t;
    auto* combo = t.form.findChild<QComboBox*>(name);
    QVERIFY(combo->isEditable());
    QCOMPARE(Items(combo), items);
}

void WindowTest::typedTextsAreNotAddedToLists() {
    FormUnderTest t;
    QVERIFY(t.ShowActive());
    t.form.rateBox->setFocus();
    t.form.rateBox->lineEdit()->selectAll();
    QTest::keyClicks(t.form.rateBox, "12");
    // Typing "12" must not complete to "125".
    QCOMPARE(t.form.rateBox->currentText(), QString("12"));
    QTest::keyClick(t.form.rateBox, Qt::Key_Return);
    QCOMPARE(t.form.rateBox->count(), 15);
    QCOMPARE(t.form.rateBox->currentText(), QString("12"));
}

void WindowTest::startupState() {
    FormUnderTest t;
    QVERIFY(t.ShowActive());
    QVERIFY(t.form.moduleOption->isChecked());
    QVERIFY(!t.form.chipOption->isChecked());
    QCOMPARE(t.form.oscillatorBox->currentText(), QString("16"));
    QVERIFY(!t.form.oscillatorBox->isEnabled());
    QVERIFY(t.form.oneSampleOption->isChecked());
    QVERIFY(!t.form.threeSamplesOption->isChecked());
    QCOMPARE(t.form.toleranceBox->checkState(), Qt::Unchecked);
    QCOMPARE(t.form.rateBox->currentText(), QString("125"));
    QCOMPARE(t.form.sjwBox->currentText(), QString("1"));

    ResultsGrid& grid = t.Grid();
    QCOMPARE(grid.Rows(), 16);
    QCOMPARE(grid.Cols(), 8);
    QCOMPARE(RowTexts(grid, 0),
             Row({"序号", "CNF1 (Hex)", "CNF2 (Hex)", "CNF3 (Hex)", "NBT:PS:PS1:PS2",
                  "采样点位置 Sampling`Points", "实际波特率 Kbps", "误差"}));
    for (int row = 1; row < 16; ++row) {
        QCOMPARE(RowTexts(grid, row), std::vector<std::string>(8));
    }
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&grid));
}

void WindowTest::tabOrder() {
    FormUnderTest t;
    const QStringList expected{"MSFlexGrid1", "Command2", "Combo1",  "Combo2", "Combo3", "Option1",
                               "Option2",     "Command1", "Check1", "Option3", "Option5"};
    QStringList chain;
    QWidget* w = t.form.resultsGrid;
    do {
        if (expected.contains(w->objectName()) && !chain.contains(w->objectName())) {
            chain << w->objectName();
        }
        w = w->nextInFocusChain();
    } while (w != t.form.resultsGrid);
    QCOMPARE(chain, expected);
}

void WindowTest::defaultCalculation() {
    FormUnderTest t;
    t.form.calculateButton->click();
    ResultsGrid& grid = t.Grid();
    QCOMPARE(grid.Rows(), 45);
    QCOMPARE(RowTexts(grid, 1),
             Row({"1", "3", "B0", "6", "16:1:7:7", "56.25%", "125.00", "0.0000%"}));
    QCOMPARE(RowTexts(grid, 44),
             Row({"44", "7", "83", "1", "08:4:1:2", "75.00%", "125.00", "0.0000%"}));
    for (int row = 1; row < grid.Rows(); ++row) {
        QCOMPARE(grid.TextMatrix(row, 0), std::to_string(row));
    }
    QVERIFY(t.warnings.empty());
}

void WindowTest::calculationIgnoresTheLocale() {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    FormUnderTest t;
    t.SetParameters("666", "1", true);
    t.form.calculateButton->click();
    QLocale::setDefault(QLocale::c());
    QCOMPARE(t.Grid().Rows(), 27);
    QCOMPARE(RowTexts(t.Grid(), 1),
             Row({"1", "0", "A0", "4", "12:1:5:5", "58.33%", "666.67", "0.1001%"}));
}

void WindowTest::noResultLeavesOnlyTheHeader() {
    FormUnderTest t;
    t.form.calculateButton->click();
    t.SetParameters("666", "1");
    t.form.calculateButton->click();
    QCOMPARE(t.Grid().Rows(), 1);
    QCOMPARE(t.Grid().TextMatrix(0, 7), std::string("误差"));
    QVERIFY(t.warnings.empty());
}

void WindowTest::productSwitch() {
    FormUnderTest t;
    t.form.chipOption->click();
    QVERIFY(t.form.oscillatorBox->isEnabled());
    QCOMPARE(t.form.oscillatorBox->currentText(), QString("16"));
    t.form.oscillatorBox->setEditText("8");
    t.form.calculateButton->click();
    QCOMPARE(t.Grid().TextMatrix(1, 1), std::string("1"));  // Brp 2 at 8 MHz

    t.form.moduleOption->click();
    QCOMPARE(t.form.oscillatorBox->currentText(), QString("16"));
    QVERIFY(!t.form.oscillatorBox->isEnabled());
    t.form.calculateButton->click();
    QCOMPARE(t.Grid().Rows(), 45);
    QCOMPARE(t.Grid().TextMatrix(1, 1), std::string("3"));  // Brp 4 at 16 MHz
}

void WindowTest::calculatingTwiceGivesTheSameTable() {
    FormUnderTest t;
    t.SetParameters("10.5", "1", true);
    t.form.calculateButton->click();
    const auto first = AllRows(t.Grid());
    QVERIFY(first.size() > 100);
    t.form.calculateButton->click();
    QVERIFY(AllRows(t.Grid()) == first);
}

void WindowTest::refusals_data() {
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("oscillator");
    QTest::addColumn<QString>("sjw");
    QTest::addColumn<int>("error");
    QTest::newRow("SJW 5") << "125" << "" << "5" << int(calc::RequestError::SjwOutOfRange);
    QTest::newRow("SJW 0") << "125" << "" << "0" << int(calc::RequestError::SjwOutOfRange);
    QTest::newRow("SJW empty") << "125" << "" << "" << int(calc::RequestError::SjwOutOfRange);
    QTest::newRow("negative rate") << "-125" << "" << "1"
                                   << int(calc::RequestError::RateOutOfRange);
    QTest::newRow("negative oscillator") << "125" << "-16" << "1"
                                         << int(calc::RequestError::OscillatorOutOfRange);
    QTest::newRow("rate overflows") << "1e306" << "" << "1"
                                    << int(calc::RequestError::RateOutOfRange);
    QTest::newRow("oscillator overflows") << "125" << "1e303" << "1"
                                          << int(calc::RequestError::OscillatorOutOfRange);
    QTest::newRow("both zero") << "0" << "0" << "1"
                               << int(calc::RequestError::ZeroRateAndOscillator);
}

void WindowTest::refusals() {
    QFETCH(QString, rate);
    QFETCH(QString, oscillator);
    QFETCH(QString, sjw);
    QFETCH(int, error);

    FormUnderTest t;
    t.form.calculateButton->click();
    PressHeader(t.Grid(), 2);
    t.SetParameters(rate, sjw, true, oscillator);
    t.form.calculateButton->click();

    QCOMPARE(t.Grid().Rows(), 1);
    QCOMPARE(t.Grid().TextMatrix(0, 2), std::string("CNF2 (Hex)"));
    QCOMPARE(int(t.warnings.size()), 1);
    QCOMPARE(t.warnings[0].title, QString(kCaption));
    const std::string_view message =
        calc::RequestErrorMessage(static_cast<calc::RequestError>(error), calc::Language::Chinese);
    QCOMPARE(t.warnings[0].text.toStdString(), std::string(message));
    // The texts stay as typed.
    QCOMPARE(t.form.rateBox->currentText(), rate);
    QCOMPARE(t.form.sjwBox->currentText(), sjw);
    if (!oscillator.isEmpty()) QCOMPARE(t.form.oscillatorBox->currentText(), oscillator);
}

void WindowTest::accessibleNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("accessible");
    QTest::newRow("Combo3") << "Combo3" << "波特率值";
    QTest::newRow("Combo2") << "Combo2" << "控制器晶振频率";
    QTest::newRow("Combo1") << "Combo1" << "同步跳转宽度 SJW";
    QTest::newRow("Option1") << "Option1" << "采样次数 1";
    QTest::newRow("Option2") << "Option2" << "采样次数 3";
    QTest::newRow("Option3") << "Option3" << "产品选择 TRIV-358 嵌入式CAN转串口UART模块";
    QTest::newRow("Option5") << "Option5" << "产品选择 MCP2515 芯片";
    QTest::newRow("Check1") << "Check1" << "误差范围 -1%~1%";
}

void WindowTest::accessibleNames() {
    QFETCH(QString, name);
    QFETCH(QString, accessible);
    FormUnderTest t;
    auto* control = t.form.findChild<QWidget*>(name);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
    QVERIFY(iface != nullptr);
    QStringList names{control->accessibleName(), iface->text(QAccessible::Name)};
    for (const auto& [label, relation] : iface->relations(QAccessible::Labelled)) {
        names << label->text(QAccessible::Name).trimmed();
    }
    QVERIFY2(names.contains(accessible), qPrintable(names.join(" / ")));
}

void WindowTest::tableIsReadableByScreenReaders() {
    FormUnderTest t;
    t.form.calculateButton->click();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(t.form.resultsGrid);
    QVERIFY(iface != nullptr);
    QAccessibleTableInterface* table = iface->tableInterface();
    QVERIFY(table != nullptr);
    QCOMPARE(table->rowCount(), 44);
    QCOMPARE(table->columnCount(), 8);
    QCOMPARE(table->cellAt(0, 2)->text(QAccessible::Name), QString("B0"));
    QCOMPARE(table->columnDescription(5), QString("采样点位置 Sampling`Points"));
}

void WindowTest::webAddresses_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://example.com/" << true;
    QTest::newRow("http") << "http://example.org/path?q=1" << true;
    QTest::newRow("upper-case scheme") << "HTTPS://EXAMPLE.COM" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("ftp") << "ftp://example.com/" << false;
    QTest::newRow("no host") << "https://" << false;
    QTest::newRow("relative") << "example.com" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("command") << "calc.exe" << false;
}

void WindowTest::webAddresses() {
    QFETCH(QString, address);
    QFETCH(bool, opened);
    QCOMPARE(Form1::IsWebAddress(QUrl(address, QUrl::StrictMode)), opened);
}

void WindowTest::logoDoubleClickOpensTheHomePage_data() {
    QTest::addColumn<QString>("home");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("opens");
    QTest::newRow("left") << "https://example.com/" << Qt::LeftButton << true;
    QTest::newRow("right") << "https://example.com/" << Qt::RightButton << false;
    QTest::newRow("middle") << "https://example.com/" << Qt::MiddleButton << false;
    QTest::newRow("no home page") << "" << Qt::LeftButton << false;
    QTest::newRow("not a web address") << "file:///etc/passwd" << Qt::LeftButton << false;
}

void WindowTest::logoDoubleClickOpensTheHomePage() {
    QFETCH(QString, home);
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, opens);
    FormUnderTest t;
    t.form.SetHomePage(QUrl(home));
    QVERIFY(t.ShowActive());
    const bool web = Form1::IsWebAddress(QUrl(home));
    QCOMPARE(t.form.logo->toolTip(), web ? "双击进入 " + home : QString());
    QTest::mouseDClick(t.form.logo, button);
    QCOMPARE(int(t.opened.size()), opens ? 1 : 0);
    if (opens) QCOMPARE(t.opened[0], QUrl(home));
    QTest::mouseClick(t.form.logo, Qt::LeftButton);
    QCOMPARE(int(t.opened.size()), opens ? 1 : 0);
}

void WindowTest::closeButtonEndsTheProgram() {
    FormUnderTest t;
    t.form.closeButton->click();
    QCOMPARE(t.ended, 1);
}

QTEST_MAIN(WindowTest)
#include "window_test.moc"
