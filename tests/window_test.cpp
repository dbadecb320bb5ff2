// The main window: layout, start-up state, calculations, refusals, the logo.

#include "bus.h"
#include "choices.h"
#include "explain.h"
#include "reading.h"
#include "testsupport.h"
#include "timing.h"
#include "translations.h"
#include "units.h"

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QToolTip>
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

Q_DECLARE_METATYPE(calc::Language)

class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale::c());
        // The table's description is made for a screen reader, which Qt
        // marks as accessibility being active.
        QAccessible::setActive(true);
    }

    void controlLayout_data();
    void controlLayout();
    void busGroupStandsInTheFreeArea();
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
    void rateRefusals_data();
    void rateRefusals();
    void busRefusals_data();
    void busRefusals();
    void recommendedRowComesIntoView_data();
    void recommendedRowComesIntoView();
    void arrowsMoveOnFromTheRecommendedRow_data();
    void arrowsMoveOnFromTheRecommendedRow();
    void busDecidesTheRecommendation_data();
    void busDecidesTheRecommendation();
    void unfitRowsLookApart();
    void noRowFitsBusSaysWhy_data();
    void noRowFitsBusSaysWhy();
    void readingNotes_data();
    void readingNotes();
    void accessibleNames_data();
    void accessibleNames();
    void screenReadersNameEachControl_data();
    void screenReadersNameEachControl();
    void busBoxesExplainThemselves_data();
    void busBoxesExplainThemselves();
    void busBoxTipsInEachLanguage_data();
    void busBoxTipsInEachLanguage();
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
        {"Label1", "Frame1", "同步跳转宽度 SJW ", {3600, 270, 1095, 375}},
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
        {"Frame4", "Form1", "总线", {7680, 3120, 1095, 2670}},
        {"Label10", "Frame4", "长度 (m)", {90, 240, 930, 375}},
        {"Combo4", "Frame4", "0", {90, 690, 915, 300}},
        {"Label11", "Frame4", "环路延迟 (ns)", {90, 1050, 930, 375}},
        {"Combo5", "Frame4", "150", {90, 1500, 915, 300}},
        {"Label12", "Frame4", "网络采样点 (%)", {90, 1860, 930, 375}},
        {"Combo6", "Frame4", "自动", {90, 2310, 915, 300}},
    };
    for (const Row& r : rows) {
        QTest::newRow(r.name) << QString(r.name) << QString(r.container) << (r.text ? QString(r.text) : QString("?"))
                              << r.twips;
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
                                       units::ToPixels(twips.y() + twips.height()) - units::ToPixels(twips.y()))
                               : units::Rect(twips.x(), twips.y(), twips.width(), twips.height());
    QCOMPARE(control->geometry(), expected);
}

void WindowTest::busGroupStandsInTheFreeArea() {
    // Right of the table, below 计算, within the window: it overlaps nothing.
    FormUnderTest t;
    const QRect bus = t.form.busFrame->geometry();
    QVERIFY(bus.left() >= t.form.resultsGrid->geometry().right());
    QVERIFY(bus.top() >= t.form.calculateButton->geometry().bottom());
    QVERIFY(bus.bottom() <= t.form.resultsGrid->geometry().bottom());
    QVERIFY(t.form.rect().contains(bus));
    for (QWidget* child : t.form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child != t.form.busFrame && !child->isWindow()) {
            QVERIFY2(!child->geometry().intersects(bus), qPrintable(child->objectName()));
        }
    }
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
    const QStringList songTi{"SimSun",           "NSimSun",          "Noto Sans Mono CJK SC", "Noto Serif CJK SC",
                             "Noto Sans CJK SC", "WenQuanYi Zen Hei"};
    const QStringList times{"Times New Roman", "Liberation Serif", "DejaVu Serif", "Noto Serif"};
    // The window's fonts are its own: menus, message boxes and tooltips keep
    // the application's font, and the boxes' edit fields take theirs.
    const QFont applicationFont = QApplication::font();
    FormUnderTest t;
    QCOMPARE(QApplication::font(), applicationFont);
    QCOMPARE(t.form.rateBox->lineEdit()->font().family(), t.form.rateBox->font().family());
    const QFont title = t.form.titleLabel->font();
    QVERIFY(FromPreferred(title, times));
    QCOMPARE(title.pointSize(), 15);
    QVERIFY(title.bold());
    for (QWidget* w : {static_cast<QWidget*>(t.form.parameterFrame), static_cast<QWidget*>(t.form.productFrame),
                       static_cast<QWidget*>(t.form.busFrame), static_cast<QWidget*>(t.form.closeButton),
                       static_cast<QWidget*>(t.form.calculateButton)}) {
        QVERIFY2(w->font().bold(), qPrintable(w->objectName()));
        QVERIFY(FromPreferred(w->font(), songTi));
        QCOMPARE(w->font().pointSize(), 9);
    }
    // Controls inside the bold frames keep the regular font.
    for (QWidget* w : {static_cast<QWidget*>(t.form.sjwBox), static_cast<QWidget*>(t.form.rateLabel),
                       static_cast<QWidget*>(t.form.loopDelayLabel), static_cast<QWidget*>(t.form.samplePointBox),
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
    QTest::newRow("Combo3") << "Combo3" << QStringList{"5",   "10",  "20",  "40",  "50",  "80",  "100", "125",
                                                       "200", "250", "400", "500", "666", "800", "1000"};
    QTest::newRow("Combo2") << "Combo2" << QStringList{"20", "16", "8"};
    QTest::newRow("Combo1") << "Combo1" << QStringList{"1", "2", "3", "4"};
    QTest::newRow("Combo4") << "Combo4" << QStringList{"0", "10", "40", "100", "250", "500", "1000"};
    QTest::newRow("Combo5") << "Combo5" << QStringList{"100", "150", "210", "250"};
    QTest::newRow("Combo6") << "Combo6" << QStringList{"自动", "75", "80", "87.5"};
}

void WindowTest::comboLists() {
    QFETCH(QString, name);
    QFETCH(QStringList, items);
    FormUnderTest t;
    auto* combo = t.form.findChild<QComboBox*>(name);
    QVERIFY(combo->isEditable());
    QCOMPARE(Items(combo), items);
    // The edit field sits where the box's style puts it: the narrow
    // button's, and the application's when the box is given that one.
    const auto editField = [combo] {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = true;
        option.frame = combo->hasFrame();
        return combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    };
    QVERIFY(t.ShowActive());
    const QRect narrowField = editField();
    QCOMPARE(combo->lineEdit()->geometry(), narrowField);
    QStyle* narrow = combo->style();
    combo->setStyle(QApplication::style());
    QVERIFY(editField() != narrowField);
    QCOMPARE(combo->lineEdit()->geometry(), editField());
    combo->setStyle(narrow);
    QCOMPARE(combo->lineEdit()->geometry(), narrowField);
    // The list, built when it first opens, shows the box's regular font,
    // not the bold one of the frame around it, and follows a later change.
    combo->showPopup();
    QTRY_VERIFY(combo->view()->isVisible());
    QCOMPARE(combo->view()->font(), combo->font());
    QVERIFY(!combo->view()->font().bold());
    QCOMPARE(combo->view()->model()->rowCount(), items.size());
    combo->hidePopup();
    QFont larger = combo->font();
    larger.setPixelSize(QFontInfo(larger).pixelSize() + 2);
    combo->setFont(larger);
    QCOMPARE(combo->view()->font(), larger);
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
    // The bus boxes show the figures an empty box stands for.
    QCOMPARE(t.form.busLengthBox->currentText(), QString("0"));
    QCOMPARE(t.form.loopDelayBox->currentText(), QString("150"));
    QCOMPARE(t.form.samplePointBox->currentText(), QString("自动"));
    for (const auto& texts : {std::array<std::string, 3>{"", "", ""}, std::array<std::string, 3>{"0", "150", "自动"}}) {
        const auto bus = calc::MakeBusRequest(texts[0], texts[1], texts[2]);
        QVERIFY(bus);
        QCOMPARE(bus->LengthM, calc::DefaultBusLengthM);
        QCOMPARE(bus->LoopDelayNs, calc::DefaultLoopDelayNs);
        QVERIFY(!bus->NetworkSamplePointPercent);
    }

    ResultsGrid& grid = t.Grid();
    QCOMPARE(grid.Rows(), 16);
    QCOMPARE(grid.Cols(), 8);
    QCOMPARE(RowTexts(grid, 0), Row({"序号", "CNF1 (Hex)", "CNF2 (Hex)", "CNF3 (Hex)", "NBT:PS:PS1:PS2",
                                     "采样点位置 Sampling`Points", "实际波特率 Kbps", "误差"}));
    for (int row = 1; row < 16; ++row) {
        QCOMPARE(RowTexts(grid, row), std::vector<std::string>(8));
    }
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&grid));
}

void WindowTest::tabOrder() {
    FormUnderTest t;
    const QStringList expected{"MSFlexGrid1", "Command2", "Combo1",  "Combo2",  "Combo3", "Option1", "Option2",
                               "Command1",    "Check1",   "Option3", "Option5", "Combo4", "Combo5",  "Combo6"};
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
    QCOMPARE(RowTexts(grid, 1), Row({"1", "3", "B0", "6", "16:1:7:7", "56.25%", "125.00", "0.0000%"}));
    QCOMPARE(RowTexts(grid, 44), Row({"44", "7", "83", "1", "08:4:1:2", "75.00%", "125.00", "0.0000%"}));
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
    QCOMPARE(RowTexts(t.Grid(), 1), Row({"1", "0", "A0", "4", "12:1:5:5", "58.33%", "666.67", "0.1001%"}));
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

// clang-format off
void WindowTest::refusals_data() {
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("oscillator");
    QTest::addColumn<QString>("sjw");
    QTest::addColumn<int>("error");
    QTest::newRow("SJW 5") << "125" << "" << "5" << int(calc::RequestError::SjwOutOfRange);
    QTest::newRow("SJW 0") << "125" << "" << "0" << int(calc::RequestError::SjwOutOfRange);
    QTest::newRow("SJW empty") << "125" << "" << "" << int(calc::RequestError::SjwOutOfRange);
    QTest::newRow("negative oscillator") << "125" << "-16" << "1"
                                         << int(calc::RequestError::OscillatorOutOfRange);
    QTest::newRow("oscillator overflows") << "125" << "1e303" << "1"
                                          << int(calc::RequestError::OscillatorOutOfRange);
}
// clang-format on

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

// clang-format off
void WindowTest::rateRefusals_data() {
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("oscillator");
    QTest::addColumn<QString>("why");
    QTest::newRow("not a number") << "abc" << "" << "不以数字开头";
    QTest::newRow("empty") << "  " << "" << "不以数字开头";
    QTest::newRow("zero") << "0" << "" << "为 0";
    QTest::newRow("zero with a unit") << " 0.0 k" << "" << "为 0";
    QTest::newRow("zero, oscillator zero") << "0" << "0" << "为 0";
    QTest::newRow("negative") << "-125" << "" << "小于 0";
    QTest::newRow("overflows") << "1e306" << "" << "太大，无法计算";
}
// clang-format on

// Every rate nothing can be calculated for is refused alike: the message
// quotes the text and names the range; the table, its selection and its
// scroll position stay, out of date.
void WindowTest::rateRefusals() {
    QFETCH(QString, rate);
    QFETCH(QString, oscillator);
    QFETCH(QString, why);
    FormUnderTest t;
    QVERIFY(t.ShowActive());
    t.form.calculateButton->click();
    t.Grid().selectRow(30);
    t.Grid().SetTopRow(20);
    const auto before = AllRows(t.Grid());
    t.SetParameters(rate, "1", false, oscillator);
    t.form.rateBox->setFocus(Qt::TabFocusReason);
    SystemKey(&t.form, Qt::Key_Return);
    QVERIFY(AllRows(t.Grid()) == before);
    QVERIFY(t.Grid().Model()->HasSettings());
    QVERIFY(t.Grid().Model()->Stale());
    QCOMPARE(t.Grid().SelectedRows(), std::vector<int>{31});
    QCOMPARE(t.Grid().TopRow(), 20);
    QCOMPARE(int(t.warnings.size()), 1);
    QCOMPARE(t.warnings[0].title, QString(kCaption));
    QCOMPARE(t.warnings[0].text, "波特率值“" + rate.trimmed() + "”无法使用：" + why + "。" +
                                     QString::fromStdString(std::string(calc::RequestErrorMessage(
                                         calc::RequestError::RateOutOfRange, calc::Language::Chinese))));
    QCOMPARE(t.form.rateBox->currentText(), rate);  // as typed
}

// clang-format off
void WindowTest::busRefusals_data() {
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("loopDelay");
    QTest::addColumn<QString>("samplePoint");
    QTest::addColumn<int>("error");
    QTest::newRow("negative length") << "-1" << "150" << "自动" << int(calc::BusError::LengthOutOfRange);
    QTest::newRow("unreadable length") << "abc" << "" << "" << int(calc::BusError::LengthOutOfRange);
    QTest::newRow("infinite length") << "inf" << "" << "" << int(calc::BusError::LengthOutOfRange);
    QTest::newRow("length beyond doubles") << "1e999" << "" << "" << int(calc::BusError::LengthOutOfRange);
    QTest::newRow("length over 10 km") << "10000.1" << "" << "" << int(calc::BusError::LengthOutOfRange);
    QTest::newRow("negative delay") << "0" << "-5" << "" << int(calc::BusError::LoopDelayOutOfRange);
    QTest::newRow("delay nan") << "0" << "nan" << "" << int(calc::BusError::LoopDelayOutOfRange);
    // Finite, but the round trip 2 x (length x 5 ns/m + delay) would not be.
    QTest::newRow("length overflows") << "1e308" << "" << "" << int(calc::BusError::LengthOutOfRange);
    QTest::newRow("delay overflows") << "0" << "9e307" << "" << int(calc::BusError::LoopDelayOutOfRange);
    QTest::newRow("sum overflows") << "10000" << "1.7e308" << "" << int(calc::BusError::LoopDelayOutOfRange);
    QTest::newRow("sample point 49.9") << "" << "" << "49.9" << int(calc::BusError::SamplePointOutOfRange);
    QTest::newRow("sample point 101") << "" << "" << "101" << int(calc::BusError::SamplePointOutOfRange);
    QTest::newRow("sample point word") << "" << "" << "often" << int(calc::BusError::SamplePointOutOfRange);
}
// clang-format on

void WindowTest::busRefusals() {
    QFETCH(QString, length);
    QFETCH(QString, loopDelay);
    QFETCH(QString, samplePoint);
    QFETCH(int, error);
    FormUnderTest t;
    QVERIFY(t.ShowActive());
    t.form.calculateButton->click();
    // A table with a selection, scrolled.
    t.Grid().selectRow(30);
    t.Grid().SetTopRow(20);
    const auto before = AllRows(t.Grid());
    t.form.busLengthBox->setEditText(length);
    t.form.loopDelayBox->setEditText(loopDelay);
    t.form.samplePointBox->setEditText(samplePoint);
    // Enter in the box typed last, as a user does.
    t.form.samplePointBox->setFocus(Qt::TabFocusReason);
    SystemKey(&t.form, Qt::Key_Return);
    QVERIFY(AllRows(t.Grid()) == before);
    QVERIFY(t.Grid().Model()->HasSettings());
    QCOMPARE(t.Grid().SelectedRows(), std::vector<int>{31});
    QCOMPARE(t.Grid().TopRow(), 20);
    QCOMPARE(int(t.warnings.size()), 1);
    QCOMPARE(t.warnings[0].title, QString(kCaption));
    const auto bus = static_cast<calc::BusError>(error);
    QCOMPARE(t.warnings[0].text.toStdString(),
             calc::BusRefusalMessage(bus, length.toStdString(), loopDelay.toStdString(), samplePoint.toStdString(),
                                     calc::Language::Chinese));
    // It names what was typed and the range.
    const QString typed = bus == calc::BusError::LengthOutOfRange      ? length
                          : bus == calc::BusError::LoopDelayOutOfRange ? loopDelay
                                                                       : samplePoint;
    QVERIFY(t.warnings[0].text.contains("“" + typed.trimmed() + "”"));
    QVERIFY(t.warnings[0].text.contains(
        QString::fromStdString(std::string(calc::BusErrorMessage(bus, calc::Language::Chinese)))));
    QCOMPARE(t.form.busLengthBox->currentText(), length);  // as typed
    // A refused request is named before the bus.
    t.form.sjwBox->setEditText("5");
    t.form.calculateButton->click();
    QCOMPARE(t.warnings.back().text.toStdString(),
             std::string(calc::RequestErrorMessage(calc::RequestError::SjwOutOfRange, calc::Language::Chinese)));
}

// clang-format off
void WindowTest::recommendedRowComesIntoView_data() {
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("length");
    QTest::addColumn<int>("offset");  // the first row shown before 计算, from the recommended one
    QTest::addColumn<bool>("moves");  // whether the view has to move
    // Twelve unfit rows above it: row 37, out of sight from row 1.
    QTest::newRow("500 kbps, 40 m, from the top") << "500" << "40" << -36 << true;
    QTest::newRow("100 kbps, in view") << "100" << "0" << -2 << false;
    QTest::newRow("100 kbps, above the view") << "100" << "0" << 3 << true;
}
// clang-format on

// After 计算 the recommended row is in view, not selected, and the focus
// stays where it was; a view that shows it does not move.
void WindowTest::recommendedRowComesIntoView() {
    QFETCH(QString, rate);
    QFETCH(QString, length);
    QFETCH(int, offset);
    QFETCH(bool, moves);
    FormUnderTest t;
    QVERIFY(t.ShowActive());
    t.SetParameters(rate, "1");
    t.form.busLengthBox->setEditText(length);
    SystemClick(t.form.calculateButton, t.form.calculateButton->rect().center());
    int recommended = 0;
    for (int row = 1; row < t.Grid().Rows(); ++row) {
        if (t.Grid().Model()->IsRecommended(row)) recommended = row;
    }
    QVERIFY(recommended > 0);
    const int top = recommended + offset;
    QVERIFY(t.Grid().SetTopRow(top));
    QCOMPARE(t.Grid().TopRow(), top);
    t.Grid().setFocus(Qt::TabFocusReason);
    SystemKey(&t.form, Qt::Key_Tab);  // to 计算
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(t.form.calculateButton));
    SystemKey(&t.form, Qt::Key_Space);
    QVERIFY(t.Grid().Model()->IsRecommended(recommended));
    const QRect cell = t.Grid().visualRect(t.Grid().model()->index(recommended - 1, 1));
    QVERIFY(t.Grid().viewport()->rect().contains(cell));
    QCOMPARE(t.Grid().TopRow() != top, moves);
    QVERIFY(t.Grid().SelectedRows().empty());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(t.form.calculateButton));
}

// The recommended row and the marked rows are calc's for the bus in the
// boxes; the marks change no cell text.
void WindowTest::arrowsMoveOnFromTheRecommendedRow_data() {
    QTest::addColumn<QString>("rate");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<int>("step");  // the row the key selects, from the recommended one
    QTest::newRow("125 kbps, Down") << "125" << Qt::Key_Down << 1;
    QTest::newRow("125 kbps, Up") << "125" << Qt::Key_Up << -1;
    QTest::newRow("500 kbps, Down") << "500" << Qt::Key_Down << 1;
}

// After 计算 the keyboard's current row is the recommended one: Shift+Tab back
// to the table and an arrow moves on from it.
void WindowTest::arrowsMoveOnFromTheRecommendedRow() {
    QFETCH(QString, rate);
    QFETCH(Qt::Key, key);
    QFETCH(int, step);
    FormUnderTest t;
    QVERIFY(t.ShowActive());
    t.SetParameters(rate, "1");
    SystemClick(t.form.calculateButton, t.form.calculateButton->rect().center());
    int recommended = 0;
    for (int row = 1; row < t.Grid().Rows(); ++row) {
        if (t.Grid().Model()->IsRecommended(row)) recommended = row;
    }
    QVERIFY(recommended > 1);
    QVERIFY(t.Grid().SelectedRows().empty());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(t.form.calculateButton));
    SystemKey(&t.form, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&t.Grid()));
    SystemKey(&t.form, key);
    QVERIFY(t.Grid().SelectedRows() == std::vector<int>{recommended + step});
}

// clang-format off
void WindowTest::busDecidesTheRecommendation_data() {
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("samplePoint");
    QTest::addColumn<QString>("split");  // of the recommended row, "" for none
    QTest::newRow("1000 kbps, defaults") << "1000" << "" << "" << "08:3:2:2";
    QTest::newRow("1000 kbps, 7.5 m") << "1000" << "7.5" << "" << "08:3:2:2";
    QTest::newRow("1000 kbps, 7.6 m") << "1000" << "7.6" << "" << "08:4:1:2";
    QTest::newRow("1000 kbps, 100 m") << "1000" << "100" << "" << "";
    // 13 of 16 TQ (81.25 %) is the nearest to 80 %; then the longest bus.
    QTest::newRow("125 kbps, 80 %") << "125" << "" << "80" << "16:8:4:3";
    QTest::newRow("125 kbps, 250 m") << "125" << "250" << "自动" << "16:8:5:2";
}
// clang-format on

void WindowTest::busDecidesTheRecommendation() {
    QFETCH(QString, rate);
    QFETCH(QString, length);
    QFETCH(QString, samplePoint);
    QFETCH(QString, split);
    FormUnderTest t;
    t.SetParameters(rate, "1");
    t.form.calculateButton->click();
    const auto plain = AllRows(t.Grid());
    t.form.busLengthBox->setEditText(length);
    t.form.samplePointBox->setEditText(samplePoint);
    t.form.calculateButton->click();
    QVERIFY(t.warnings.empty());
    QVERIFY(AllRows(t.Grid()) == plain);

    const auto request = *calc::MakeTimingRequest(rate.toStdString(), "16", "1", false, false);
    const auto bus = *calc::MakeBusRequest(length.toStdString(), "", samplePoint.toStdString());
    const auto results = calc::FindTimings(request);
    const auto recommended = calc::RecommendedIndex(request, bus, results);
    const ResultsModel& model = *t.Grid().Model();
    QString shown;
    for (int row = 1; row < t.Grid().Rows(); ++row) {
        const QModelIndex mark = model.index(row - 1, ResultsModel::kBusMarkColumn);
        const bool fits = calc::DescribeBus(request, bus, results[row - 1]).FitsBus();
        QCOMPARE(mark.data(Qt::DecorationRole).isValid(), !fits);
        QCOMPARE(model.index(row - 1, 0).data(Qt::DecorationRole).isValid(), false);
        QCOMPARE(model.IsRecommended(row), recommended && *recommended + 1 == std::size_t(row));
        if (model.IsRecommended(row)) shown = QString::fromStdString(t.Grid().TextMatrix(row, 4));
    }
    QCOMPARE(shown, split);
}

// At 1000 kbps on the default bus: 08:1:4:2 (row 2) covers no bus, 08:3:2:2
// (row 6) is recommended. The unfit row's mark, the out-of-date grey and the
// recommended tint are three different looks.
void WindowTest::unfitRowsLookApart() {
    FormUnderTest t;
    t.SetParameters("1000", "1");
    t.form.calculateButton->click();
    const ResultsModel& model = *t.Grid().Model();
    QCOMPARE(t.Grid().TextMatrix(2, 4), std::string("08:1:4:2"));
    QCOMPARE(t.Grid().TextMatrix(6, 4), std::string("08:3:2:2"));
    const auto look = [&](int row, int role) { return model.index(row - 1, ResultsModel::kBusMarkColumn).data(role); };
    QVERIFY(!model.FitsBus(2));
    QVERIFY(look(2, Qt::DecorationRole).canConvert<QIcon>());
    QVERIFY(!look(2, Qt::DecorationRole).value<QIcon>().isNull());
    const QColor unfit = look(2, Qt::ForegroundRole).value<QBrush>().color();
    QVERIFY(!look(2, Qt::BackgroundRole).isValid());
    QVERIFY(model.IsRecommended(6));
    QVERIFY(!look(6, Qt::DecorationRole).isValid());
    QVERIFY(!look(6, Qt::ForegroundRole).isValid());
    QVERIFY(look(6, Qt::BackgroundRole).isValid());
    QVERIFY(unfit.isValid() && unfit != QGuiApplication::palette().color(QPalette::Text));
    // The first line of the unfit row's tooltip says why.
    QVERIFY(look(2, Qt::ToolTipRole)
                .toString()
                .startsWith(QString::fromStdString(calc::BusFaultLines(*model.Request(), model.Bus(), *model.Setting(2),
                                                                       calc::Language::Chinese)[0])));

    // Out of date: grey over the mark's colour, the icon stays.
    t.form.loopDelayBox->setEditText("100");
    QVERIFY(model.Stale());
    const QColor grey = QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
    QCOMPARE(look(2, Qt::ForegroundRole).value<QBrush>().color(), grey);
    QVERIFY(grey != unfit);
    QVERIFY(look(2, Qt::DecorationRole).isValid());
}

// clang-format off
void WindowTest::noRowFitsBusSaysWhy_data() {
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("length");
    QTest::addColumn<bool>("chip");
    QTest::addColumn<bool>("painted");  // room for the hint below the rows
    QTest::newRow("module, 1000 kbps, 100 m") << "1000" << "100" << false << true;
    QTest::newRow("chip, 1000 kbps, 100 m") << "1000" << "100" << true << true;
    QTest::newRow("module, 125 kbps, 1000 m") << "125" << "1000" << false << false;
}
// clang-format on

void WindowTest::noRowFitsBusSaysWhy() {
    QFETCH(QString, rate);
    QFETCH(QString, length);
    QFETCH(bool, chip);
    QFETCH(bool, painted);
    FormUnderTest t;
    QVERIFY(t.ShowActive());
    t.SetParameters(rate, "1", false, chip ? "16" : QString());
    t.form.busLengthBox->setEditText(length);
    t.form.calculateButton->click();

    const auto request = *calc::MakeTimingRequest(rate.toStdString(), "16", "1", false, false);
    const auto bus = *calc::MakeBusRequest(length.toStdString(), "", "");
    const auto results = calc::FindTimings(request);
    const QString hint =
        QString::fromStdString(calc::ExplainNoRowFitsBus(request, bus, results, !chip, calc::Language::Chinese));
    QVERIFY(!hint.isEmpty());
    ResultsGrid& grid = t.Grid();
    QCOMPARE(int(results.size()) + 1, grid.Rows());
    QCOMPARE(QString::fromStdString(grid.Model()->EmptyHint()), hint);
    // Painted below the last row where it fits whole; else a strip under
    // the rows shows it, whole, however far the rows scroll.
    const QRect room = grid.HintRect();
    QCOMPARE(!room.isEmpty(), painted);
    QLabel* strip = grid.HintStrip();
    QCOMPARE(strip->isVisible(), !painted);
    if (painted) {
        const int last = grid.Rows() - 2;
        QVERIFY(room.top() >= grid.rowViewportPosition(last) + grid.rowHeight(last));
    } else {
        QCOMPARE(strip->text().replace(QChar(0x00A0), ' '), hint);
        QVERIFY(strip->heightForWidth(strip->width()) <= strip->height());
        QVERIFY(grid.rect().contains(strip->geometry()));
        const QRect cells(grid.viewport()->mapTo(&grid, QPoint(0, 0)), grid.viewport()->size());
        QVERIFY(!cells.intersects(strip->geometry()));
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
        const int last = grid.Rows() - 2;
        QVERIFY(grid.viewport()->rect().contains(grid.visualRect(grid.model()->index(last, 1))));
        QVERIFY(strip->isVisible());
        grid.SetTopRow(1);
    }
    // A screen reader hears it on the table and on every row, after the
    // row's own fault.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&grid);
    QCOMPARE(iface->text(QAccessible::Description), hint);
    QAccessibleTableInterface* table = iface->tableInterface();
    for (int row : {0, table->rowCount() - 1}) {
        const QStringList lines = table->cellAt(row, 0)->text(QAccessible::Description).split('\n');
        const auto faults = calc::BusFaultLines(request, bus, results[row], calc::Language::Chinese);
        QVERIFY(!faults.empty());
        QCOMPARE(lines[0].toStdString(), faults[0]);
        // Then the hint, a sentence a line.
        const QStringList rest = lines.mid(int(faults.size()));
        QVERIFY(rest.size() > 1);
        QVERIFY(rest.join(' ').startsWith(hint) || rest.join("").startsWith(hint));
        QVERIFY(hint.startsWith(rest[0]) && rest[0].size() < hint.size());
    }
    // A row made current: the table describes it, hint included.
    SystemClick(grid.viewport(), grid.visualRect(grid.model()->index(0, 2)).center());
    QCOMPARE(iface->text(QAccessible::Description),
             grid.Model()->index(0, 0).data(Qt::AccessibleDescriptionRole).toString());
    QVERIFY(iface->text(QAccessible::Description)
                .startsWith(
                    QString::fromStdString(calc::BusFaultLines(request, bus, results[0], calc::Language::Chinese)[0])));
    // A bus some row fits: no hint any more.
    t.form.busLengthBox->setEditText("");
    t.form.calculateButton->click();
    QVERIFY(grid.Model()->EmptyHint().empty());
    QVERIFY(grid.HintRect().isEmpty());
}

// clang-format off
void WindowTest::screenReadersNameEachControl_data() {
    QTest::addColumn<calc::Language>("language");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("accessible");
    QTest::addColumn<QString>("value");  // "" where there is none
    const auto zh = calc::Language::Chinese;
    const auto en = calc::Language::English;
    QTest::newRow("rate") << zh << "Combo3" << "波特率值" << "125";
    QTest::newRow("oscillator") << zh << "Combo2" << "控制器晶振频率" << "16";
    QTest::newRow("bus length") << zh << "Combo4" << "长度 (m)" << "0";
    QTest::newRow("loop delay") << zh << "Combo5" << "环路延迟 (ns)" << "150";
    QTest::newRow("sample point") << zh << "Combo6" << "网络采样点 (%)" << "自动";
    QTest::newRow("separator") << zh << "Line1" << "分隔线" << "";
    QTest::newRow("logo") << zh << "Image1" << "标志" << "";
    QTest::newRow("rate, English") << en << "Combo3" << "Bit rate" << "125";
    QTest::newRow("sample point, English") << en << "Combo6" << "Network SP (%)" << "Auto";
    QTest::newRow("separator, English") << en << "Line4" << "Separator" << "";
    QTest::newRow("logo, English") << en << "Image1" << "Logo" << "";
}
// clang-format on

// What a screen reader says first for each control: what it is, in the
// interface language; a box's text is its value.
void WindowTest::screenReadersNameEachControl() {
    QFETCH(calc::Language, language);
    QFETCH(QString, name);
    QFETCH(QString, accessible);
    QFETCH(QString, value);
    QVERIFY(translations::Install(language));
    {
        FormUnderTest t;
        QVERIFY(t.ShowActive());
        auto* control = t.form.findChild<QWidget*>(name);
        QVERIFY(control != nullptr);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
        QVERIFY(iface != nullptr);
        QCOMPARE(iface->text(QAccessible::Name), accessible);
        if (!value.isEmpty()) {
            QCOMPARE(iface->text(QAccessible::Value), value);
            QCOMPARE(iface->role(), QAccessible::ComboBox);
        }
    }
    QVERIFY(translations::Install(calc::Language::Chinese));
}

void WindowTest::busBoxesExplainThemselves_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QStringList>("says");
    QTest::newRow("length") << "Combo4" << QStringList{"总线长度", "5 ns/m", "0 m"};
    QTest::newRow("loop delay") << "Combo5" << QStringList{"收发器", "控制器", "150 ns"};
    QTest::newRow("sample point") << "Combo6" << QStringList{"其他节点", "自动", "50 ~ 100 %"};
}

// Each bus box says what it is, hovered and to a screen reader, and so does
// its label.
void WindowTest::busBoxesExplainThemselves() {
    QFETCH(QString, box);
    QFETCH(QStringList, says);
    FormUnderTest t;
    QVERIFY(t.ShowActive());
    auto* combo = t.form.findChild<QComboBox*>(box);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(combo);
    const QString description = iface->text(QAccessible::Description);
    for (const QString& part : says) QVERIFY2(description.contains(part), qPrintable(description));
    // Hovering the edit field shows it.
    QTest::mouseMove(combo->lineEdit(), combo->lineEdit()->rect().center());
    QTest::mouseMove(combo->lineEdit(), combo->lineEdit()->rect().center() + QPoint(1, 0));
    QVERIFY(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 3000));
    QCOMPARE(QToolTip::text(), description);
    QToolTip::hideText();
    QCOMPARE(combo->toolTip(), t.form.findChild<QLabel*>(QString("Label%1").arg(box.mid(5).toInt() + 6))->toolTip());
}

void WindowTest::busBoxTipsInEachLanguage_data() {
    QTest::addColumn<calc::Language>("language");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("tip");
    const auto zh = calc::Language::Chinese;
    const auto en = calc::Language::English;
    QTest::newRow("length") << zh << "Combo4"
                            << "要覆盖的总线长度 (m)，0 ~ 10000 m。\n传播段须不短于往返时间 2 × (5 ns/m × 长度 + "
                               "环路延迟)。\n留空为 0 m。";
    QTest::newRow("loop delay") << zh << "Combo5"
                                << "一个节点的环路延迟 (ns)：从 TXD 经收发器到总线再回到 RXD，\n加上控制器自身的延迟，"
                                   "典型值 150 ns。\n按最坏情况设计时，请填收发器的最大值加控制器的延迟。";
    QTest::newRow("sample point") << zh << "Combo6"
                                  << "总线上其他节点 (网络) 使用的采样点，50 ~ 100 %。\n自动：该波特率的常用采样点。\n"
                                     "推荐取采样点最接近它的一行；它不是表中的采样点列。";
    QTest::newRow("length, English")
        << en << "Combo4"
        << "The length of the bus to cover (m), 0 ~ 10000 m.\nThe propagation segment must last the round "
           "trip 2 × (5 ns/m × length + loop delay).\nEmpty means 0 m.";
    QTest::newRow("loop delay, English")
        << en << "Combo5"
        << "One node's loop delay (ns): from TXD through the transceiver to the bus and back to RXD,\nplus the "
           "controller's own delay; typically 150 ns.\nFor a worst-case design, type the transceiver's maximum "
           "plus the controller's delays.";
    QTest::newRow("sample point, English")
        << en << "Combo6"
        << "The sample point the other nodes on the bus (the network) use, 50 ~ 100 %.\nAuto: the usual point "
           "for the rate.\nThe recommendation takes the row nearest it; it is not the table's Sample point column.";
}

// A bus box's tip names its limits, filled into the translated sentence
// whole: no placeholder left, none filled twice.
void WindowTest::busBoxTipsInEachLanguage() {
    QFETCH(calc::Language, language);
    QFETCH(QString, box);
    QFETCH(QString, tip);
    QVERIFY(translations::Install(language));
    {
        FormUnderTest t;
        QVERIFY(t.ShowActive());
        auto* combo = t.form.findChild<QComboBox*>(box);
        QVERIFY(combo != nullptr);
        QCOMPARE(combo->toolTip(), tip);
    }
    QVERIFY(translations::Install(calc::Language::Chinese));
}

// clang-format off
void WindowTest::readingNotes_data() {
    QTest::addColumn<QString>("box");   // object name
    QTest::addColumn<QString>("text");  // typed into it
    QTest::addColumn<int>("kind");      // calc::Box
    QTest::addColumn<int>("rows");      // data rows after 计算; 0: refused
    QTest::newRow("decimal comma") << "Combo3" << "83,333" << int(calc::Box::Rate) << 73;
    QTest::newRow("SJW rounded") << "Combo1" << "1.5" << int(calc::Box::Sjw) << 36;
    QTest::newRow("hexadecimal length") << "Combo4" << "0x7D" << int(calc::Box::BusLength) << 44;
    QTest::newRow("refused SJW") << "Combo1" << "5x" << int(calc::Box::Sjw) << 0;
    QTest::newRow("markup") << "Combo3" << "125<b>x</b>" << int(calc::Box::Rate) << 44;
    QTest::newRow("clean") << "Combo3" << "125 kbps" << int(calc::Box::Rate) << 44;
}
// clang-format on

// What a box's text was read as stands in its tooltip as it is typed, and
// after 计算 where the table's hints stand, before them.
void WindowTest::readingNotes() {
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(int, rows);
    FormUnderTest t;
    QVERIFY(t.ShowActive());
    if (text.contains("83")) t.form.toleranceBox->setChecked(true);
    auto* combo = t.form.findChild<QComboBox*>(box);
    QVERIFY(combo != nullptr);
    combo->lineEdit()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(combo->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(combo->lineEdit(), text);
    QCOMPARE(combo->currentText(), text);

    const auto note = calc::ReadingNote(static_cast<calc::Box>(kind), text.toStdString(), calc::Language::Chinese);
    const QString noteText = note ? QString::fromStdString(*note) : QString();
    // Shown as text, whatever was typed.
    const auto shownText = [](const QString& tip) {
        return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
    };
    // Before what the box is for, where it says.
    QStringList tip;
    if (!noteText.isEmpty()) tip << noteText;
    if (!t.form.Explanation(combo).isEmpty()) tip << t.form.Explanation(combo);
    QCOMPARE(shownText(combo->toolTip()), tip.join('\n'));

    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    ResultsGrid& grid = t.Grid();
    QCOMPARE(grid.Rows() - 1, rows);
    QCOMPARE(int(t.warnings.size()), rows == 0 ? 1 : 0);
    const QString hint = QString::fromStdString(grid.Model()->EmptyHint());
    if (!note) {
        QVERIFY(hint.isEmpty());
        return;
    }
    QVERIFY2(hint.startsWith(noteText), qPrintable(hint));
    if (rows == 0) {
        // Only the header row is left: the note stands in the empty table.
        QVERIFY(!grid.HintRect().isEmpty());
        QCOMPARE(hint, noteText);
    } else {
        // Every row's tooltip carries it, shown as text.
        const QString shown = shownText(grid.model()->index(0, 2).data(Qt::ToolTipRole).toString());
        QVERIFY2(shown.contains(noteText), qPrintable(shown));
    }
    // A clean text again: the tooltip goes, and the next 计算 drops the note.
    QTest::keyClick(combo->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(combo->lineEdit(), "2");
    QCOMPARE(combo->toolTip(), t.form.Explanation(combo));
    t.form.calculateButton->click();
    QVERIFY(!QString::fromStdString(grid.Model()->EmptyHint()).contains(noteText));
}

// clang-format off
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
    QTest::newRow("Combo4") << "Combo4" << "长度 (m)";
    QTest::newRow("Combo5") << "Combo5" << "环路延迟 (ns)";
    QTest::newRow("Combo6") << "Combo6" << "网络采样点 (%)";
}
// clang-format on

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
