// The register check (检查寄存器值) on a shown window: opened from the
// table's menu and by Ctrl+V, typed and pasted into, its decoded lines
// against calc, its keys, and its button that shows the bytes' row in the
// table; refused clipboard texts change nothing.

#include "bitdrawingview.h"
#include "decode.h"
#include "export.h"
#include "registercheck.h"
#include "registertext.h"
#include "setcheck.h"
#include "testsupport.h"
#include "timing.h"
#include "translations.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QVBoxLayout>
#include <QMenu>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

#include <optional>

namespace {

using calc::mcp2515::Registers;
using Table = std::vector<std::vector<std::string>>;

QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

RegisterCheck* Dialog(Form1& form) { return form.findChild<RegisterCheck*>(); }

QStringList ShownLines(const RegisterCheck& dialog) {
    const QString text = dialog.linesView->toPlainText();
    return text.isEmpty() ? QStringList() : text.split('\n');
}

QStringList ExpectedLines(const Registers& bytes, double oscillatorHz) {
    const calc::DecodedSetting d = calc::Decode(bytes, oscillatorHz, std::nullopt, calc::BusRequest{});
    QStringList lines;
    for (const std::string& line : calc::DecodedLines(d, calc::BusRequest{}, calc::Language::Chinese)) {
        lines << Utf8(line);
    }
    return lines;
}

QStringList FieldTexts(const RegisterCheck& dialog) {
    return {dialog.fields[0]->text(), dialog.fields[1]->text(), dialog.fields[2]->text()};
}

QStringList Hex(const Registers& bytes) {
    return {QString::asprintf("%02X", bytes.cnf1), QString::asprintf("%02X", bytes.cnf2),
            QString::asprintf("%02X", bytes.cnf3)};
}

// Keys typed on the window system, one per character (ASCII only).
void TypeText(QWidget* window, const QString& text) {
    for (QChar c : text) QTest::keyClick(window->window()->windowHandle(), c.toLatin1());
}

QPoint CellPoint(const ResultsGrid& grid, int row, int col) {
    return grid.visualRect(grid.model()->index(row - 1, col)).center();
}

QAction* Entry(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text) return action;
    }
    return nullptr;
}

// What the user set in the main window.
struct Parameters {
    QString rate, oscillator, sjw;
    bool module, threeSamples, tolerance;
    bool operator==(const Parameters&) const = default;
};
Parameters ParametersOf(const Form1& form) {
    return {form.rateBox->currentText(),    form.oscillatorBox->currentText(),    form.sjwBox->currentText(),
            form.moduleOption->isChecked(), form.threeSamplesOption->isChecked(), form.toleranceBox->isChecked()};
}

}  // namespace

Q_DECLARE_METATYPE(Registers)
Q_DECLARE_METATYPE(calc::Language)

class RegisterCheckTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale::c());
        QAccessible::setActive(true);
    }
    void init();
    void cleanup() { t_.reset(); }

    void opensFromTheTablesMenu_data();
    void opensFromTheTablesMenu();
    void ctrlVOpensWithTheClipboardsBytes_data();
    void ctrlVOpensWithTheClipboardsBytes();
    void refusedClipboardChangesNothing_data();
    void refusedClipboardChangesNothing();
    void typedBytesGiveCalcsLines_data();
    void typedBytesGiveCalcsLines();
    void aFieldTakesOneByte_data();
    void aFieldTakesOneByte();
    void aWholeTextTypedFillsTheFields_data();
    void aWholeTextTypedFillsTheFields();
    void enterSplitsAWholeText();
    void aFullFieldPassesDigitsOn();
    void summaryCountsTheBus();
    void fitsBesideTheWindow();
    void registerTextPastedIntoAFieldFillsAll_data();
    void registerTextPastedIntoAFieldFillsAll();
    void linuxTextPastedOnTheTableShowsWhatRuns_data();
    void linuxTextPastedOnTheTableShowsWhatRuns();
    void severalInterfacesAreListedAndChosen();
    void unusableOscillatorSaysSo_data();
    void unusableOscillatorSaysSo();
    void keysTabEnterEscape();
    void showInTableSelectsTheRow_data();
    void showInTableSelectsTheRow();
    void showInTableRefusesWhatNoRowShows_data();
    void showInTableRefusesWhatNoRowShows();
    void drawingFollowsTheBytes();
    void aHeaderListsItsSets_data();
    void aHeaderListsItsSets();
    void nothingOverlaps_data();
    void nothingOverlaps();
    void driverCodeListsItsSetsAsQuillonCalc_data();
    void driverCodeListsItsSetsAsQuillonCalc();
    void addressesBesideAnUnreadSetAreRefused();
    void aHeaderAfterLinuxInterfacesListsItsOwnSets();

private:
    Form1& Form() { return t_->form; }
    ResultsGrid& Grid() { return t_->Grid(); }
    // 计算, then back to the first rows, which the cases click (计算 scrolls
    // to the recommended row).
    void Calculate() {
        SystemClick(Form().calculateButton, Form().calculateButton->rect().center());
        Grid().SetTopRow(1);
    }
    // Opens the dialog with Ctrl+V on the table, after a click on row, with
    // text on the clipboard.
    RegisterCheck* PasteIntoTable(const QString& text, int row = 1);
    // Types a text into a field as a user: a click, Ctrl+A, the keys.
    void TypeInto(RegisterCheck& dialog, int field, const QString& text);

    std::unique_ptr<FormUnderTest> t_;
};

void RegisterCheckTest::init() {
    t_ = std::make_unique<FormUnderTest>();
    QVERIFY(t_->ShowActive());
}

RegisterCheck* RegisterCheckTest::PasteIntoTable(const QString& text, int row) {
    QGuiApplication::clipboard()->setText(text);
    SystemClick(Grid().viewport(), CellPoint(Grid(), row, 1));
    if (QApplication::focusWidget() != &Grid()) return nullptr;
    SystemKey(&Form(), Qt::Key_V, Qt::ControlModifier);
    RegisterCheck* dialog = Dialog(Form());
    if (dialog == nullptr || !QTest::qWaitForWindowActive(dialog)) return nullptr;
    return dialog;
}

void RegisterCheckTest::TypeInto(RegisterCheck& dialog, int field, const QString& text) {
    QLineEdit* edit = dialog.fields[static_cast<std::size_t>(field)];
    SystemClick(edit, edit->rect().center());
    SystemKey(&dialog, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty()) {
        SystemKey(&dialog, Qt::Key_Backspace);
    } else {
        TypeText(&dialog, text);
    }
}

void RegisterCheckTest::opensFromTheTablesMenu_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("row");  // the row right-clicked, 0 for the empty area
    QTest::newRow("a row") << "125" << 3;
    QTest::newRow("empty table") << "666" << 0;
    QTest::newRow("start-up table") << "" << 2;
}

void RegisterCheckTest::opensFromTheTablesMenu() {
    QFETCH(QString, table);
    QFETCH(int, row);
    if (!table.isEmpty()) {
        t_->SetParameters(table, "1");
        Calculate();
    }
    const QPoint at = row > 0 ? CellPoint(Grid(), row, 4) : QPoint(40, 30);
    SystemClick(Grid().viewport(), at, Qt::RightButton);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu != nullptr);
    QAction* entry = Entry(menu, "检查寄存器值…");
    QVERIFY(entry && entry->isEnabled());
    SystemClick(menu, menu->actionGeometry(entry).center());

    RegisterCheck* dialog = Dialog(Form());
    QVERIFY(dialog != nullptr);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QCOMPARE(dialog->windowTitle(), QString("检查寄存器值"));
    QCOMPARE(QApplication::focusWidget(), dialog->fields[0]);
    const calc::TimingResult* setting = Grid().Model()->Setting(row);
    if (setting != nullptr) {
        // A row's menu opens it with the row's bytes.
        const Registers bytes{setting->Cnf1, setting->Cnf2, setting->Cnf3};
        QCOMPARE(FieldTexts(*dialog), Hex(bytes));
        QCOMPARE(ShownLines(*dialog), ExpectedLines(bytes, 16e6));
        QVERIFY(dialog->showButton->isEnabled());
    } else {
        QCOMPARE(FieldTexts(*dialog), (QStringList{"", "", ""}));
        QVERIFY(ShownLines(*dialog).isEmpty());
        QVERIFY(!dialog->showButton->isEnabled());
        QVERIFY(dialog->summaryLabel->text().contains("CNF1"));
    }
}

void RegisterCheckTest::ctrlVOpensWithTheClipboardsBytes_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<Registers>("bytes");
    QTest::newRow("copied as bytes") << "0x03, 0xBC, 0x01" << Registers{0x03, 0xBC, 0x01};
    QTest::newRow("blanks") << "43 f0 06" << Registers{0x43, 0xF0, 0x06};
    QTest::newRow("one word") << "C38007\n" << Registers{0xC3, 0x80, 0x07};
    QTest::newRow("Quillon's C") << "/* MCP2515: 125 kbps */\n#define MCP2515_CNF1 0x03\n"
                                    "#define MCP2515_CNF2 0xB0\n#define MCP2515_CNF3 0x06\n"
                                 << Registers{0x03, 0xB0, 0x06};
    QTest::newRow("firmware defines") << "#ifndef CAN_H\n#define CAN_CNF3 (0x05U) // PS2\n"
                                         "#define CAN_CNF1 1 /* brp */\n#define CAN_CNF2 0x3C\n#endif"
                                      << Registers{0x01, 0x3C, 0x05};
}

void RegisterCheckTest::ctrlVOpensWithTheClipboardsBytes() {
    QFETCH(QString, clipboard);
    QFETCH(Registers, bytes);
    Calculate();
    const Table before = AllRows(Grid());
    RegisterCheck* dialog = PasteIntoTable(clipboard);
    QVERIFY(dialog != nullptr);
    QVERIFY(t_->warnings.empty());
    QCOMPARE(FieldTexts(*dialog), Hex(bytes));
    QCOMPARE(ShownLines(*dialog), ExpectedLines(bytes, 16e6));
    // Opening it changes neither the clipboard nor the table.
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    QVERIFY(AllRows(Grid()) == before);
}

void RegisterCheckTest::refusedClipboardChangesNothing_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("rows");  // after a calculation, or the start-up table
    QTest::newRow("not hexadecimal") << "03 BG 01" << true;
    QTest::newRow("two bytes") << "0x03, 0xBC" << true;
    QTest::newRow("byte too large") << "03 1BC 01" << false;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("a define missing") << "#define CNF1 3\n#define CNF2 0xBC\n" << false;
    QTest::newRow("a table row") << "1\t3\tB0\t6\t16:1:7:7\t56.25%\t125.00\t0.0000%" << true;
}

void RegisterCheckTest::refusedClipboardChangesNothing() {
    QFETCH(QString, clipboard);
    QFETCH(bool, rows);
    t_->SetParameters("250", "2", true, "8");
    if (rows) Calculate();
    SystemClick(Grid().viewport(), CellPoint(Grid(), 2, 1));
    const std::vector<int> selected = Grid().SelectedRows();
    const Table before = AllRows(Grid());
    const Parameters parameters = ParametersOf(Form());
    QGuiApplication::clipboard()->setText(clipboard);

    SystemKey(&Form(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(int(t_->warnings.size()), 1);
    const std::string text = clipboard.toStdString();
    const auto read = calc::ReadRegisterText(text);
    QVERIFY(!read.has_value());
    QCOMPARE(t_->warnings[0].text, Utf8(calc::RegisterTextErrorMessage(read.error(), text, calc::Language::Chinese)));
    QCOMPARE(t_->warnings[0].title, Form().windowTitle());
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    QVERIFY(AllRows(Grid()) == before);
    QCOMPARE(Grid().SelectedRows(), selected);
    QVERIFY(ParametersOf(Form()) == parameters);
    QVERIFY(Dialog(Form()) == nullptr || !Dialog(Form())->isVisible());
}

void RegisterCheckTest::typedBytesGiveCalcsLines_data() {
    QTest::addColumn<QStringList>("typed");   // into CNF1, CNF2, CNF3
    QTest::addColumn<QString>("oscillator");  // "" for the module
    QTest::addColumn<Registers>("bytes");
    QTest::addColumn<int>("broken");
    QTest::newRow("valid, module") << QStringList{"03", "bc", "1"} << "" << Registers{0x03, 0xBC, 0x01} << 0;
    QTest::newRow("0x prefixes, 8 MHz") << QStringList{"0x01", "0XBC", "0x01"} << "8" << Registers{0x01, 0xBC, 0x01}
                                        << 0;
    QTest::newRow("BTLMODE 0, 20 MHz") << QStringList{"3", "3C", "5"} << "20" << Registers{0x03, 0x3C, 0x05} << 0;
    QTest::newRow("SJW above PS1, PS2 too long")
        << QStringList{"C3", "80", "07"} << "" << Registers{0xC3, 0x80, 0x07} << 2;
    QTest::newRow("bit time below 8 TQ") << QStringList{"00", "88", "01"} << "" << Registers{0x00, 0x88, 0x01} << 1;
    QTest::newRow("unimplemented bits, SOF, WAKFIL")
        << QStringList{"03", "BC", "E9"} << "16" << Registers{0x03, 0xBC, 0xE9} << 1;
    QTest::newRow("oscillator typed leniently")
        << QStringList{"03", "BC", "01"} << " 1 6.0MHz" << Registers{0x03, 0xBC, 0x01} << 0;
}

void RegisterCheckTest::typedBytesGiveCalcsLines() {
    QFETCH(QStringList, typed);
    QFETCH(QString, oscillator);
    QFETCH(Registers, bytes);
    QFETCH(int, broken);
    if (!oscillator.isEmpty()) t_->SetParameters("125", "1", false, oscillator);
    RegisterCheck* dialog = PasteIntoTable("00 00 00");
    QVERIFY(dialog != nullptr);
    const Parameters parameters = ParametersOf(Form());
    // Each key updates the lines: a half-typed byte says which field is wrong.
    TypeInto(*dialog, 1, "x");
    QVERIFY(ShownLines(*dialog).isEmpty());
    QVERIFY(dialog->summaryLabel->text().contains("CNF2"));
    QVERIFY(!dialog->showButton->isEnabled());
    for (int field = 0; field < 3; ++field) TypeInto(*dialog, field, typed[field]);
    QCOMPARE(Hex(*dialog->Bytes()), Hex(bytes));

    const double hz = oscillator.isEmpty() ? 16e6 : calc::ReadNumber(oscillator.toStdString()) * 1e6;
    const QStringList expected = ExpectedLines(bytes, hz);
    QCOMPARE(ShownLines(*dialog), expected);
    const calc::DecodedSetting d = calc::Decode(bytes, hz, std::nullopt, calc::BusRequest{});
    QCOMPARE(int(d.Broken.size()), broken);
    // Each broken rule first, then a bus the setting does not cover, in the
    // warning colour; the rest plain.
    QStringList warnings;
    for (calc::BrokenRule rule : d.Broken) warnings << Utf8(calc::BrokenRuleText(d, rule, calc::Language::Chinese));
    for (const std::string& line :
         calc::BusFaultLines(d.Request, calc::BusRequest{}, d.Result, calc::Language::Chinese)) {
        warnings << Utf8(line);
    }
    QTextBlock block = dialog->linesView->document()->begin();
    for (int line = 0; line < expected.size(); ++line, block = block.next()) {
        const bool warned = warnings.contains(block.text());
        if (line < broken) QCOMPARE(block.text(), warnings[line]);
        const QColor colour = block.begin().fragment().charFormat().foreground().color();
        QVERIFY2((colour.red() > colour.green() + 80) == warned, qPrintable(block.text()));
    }
    // A screen reader hears the summary, then the same lines in the same order.
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(dialog->linesView);
    QCOMPARE(view->text(QAccessible::Description), dialog->summaryLabel->text() + '\n' + expected.join('\n'));
    QCOMPARE(view->text(QAccessible::Name), QString("解码结果"));
    QCOMPARE(dialog->summaryLabel->text().contains("违反"), broken > 0);
    QVERIFY(ParametersOf(Form()) == parameters);

    // The lines follow the main window's oscillator.
    Form().chipOption->click();
    Form().oscillatorBox->setEditText("8");
    QCOMPARE(ShownLines(*dialog), ExpectedLines(bytes, 8e6));
    QVERIFY(dialog->oscillatorLabel->text().contains("8 MHz"));
}

void RegisterCheckTest::aFieldTakesOneByte_data() {
    QTest::addColumn<QString>("typed");      // keys, into CNF2 after Ctrl+A
    QTest::addColumn<QStringList>("texts");  // CNF1, CNF2, CNF3 afterwards
    QTest::addColumn<int>("focus");          // the field that has the focus then
    QTest::addColumn<int>("byte");           // CNF2 after Enter there; -1: not a byte
    QTest::newRow("two digits move on") << "bc" << QStringList{"03", "bc", "01"} << 2 << 0xBC;
    QTest::newRow("one digit stays") << "7" << QStringList{"03", "7", "01"} << 1 << 7;
    QTest::newRow("prefixed") << "0XfF" << QStringList{"03", "0XfF", "01"} << 2 << 0xFF;
    // Not taken: blanks before a digit, signs, letters beyond F.
    QTest::newRow("blanks around") << " 5 " << QStringList{"03", "5", "01"} << 2 << 5;
    QTest::newRow("sign") << "+5" << QStringList{"03", "5", "01"} << 1 << 5;
    QTest::newRow("not hexadecimal") << "g" << QStringList{"03", "BC", "01"} << 1 << 0xBC;
    // The third digit goes to the next field.
    QTest::newRow("three digits") << "100" << QStringList{"03", "10", "0"} << 2 << 0x10;
    QTest::newRow("prefix alone") << "0x" << QStringList{"03", "0x", "01"} << 1 << -1;
    QTest::newRow("x after a digit") << "3x" << QStringList{"03", "3x", "01"} << 1 << -1;
}

void RegisterCheckTest::aFieldTakesOneByte() {
    QFETCH(QString, typed);
    QFETCH(QStringList, texts);
    QFETCH(int, focus);
    QFETCH(int, byte);
    RegisterCheck* dialog = PasteIntoTable("03 BC 01");
    QVERIFY(dialog != nullptr);
    TypeInto(*dialog, 1, typed);
    QCOMPARE(FieldTexts(*dialog), texts);
    QCOMPARE(QApplication::focusWidget(), dialog->fields[static_cast<std::size_t>(focus)]);
    const auto shown = dialog->Bytes();
    if (shown) QCOMPARE(ShownLines(*dialog), ExpectedLines(*shown, 16e6));
    // Enter in CNF2 reads it: two digits, or still no byte; the dialog stays.
    SystemClick(dialog->fields[1], dialog->fields[1]->rect().center());
    SystemKey(dialog, Qt::Key_Return);
    QVERIFY(dialog->isVisible());
    if (byte < 0) {
        QCOMPARE(dialog->fields[1]->text(), texts[1]);
        QVERIFY(!dialog->Bytes().has_value());
        QVERIFY(ShownLines(*dialog).isEmpty());
        QVERIFY(dialog->summaryLabel->text().startsWith("CNF2"));
    } else {
        QCOMPARE(dialog->fields[1]->text(), QString::asprintf("%02X", byte));
    }
}

void RegisterCheckTest::aWholeTextTypedFillsTheFields_data() {
    QTest::addColumn<QString>("typed");  // keys, into CNF1 after Ctrl+A
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<Registers>("bytes");
    QTest::newRow("blanks") << "03 BC 01" << QStringList{"03", "BC", "01"} << Registers{0x03, 0xBC, 0x01};
    QTest::newRow("as copied") << "0x03, 0xBC, 0x01" << QStringList{"0x03", "0xBC", "0x01"}
                               << Registers{0x03, 0xBC, 0x01};
    QTest::newRow("one word") << "43f006" << QStringList{"43", "f0", "06"} << Registers{0x43, 0xF0, 0x06};
    QTest::newRow("short bytes") << "3 bc 1" << QStringList{"3", "bc", "1"} << Registers{0x03, 0xBC, 0x01};
}

// Typing never splits what is typed so far: each field takes its own digits.
void RegisterCheckTest::aWholeTextTypedFillsTheFields() {
    QFETCH(QString, typed);
    QFETCH(QStringList, texts);
    QFETCH(Registers, bytes);
    RegisterCheck* dialog = PasteIntoTable("11 22 33");
    QVERIFY(dialog != nullptr);
    TypeInto(*dialog, 0, typed);
    QCOMPARE(FieldTexts(*dialog), texts);
    QCOMPARE(QApplication::focusWidget(), dialog->fields[2]);
    QCOMPARE(Hex(*dialog->Bytes()), Hex(bytes));
    QCOMPARE(ShownLines(*dialog), ExpectedLines(bytes, 16e6));
}

// clang-format off
void RegisterCheckTest::registerTextPastedIntoAFieldFillsAll_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<Registers>("bytes");
    QTest::newRow("bytes into CNF1") << 0 << "0x03, 0xBC, 0x01" << Registers{0x03, 0xBC, 0x01};
    QTest::newRow("one word into CNF3") << 2 << "43F006" << Registers{0x43, 0xF0, 0x06};
    QTest::newRow("defines into CNF2") << 1 << "#define X_CNF2 188\n#define X_CNF3 1\n#define X_CNF1 3"
                                       << Registers{0x03, 0xBC, 0x01};
    // Linux's own text: the registers its timing means.
    QTest::newRow("ip link into CNF1") << 0
                                       << "ip link set dev can0 type can tq 500 prop-seg 5 phase-seg1 8 phase-seg2 2 sjw 1"
                                       << Registers{0x03, 0xBC, 0x01};
    QTest::newRow("networkd file into CNF3")
        << 2 << "[Match]\nName=can0\n\n[CAN]\nTimeQuantaNSec=500\nPropagationSegment=6\nPhaseBufferSegment1=7\n"
                "PhaseBufferSegment2=2\nSyncJumpWidth=1\nTripleSampling=no\n"
        << Registers{0x03, 0xB5, 0x01};
}
// clang-format on

// ip -details output on the table: the check opens with the interface's
// registers and says what runs, at the kernel's clock.
void RegisterCheckTest::linuxTextPastedOnTheTableShowsWhatRuns_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<Registers>("bytes");
    QTest::addColumn<QString>("says");
    QTest::newRow("ip -details, 16 MHz")
        << "4: can0: <NOARP,UP,LOWER_UP,ECHO> mtu 16 qdisc pfifo_fast state UP mode DEFAULT group default qlen 10\n"
           "    link/can  promiscuity 0 \n"
           "    can state ERROR-ACTIVE (berr-counter tx 0 rx 0) restart-ms 0 \n"
           "\t bitrate 125000 sample-point 0.875\n"
           "\t tq 500 prop-seg 5 phase-seg1 8 phase-seg2 2 sjw 1 brp 4\n"
           "\t clock 8000000\n"
        << Registers{0x03, 0xBC, 0x01} << "can0 (ip -details link show)";
    QTest::newRow("JSON")
        << "[{\"ifname\":\"can1\",\"linkinfo\":{\"info_kind\":\"can\",\"info_data\":{\"bittiming\":"
           "{\"bitrate\":500000,\"sample_point\":\"0.875\",\"tq\":125,\"prop_seg\":6,\"phase_seg1\":7,"
           "\"phase_seg2\":2,\"sjw\":1,\"brp\":1},\"clock\":8000000}}}]"
        << Registers{0x00, 0xB5, 0x01} << "can1 (ip -details -json link show)";
}

void RegisterCheckTest::linuxTextPastedOnTheTableShowsWhatRuns() {
    QFETCH(QString, pasted);
    QFETCH(Registers, bytes);
    QFETCH(QString, says);
    RegisterCheck* dialog = PasteIntoTable(pasted);
    QVERIFY(dialog != nullptr);
    QCOMPARE(FieldTexts(*dialog), Hex(bytes));
    QCOMPARE(ShownLines(*dialog), ExpectedLines(bytes, 16e6));
    QVERIFY2(dialog->statusLabel->text().startsWith(says), qPrintable(dialog->statusLabel->text()));
    QVERIFY(dialog->statusLabel->heightForWidth(dialog->statusLabel->width()) <= dialog->statusLabel->height());
}

// Linux's text of several interfaces lists them as a header's sets are: the
// first that runs a timing of its own is shown, one the kernel splits itself
// cannot be chosen, and choosing another from the keyboard shows its registers.
void RegisterCheckTest::severalInterfacesAreListedAndChosen() {
    const QString pasted =
        "[{\"ifname\":\"lo\",\"linkinfo\":{\"info_kind\":\"loopback\"}},"
        "{\"ifname\":\"can0\",\"linkinfo\":{\"info_kind\":\"can\",\"info_data\":{\"bittiming\":"
        "{\"bitrate\":250000}}}},"
        "{\"ifname\":\"can1\",\"linkinfo\":{\"info_kind\":\"can\",\"info_data\":{\"bittiming\":"
        "{\"bitrate\":125000,\"sample_point\":\"0.875\",\"tq\":500,\"prop_seg\":5,\"phase_seg1\":8,"
        "\"phase_seg2\":2,\"sjw\":1,\"brp\":4},\"clock\":8000000}}},"
        "{\"ifname\":\"can2\",\"linkinfo\":{\"info_kind\":\"can\",\"info_data\":{\"bittiming\":"
        "{\"bitrate\":500000,\"sample_point\":\"0.875\",\"tq\":125,\"prop_seg\":6,\"phase_seg1\":7,"
        "\"phase_seg2\":2,\"sjw\":1,\"brp\":1},\"clock\":8000000}}}]";
    RegisterCheck* dialog = PasteIntoTable(pasted);
    QVERIFY(dialog != nullptr);
    QVERIFY(dialog->setChooser->isVisible());
    QCOMPARE(dialog->setChooser->count(), 3);
    QVERIFY(dialog->setChooser->itemText(0).startsWith("can0"));
    QVERIFY(dialog->setChooser->itemText(2).startsWith("can2"));
    QCOMPARE(dialog->setChooser->currentIndex(), 1);
    QCOMPARE(FieldTexts(*dialog), Hex(Registers{0x03, 0xBC, 0x01}));
    QVERIFY2(dialog->statusLabel->text().startsWith("can1"), qPrintable(dialog->statusLabel->text()));
    dialog->setChooser->setFocus(Qt::TabFocusReason);
    SystemKey(dialog, Qt::Key_Down);
    QCOMPARE(dialog->setChooser->currentIndex(), 2);
    QCOMPARE(FieldTexts(*dialog), Hex(Registers{0x00, 0xB5, 0x01}));
    QCOMPARE(ShownLines(*dialog), ExpectedLines(Registers{0x00, 0xB5, 0x01}, 16e6));
    QVERIFY2(dialog->statusLabel->text().startsWith("can2"), qPrintable(dialog->statusLabel->text()));
    // The interface the kernel splits itself is passed over.
    SystemKey(dialog, Qt::Key_Home);
    QCOMPARE(dialog->setChooser->currentIndex(), 1);
    // Bytes typed afterwards are the check's own: the list goes.
    SystemClick(dialog->fields[0], dialog->fields[0]->rect().center());
    SystemKey(dialog, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dialog->fields[0], "07");
    QVERIFY(!dialog->setChooser->isVisible());
}

void RegisterCheckTest::registerTextPastedIntoAFieldFillsAll() {
    QFETCH(int, field);
    QFETCH(QString, pasted);
    QFETCH(Registers, bytes);
    RegisterCheck* dialog = PasteIntoTable("11 22 33");
    QVERIFY(dialog != nullptr);
    QLineEdit* edit = dialog->fields[static_cast<std::size_t>(field)];
    SystemClick(edit, edit->rect().center());
    SystemKey(dialog, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(pasted);
    SystemKey(dialog, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(FieldTexts(*dialog), Hex(bytes));
    QCOMPARE(ShownLines(*dialog), ExpectedLines(bytes, 16e6));
    // Part of a text pasted is one field's input: a wrong byte, all else kept.
    SystemClick(edit, edit->rect().center());
    SystemKey(dialog, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText("03 BC");
    SystemKey(dialog, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), QString("03 BC"));
    QVERIFY(ShownLines(*dialog).isEmpty());
    QCOMPARE(edit->palette().color(QPalette::Text).red() > 150, true);
}

// A digit typed at the end of a field that holds its byte goes to the next.
void RegisterCheckTest::aFullFieldPassesDigitsOn() {
    RegisterCheck* dialog = PasteIntoTable("11 22 33");
    QVERIFY(dialog != nullptr);
    SystemClick(dialog->fields[0], dialog->fields[0]->rect().center());
    SystemKey(dialog, Qt::Key_End);
    TypeText(dialog, "bc01");
    QCOMPARE(FieldTexts(*dialog), (QStringList{"11", "bc", "01"}));
    QCOMPARE(QApplication::focusWidget(), dialog->fields[2]);
    // The last field keeps what it is given: a third digit is no byte.
    TypeText(dialog, "7");
    QCOMPARE(dialog->fields[2]->text(), QString("017"));
    QVERIFY(!dialog->Bytes().has_value());
    // Backspace empties a field, then goes back to the end of the one before.
    for (int i = 0; i < 4; ++i) SystemKey(dialog, Qt::Key_Backspace);
    QCOMPARE(QApplication::focusWidget(), dialog->fields[1]);
    SystemKey(dialog, Qt::Key_Backspace);
    QCOMPARE(FieldTexts(*dialog), (QStringList{"11", "b", ""}));
}

// A whole text in one field, left by a paste that was edited afterwards,
// is split on Enter.
void RegisterCheckTest::enterSplitsAWholeText() {
    RegisterCheck* dialog = PasteIntoTable("11 22 33");
    QVERIFY(dialog != nullptr);
    QLineEdit* edit = dialog->fields[1];
    SystemClick(edit, edit->rect().center());
    SystemKey(dialog, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText("0x03, 0xBC,");
    SystemKey(dialog, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), QString("0x03, 0xBC,"));
    SystemKey(dialog, Qt::Key_End);
    TypeText(dialog, "0x01");
    QCOMPARE(FieldTexts(*dialog), (QStringList{"11", "0x03, 0xBC,0x01", "33"}));
    SystemKey(dialog, Qt::Key_Enter);
    QVERIFY(dialog->isVisible());
    QCOMPARE(FieldTexts(*dialog), (QStringList{"03", "BC", "01"}));
    QCOMPARE(ShownLines(*dialog), ExpectedLines({0x03, 0xBC, 0x01}, 16e6));
}

// The summary judges the bus as the table does: bytes that break no rule
// but whose propagation segment is too short for the bus say so, as do the
// lines, whose warnings are calc's.
void RegisterCheckTest::summaryCountsTheBus() {
    Form().busLengthBox->setEditText("20");
    t_->SetParameters("1000", "1");
    Calculate();
    // A row that covers a bus of 0 m, but not of 20 m.
    int row = 1;
    while (row < Grid().Rows() &&
           (Grid().Model()->FitsBus(row) ||
            !calc::DescribeBus(*Grid().Model()->Request(), {}, *Grid().Model()->Setting(row)).CoversBus)) {
        ++row;
    }
    QVERIFY(row < Grid().Rows());
    const calc::TimingResult& setting = *Grid().Model()->Setting(row);
    Form().OpenRegisterCheck(Registers{setting.Cnf1, setting.Cnf2, setting.Cnf3});
    RegisterCheck* dialog = Dialog(Form());
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    const calc::DecodedSetting d = *dialog->Decoded();
    QVERIFY(d.Broken.empty());
    QVERIFY(!d.Bus.CoversBus);
    QVERIFY2(!dialog->summaryLabel->text().contains("所有规则"), qPrintable(dialog->summaryLabel->text()));
    QVERIFY(dialog->summaryLabel->text().contains("总线"));
    QVERIFY(dialog->summaryLabel->palette().color(QPalette::WindowText).red() > 150);
    const QTextBlock first = dialog->linesView->document()->begin();
    const calc::BusRequest bus = *calc::MakeBusRequest("20", "150", "");
    QCOMPARE(first.text(), Utf8(calc::BusFaultLines(d.Request, bus, d.Result, calc::Language::Chinese)[0]));
    QCOMPARE(int(calc::DecodedWarningCount(d)), 1);
    QVERIFY(first.begin().fragment().charFormat().foreground().color().red() > 150);
    QVERIFY(first.next().begin().fragment().charFormat().foreground().color().red() < 150);
    // A bus it covers: every rule obeyed.
    Form().busLengthBox->setEditText("0");
    QVERIFY(dialog->summaryLabel->text().contains("所有规则"));
    QCOMPARE(dialog->summaryLabel->palette().color(QPalette::WindowText), QPalette().color(QPalette::WindowText));
}

// The dialog is never larger than the main window, whatever it shows,
// stays on the screen, and leaves room for one more row of controls and a
// strip of 80 pixels.
void RegisterCheckTest::fitsBesideTheWindow() {
    Calculate();
    // A row the table can scroll clear of a dialog over it.
    Grid().SetTopRow(20);
    RegisterCheck* dialog = PasteIntoTable("FF 7F C0", 25);
    QVERIFY(dialog != nullptr);
    // The row it was opened from is in sight, beside or below it (the table
    // here has room below a dialog over its top).
    const auto rowOnScreen = [&](int row) {
        const QRect cell = Grid().visualRect(Grid().model()->index(row - 1, 1));
        return QRect(Grid().viewport()->mapToGlobal(cell.topLeft()), cell.size());
    };
    QVERIFY(Grid().viewport()->rect().contains(Grid().viewport()->mapFromGlobal(rowOnScreen(25).center())));
    QVERIFY2(!dialog->frameGeometry().intersects(rowOnScreen(25)), qPrintable(QString("dialog %1,%2 %3x%4")
                                                                                  .arg(dialog->frameGeometry().x())
                                                                                  .arg(dialog->frameGeometry().y())
                                                                                  .arg(dialog->width())
                                                                                  .arg(dialog->height())));
    SystemClick(dialog->showButton, dialog->showButton->rect().center());
    // And so is the row Show in table selects.
    QCOMPARE(int(Grid().SelectedRows().size()), 1);
    const int shown = Grid().SelectedRows()[0];
    // (The first rows cannot scroll below a dialog over the table's top.)
    QVERIFY2(shown <= 12 || !dialog->frameGeometry().intersects(rowOnScreen(shown)),
             qPrintable(QString::number(shown)));
    QVERIFY(!dialog->statusLabel->text().isEmpty());
    QVERIFY(dialog->width() <= Form().width() && dialog->height() <= Form().height());
    const QRect screen = Form().screen()->availableGeometry();
    // Wholly on the screen where it is the smaller, else from its top left.
    const QRect frame = dialog->frameGeometry();
    if (frame.width() <= screen.width() && frame.height() <= screen.height()) {
        QVERIFY(screen.contains(frame));
    } else {
        QCOMPARE(frame.topLeft(), screen.topLeft());
    }
    // The status line has its place, and its text fits it.
    QVERIFY2(dialog->statusLabel->heightForWidth(dialog->statusLabel->width()) <= dialog->statusLabel->height(),
             qPrintable(QString("%1 > %2")
                            .arg(dialog->statusLabel->heightForWidth(dialog->statusLabel->width()))
                            .arg(dialog->statusLabel->height())));
    const int buttonsAt = dialog->showButton->y();
    TypeInto(*dialog, 0, "03");
    QVERIFY(dialog->statusLabel->text().isEmpty());
    QCOMPARE(dialog->showButton->y(), buttonsAt);
    // More rows take their height from the lines alone.
    const QSize size = dialog->size();
    auto* chooser = new QComboBox(dialog);
    auto* strip = new QWidget(dialog);
    strip->setFixedHeight(80);
    dialog->rows->insertWidget(1, chooser);
    dialog->rows->insertWidget(5, strip);
    dialog->rows->activate();
    QCOMPARE(dialog->size(), size);
    QVERIFY(dialog->rows->minimumSize().height() <= size.height());
    QVERIFY(dialog->linesView->height() >= dialog->linesView->minimumHeight());
}

void RegisterCheckTest::unusableOscillatorSaysSo_data() {
    QTest::addColumn<QString>("oscillator");
    QTest::addColumn<QString>("why");
    const QString why =
        Utf8(std::string(calc::RequestErrorMessage(calc::RequestError::OscillatorOutOfRange, calc::Language::Chinese)));
    QTest::newRow("zero") << "0" << why;
    QTest::newRow("unreadable") << "abc" << why;
    QTest::newRow("negative") << "-8" << why;
}

void RegisterCheckTest::unusableOscillatorSaysSo() {
    QFETCH(QString, oscillator);
    QFETCH(QString, why);
    t_->SetParameters("125", "1", false, oscillator);
    RegisterCheck* dialog = PasteIntoTable("03 BC 01");
    QVERIFY(dialog != nullptr);
    QVERIFY(!dialog->OscillatorHz().has_value());
    QVERIFY(ShownLines(*dialog).isEmpty());
    QVERIFY2(dialog->oscillatorLabel->text().contains(why), qPrintable(dialog->oscillatorLabel->text()));
    QVERIFY(dialog->oscillatorLabel->text().contains("“" + oscillator + "”"));
    QVERIFY(!dialog->showButton->isEnabled());
    // A usable oscillator decodes at once.
    Form().oscillatorBox->setEditText("20");
    QCOMPARE(ShownLines(*dialog), ExpectedLines({0x03, 0xBC, 0x01}, 20e6));
    QVERIFY(dialog->showButton->isEnabled());
}

void RegisterCheckTest::keysTabEnterEscape() {
    RegisterCheck* dialog = PasteIntoTable("03 BC 01");
    QVERIFY(dialog != nullptr);
    // Tab visits the fields, the lines, the buttons, and comes round.
    QWidget* const order[] = {dialog->fields[1],  dialog->fields[2],   dialog->linesView,
                              dialog->showButton, dialog->closeButton, dialog->fields[0]};
    for (QWidget* next : order) {
        SystemKey(dialog, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    SystemKey(dialog, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), dialog->closeButton);

    // The lines are read-only but selectable by keys.
    dialog->linesView->setFocus(Qt::TabFocusReason);
    const QString lines = dialog->linesView->toPlainText();
    SystemKey(dialog, Qt::Key_A, Qt::ControlModifier);
    SystemKey(dialog, Qt::Key_X);
    QCOMPARE(dialog->linesView->toPlainText(), lines);
    QCOMPARE(dialog->linesView->textCursor().selectedText().size(), lines.size());

    // Enter in a field tidies its byte and closes nothing.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        TypeInto(*dialog, 2, "0x2");
        SystemKey(dialog, key);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->fields[2]->text(), QString("02"));
    }
    TypeInto(*dialog, 0, "0x");
    SystemKey(dialog, Qt::Key_Return);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->fields[0]->text(), QString("0x"));

    // Escape closes it, and the main window is active again; the fields
    // keep their text for the next time.
    const Parameters parameters = ParametersOf(Form());
    SystemKey(dialog, Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(&Form()));
    QVERIFY(ParametersOf(Form()) == parameters);
    Form().OpenRegisterCheck();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QCOMPARE(FieldTexts(*dialog), (QStringList{"0x", "BC", "02"}));
    // The close button, pressed with Space and with Enter.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        dialog->closeButton->setFocus(Qt::TabFocusReason);
        SystemKey(dialog, key);
        QVERIFY(!dialog->isVisible());
        Form().OpenRegisterCheck();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
    }
}

// clang-format off
void RegisterCheckTest::showInTableSelectsTheRow_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("oscillator");  // "" for the module
    QTest::addColumn<bool>("tolerance");
    QTest::addColumn<QString>("rate");  // what the rate box then reads
    QTest::addColumn<QString>("sjw");
    QTest::addColumn<bool>("threeSamples");
    QTest::addColumn<bool>("ticked");      // the tolerance afterwards
    QTest::addColumn<bool>("accessible");  // pressed through the accessibility action
    QTest::addColumn<QString>("said");     // in the status, besides the row
    QTest::newRow("125 kbps") << "03 BC 01" << "" << false << "125" << "1" << false << false << false
                              << "125 Kbps";
    // Brp 8, 8 TQ: near the end of a 44-row table, scrolled into view.
    QTest::newRow("last rows, accessible") << "07 90 02" << "" << false << "125" << "1" << false << false
                                           << true << "SJW 1";
    QTest::newRow("SJW 2, three samples, 8 MHz") << "43 F0 06" << "8" << false << "62.5" << "2" << true
                                                 << false << false << "采样 3 次";
    // BTLMODE 0: the row with the same segments, whose bytes say BTLMODE 1
    // and PS2 8 TQ in CNF3. 16 MHz / (22 x 8) = 90.909... kbps is typed as
    // the table shows it, within the tolerance already ticked.
    QTest::newRow("BTLMODE 0, tolerance kept") << "03 3C 05" << "" << true << "90.91" << "1" << false
                                               << true << true << "03 BC 07 (输入的是 03 3C 05)";
    QTest::newRow("BTLMODE 0, tolerance ticked") << "03 3C 05" << "" << false << "90.91" << "1" << false
                                                 << true << false << "故勾选了 -1%~1%";
    // Brp 31, 8 TQ: 32.258064516... kbps.
    QTest::newRow("rate not typeable") << "1E 90 02" << "" << false << "32.26" << "1" << false << true
                                       << false << "实际波特率为 32.258065 Kbps";
    // SJW 4 > PS1 is no search rule: its row is listed.
    QTest::newRow("SJW above PS1") << "C3 87 05" << "20" << false << "156.25" << "4" << false << false
                                   << false << "SJW 4";
    // A table of 7 rows, too short to scroll: the first and the last row.
    QTest::newRow("short table, first row") << "00 90 02" << "" << false << "1000" << "1" << false << false
                                            << false << "1000 Kbps";
    QTest::newRow("short table, last row") << "00 83 01" << "" << false << "1000" << "1" << false << false
                                           << false << "1000 Kbps";
}
// clang-format on

void RegisterCheckTest::showInTableSelectsTheRow() {
    QFETCH(QString, clipboard);
    QFETCH(QString, oscillator);
    QFETCH(bool, tolerance);
    QFETCH(QString, rate);
    QFETCH(QString, sjw);
    QFETCH(bool, threeSamples);
    QFETCH(bool, ticked);
    QFETCH(bool, accessible);
    QFETCH(QString, said);
    t_->SetParameters("500", "3", tolerance, oscillator);
    Calculate();
    RegisterCheck* dialog = PasteIntoTable(clipboard);
    QVERIFY(dialog != nullptr);
    const calc::DecodedSetting d = *dialog->Decoded();
    if (accessible) {
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(dialog->showButton);
        QVERIFY(button && button->actionInterface());
        QCOMPARE(button->text(QAccessible::Name), QString("在表中显示"));
        QVERIFY(!button->text(QAccessible::Description).isEmpty());
        // The press is animated: the click comes a moment later.
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(!dialog->statusLabel->text().isEmpty());
    } else {
        SystemClick(dialog->showButton, dialog->showButton->rect().center());
    }

    // The boxes: the rate as the table shows it, ticked when it needs the tolerance.
    QCOMPARE(Form().rateBox->currentText(), rate);
    QCOMPARE(Form().sjwBox->currentText(), sjw);
    QCOMPARE(Form().threeSamplesOption->isChecked(), threeSamples);
    QCOMPARE(Form().toleranceBox->isChecked(), ticked);
    QCOMPARE(Form().moduleOption->isChecked(), oscillator.isEmpty());
    QCOMPARE(Form().oscillatorBox->currentText(), oscillator.isEmpty() ? QString("16") : oscillator);
    const auto request = calc::MakeTimingRequest(rate.toStdString(), Form().oscillatorBox->currentText().toStdString(),
                                                 sjw.toStdString(), threeSamples, ticked);
    // Calculated: the table is calc's for those boxes.
    const std::vector<calc::TimingResult> results = calc::FindTimings(*request);
    QCOMPARE(Grid().Rows(), int(results.size()) + 1);
    for (std::size_t i = 0; i < results.size(); ++i) {
        const auto texts = calc::FormatResultRow(int(i) + 1, results[i]);
        QCOMPARE(RowTexts(Grid(), int(i) + 1), std::vector<std::string>(texts.begin(), texts.end()));
    }
    QVERIFY(!Grid().Model()->Stale());
    // The matching row is selected, current and in view.
    QCOMPARE(int(Grid().SelectedRows().size()), 1);
    const int row = Grid().SelectedRows()[0];
    const calc::TimingResult& shown = *Grid().Model()->Setting(row);
    QCOMPARE(std::tie(shown.Brp, shown.PropSeg, shown.PhaseSeg1, shown.PhaseSeg2),
             std::tie(d.Result.Brp, d.Result.PropSeg, d.Result.PhaseSeg1, d.Result.PhaseSeg2));
    QCOMPARE(Grid().currentIndex().row(), row - 1);
    const QRect cell = Grid().visualRect(Grid().model()->index(row - 1, 1));
    QVERIFY(Grid().viewport()->rect().contains(cell));
    // Not under the dialog: at least its number and CNF1 show, at any scale
    // (on a screen as small as 800x600 too).
    const QRect start = Grid()
                            .visualRect(Grid().model()->index(row - 1, 0))
                            .united(Grid().visualRect(Grid().model()->index(row - 1, 1)));
    const QRect onScreen(Grid().viewport()->mapToGlobal(start.topLeft()), start.size());
    QVERIFY2(!dialog->frameGeometry().intersects(onScreen), qPrintable(QString("row %1 at %2,%3, dialog %4,%5 %6x%7")
                                                                           .arg(row)
                                                                           .arg(onScreen.x())
                                                                           .arg(onScreen.y())
                                                                           .arg(dialog->frameGeometry().x())
                                                                           .arg(dialog->frameGeometry().y())
                                                                           .arg(dialog->frameGeometry().width())
                                                                           .arg(dialog->frameGeometry().height())));
    QVERIFY(dialog->screen()->availableGeometry().contains(dialog->frameGeometry()));
    QVERIFY(t_->warnings.empty());
    QVERIFY(dialog->statusLabel->text().contains(QString("第 %1 行").arg(row)));
    QVERIFY2(dialog->statusLabel->text().contains(said), qPrintable(dialog->statusLabel->text()));
    // Bytes that are the row's own are not called other bytes.
    const bool same = shown.Cnf1 == d.Bytes.cnf1 && shown.Cnf2 == d.Bytes.cnf2 && shown.Cnf3 == d.Bytes.cnf3;
    QCOMPARE(dialog->statusLabel->text().contains("时序相同"), !same);
    // The dialog stays, with the same lines.
    QVERIFY(dialog->isVisible());
    QCOMPARE(ShownLines(*dialog), ExpectedLines(*dialog->Bytes(), request->OscillatorHz));
}

// clang-format off
void RegisterCheckTest::showInTableRefusesWhatNoRowShows_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("busLength");  // typed after the calculation
    QTest::addColumn<QString>("why");
    QTest::newRow("bit time below 8 TQ") << "00 88 01" << "" << "违反";
    QTest::newRow("PHSEG2 of 1 TQ") << "03 BC 00" << "" << "违反";
    QTest::newRow("PS2 not longer than SJW") << "83 BC 02" << "" << "违反";
    // A bus 计算 would refuse: named, and nothing calculated.
    QTest::newRow("bus refused") << "03 BC 01" << "-1" << "总线长度“-1”无法使用";
}
// clang-format on

void RegisterCheckTest::showInTableRefusesWhatNoRowShows() {
    QFETCH(QString, clipboard);
    QFETCH(QString, busLength);
    QFETCH(QString, why);
    Calculate();
    RegisterCheck* dialog = PasteIntoTable(clipboard, 5);
    QVERIFY(dialog != nullptr);
    if (!busLength.isEmpty()) {
        Form().busLengthBox->setEditText(busLength);
        Grid().Model()->SetStale(false);
    }
    const Table before = AllRows(Grid());
    const Parameters parameters = ParametersOf(Form());
    QVERIFY(dialog->showButton->isEnabled());
    SystemClick(dialog->showButton, dialog->showButton->rect().center());
    QVERIFY2(dialog->statusLabel->text().contains(why), qPrintable(dialog->statusLabel->text()));
    QVERIFY(AllRows(Grid()) == before);
    QVERIFY(ParametersOf(Form()) == parameters);
    QCOMPARE(Grid().SelectedRows(), std::vector<int>{5});
    QVERIFY(!Grid().Model()->Stale());
    QVERIFY(t_->warnings.empty());
    // Typing again clears the message.
    TypeInto(*dialog, 0, "03");
    QVERIFY(dialog->statusLabel->text().isEmpty());
}

// The strip draws the bytes as they are typed, on the window's bus, and says
// what it draws to a screen reader; bytes that do not read draw nothing.
void RegisterCheckTest::drawingFollowsTheBytes() {
    Form().busLengthBox->setEditText("30");
    RegisterCheck* dialog = PasteIntoTable("C3 80 07");
    QVERIFY(dialog != nullptr);
    const calc::BusRequest bus = Form().CurrentBus();
    const auto expected = [&](const Registers& bytes) {
        return calc::DescribeBitDrawing(calc::Decode(bytes, 16e6, std::nullopt, bus), bus, calc::Language::Chinese);
    };
    const auto said = [&] {
        return QAccessible::queryAccessibleInterface(dialog->drawingView)->text(QAccessible::Description);
    };
    const auto lines = [](const calc::BitDrawing& d) {
        QStringList out;
        for (const std::string& line : d.Lines()) out << Utf8(line);
        return out.join('\n');
    };
    QVERIFY(dialog->drawingView->Drawing().has_value());
    QCOMPARE(lines(*dialog->drawingView->Drawing()), lines(expected({0xC3, 0x80, 0x07})));
    QCOMPARE(said(), lines(expected({0xC3, 0x80, 0x07})));
    QAccessibleInterface* graphic = QAccessible::queryAccessibleInterface(dialog->drawingView);
    QCOMPARE(graphic->role(), QAccessible::Graphic);
    QCOMPARE(graphic->text(QAccessible::Name), Utf8(expected({0xC3, 0x80, 0x07}).Title));
    // PS1 breaks SJW <= PS1, PS2 PropSeg + PS1 >= PS2: both hatched in the strip.
    const calc::BitPicture picture = dialog->drawingView->Picture();
    int hatched = 0;
    for (const calc::DrawRect& r : picture.Rects) hatched += r.Role.starts_with("band") && r.Hatched;
    QCOMPARE(hatched, 2);
    QVERIFY(dialog->drawingView->height() >= std::ceil(picture.Height));
    QVERIFY(dialog->drawingView->height() <= 90);

    TypeInto(*dialog, 2, "01");
    QCOMPARE(lines(*dialog->drawingView->Drawing()), lines(expected({0xC3, 0x80, 0x01})));
    QCOMPARE(said(), lines(expected({0xC3, 0x80, 0x01})));
    TypeInto(*dialog, 0, "");
    QVERIFY(!dialog->drawingView->Drawing().has_value());
    QVERIFY(said().isEmpty());
}

// A driver header: the addresses beside two sets of values, one of which
// misses the rate its name claims.
const QString kHeader = QStringLiteral(
    "#define MCP_CNF3 0x28\n#define MCP_CNF2 0x29\n#define MCP_CNF1 0x2A\n"
    "#define MCP_16MHz_500kBPS_CFG1 (0x00)\n#define MCP_16MHz_500kBPS_CFG2 (0xF0)\n"
    "#define MCP_16MHz_500kBPS_CFG3 (0x86)\n"
    "typedef enum { MCP_8MHZ, MCP_16MHZ } mcp_clock_t;\n"
    "#define MCP_20MHz_50kBPS_CFG1 (0x18)\n#define MCP_20MHz_50kBPS_CFG2 (0xB6)\n"
    "#define MCP_20MHz_50kBPS_CFG3 (0x04)\n");

void RegisterCheckTest::aHeaderListsItsSets_data() {
    QTest::addColumn<bool>("intoField");
    QTest::newRow("Ctrl+V on the table") << false;
    QTest::newRow("pasted into a field") << true;
}

// The chooser lists every set with calc's verdict; the first set of values
// fills the fields; choosing another with the keyboard shows its lines at the
// oscillator and against the rate its name claims; typing puts it away.
void RegisterCheckTest::aHeaderListsItsSets() {
    QFETCH(bool, intoField);
    RegisterCheck* dialog = PasteIntoTable(intoField ? "11 22 33" : kHeader);
    QVERIFY(dialog != nullptr);
    const QSize size = dialog->size();
    if (intoField) {
        QLineEdit* edit = dialog->fields[1];
        SystemClick(edit, edit->rect().center());
        SystemKey(dialog, Qt::Key_A, Qt::ControlModifier);
        QGuiApplication::clipboard()->setText(kHeader);
        SystemKey(dialog, Qt::Key_V, Qt::ControlModifier);
    }
    const auto sets = calc::ReadRegisterSets(kHeader.toStdString());
    QVERIFY(sets.has_value());
    const auto checked = calc::CheckRegisterSets(
        *sets, {.OscillatorHz = 16e6, .OscillatorGiven = true, .TargetRate = std::nullopt, .Tolerance = false},
        calc::BusRequest{}, calc::Language::Chinese);
    QVERIFY(dialog->setChooser->isVisible());
    QCOMPARE(dialog->setChooser->count(), 3);
    for (int i = 0; i < 3; ++i) {
        const auto& set = checked[static_cast<std::size_t>(i)];
        QCOMPARE(dialog->setChooser->itemText(i),
                 Utf8(set.Name) + " — " + Utf8(calc::VerdictText(set, calc::Language::Chinese)));
    }
    QCOMPARE(dialog->setChooser->currentIndex(), 1);
    QCOMPARE(FieldTexts(*dialog), Hex({0x00, 0xF0, 0x86}));
    const auto linesOf = [](const calc::DecodedSetting& d) {
        QStringList lines;
        for (const std::string& line : calc::DecodedLines(d, calc::BusRequest{}, calc::Language::Chinese)) {
            lines << Utf8(line);
        }
        return lines;
    };
    // Decoded against the rate its name claims.
    QCOMPARE(ShownLines(*dialog), linesOf(calc::Decode({0x00, 0xF0, 0x86}, 16e6, 500e3, calc::BusRequest{})));

    // The next set, by keyboard on the chooser.
    dialog->setChooser->setFocus(Qt::TabFocusReason);
    SystemKey(dialog, Qt::Key_Down);
    QCOMPARE(dialog->setChooser->currentIndex(), 2);
    QCOMPARE(FieldTexts(*dialog), Hex({0x18, 0xB6, 0x04}));
    QCOMPARE(ShownLines(*dialog), linesOf(calc::Decode({0x18, 0xB6, 0x04}, 20e6, 50e3, calc::BusRequest{})));
    QVERIFY2(dialog->oscillatorLabel->text().contains("20 MHz"), qPrintable(dialog->oscillatorLabel->text()));
    QVERIFY(dialog->summaryLabel->text().startsWith(Utf8(calc::RateMissedText(checked[2], calc::Language::Chinese))));
    // Not listed at the main window's 16 MHz: Show in table says so and changes nothing.
    const Parameters before = ParametersOf(Form());
    QVERIFY(!dialog->ShowInTable());
    QVERIFY(dialog->statusLabel->text().contains("20 MHz"));
    QCOMPARE(ParametersOf(Form()), before);
    // The addresses cannot be chosen.
    SystemKey(dialog, Qt::Key_Up);
    SystemKey(dialog, Qt::Key_Up);
    QCOMPARE(dialog->setChooser->currentIndex(), 1);
    QCOMPARE(dialog->size(), size);

    TypeInto(*dialog, 0, "03");
    QVERIFY(!dialog->setChooser->isVisible());
    QCOMPARE(FieldTexts(*dialog)[0], QString("03"));
}

void RegisterCheckTest::nothingOverlaps_data() {
    QTest::addColumn<calc::Language>("language");
    QTest::addColumn<int>("set");
    QTest::addColumn<bool>("status");  // after Show in table
    for (const auto& [language, name] :
         {std::pair{calc::Language::Chinese, "Chinese"}, std::pair{calc::Language::English, "English"}}) {
        for (int set = 0; set < 3; ++set) {
            for (bool status : {false, true}) {
                QTest::addRow("%s, set %d%s", name, set, status ? ", status" : "") << language << set << status;
            }
        }
    }
}

// A header's sets on a 40 m bus, whose heading wraps to two lines: the
// drawing keeps its whole height, and every row of the dialog stands below
// the one before it, within the dialog, with or without a status.
void RegisterCheckTest::nothingOverlaps() {
    QFETCH(calc::Language, language);
    QFETCH(int, set);
    QFETCH(bool, status);
    t_.reset();
    QVERIFY(translations::Install(language));
    t_ = std::make_unique<FormUnderTest>();
    QVERIFY(t_->ShowActive());
    Form().busLengthBox->setEditText("40");
    QFile header(QStringLiteral(QUILLON_TEST_HEADERS) + "/mcp_cfg_names.h");
    QVERIFY(header.open(QIODevice::ReadOnly));
    RegisterCheck* dialog = PasteIntoTable(QString::fromUtf8(header.readAll()));
    translations::Install(calc::Language::Chinese);
    QVERIFY(dialog != nullptr);
    QVERIFY(dialog->setChooser->count() > set + 1);
    // Chosen from the keyboard.
    dialog->setChooser->setFocus(Qt::TabFocusReason);
    SystemKey(dialog, Qt::Key_Home);
    const int first = dialog->setChooser->currentIndex();  // the first set of values
    for (int i = 0; i < set; ++i) SystemKey(dialog, Qt::Key_Down);
    QCOMPARE(dialog->setChooser->currentIndex(), first + set);
    if (status) {
        SystemClick(dialog->showButton, dialog->showButton->rect().center());
        QVERIFY(!dialog->statusLabel->text().isEmpty());
    }
    QTest::qWait(20);
    BitDrawingView* drawing = dialog->drawingView;
    QVERIFY2(drawing->height() >= drawing->heightForWidth(drawing->width()),
             qPrintable(QString("%1 < %2").arg(drawing->height()).arg(drawing->heightForWidth(drawing->width()))));
    QVERIFY(dialog->summaryLabel->height() >= dialog->summaryLabel->heightForWidth(dialog->summaryLabel->width()));
    if (status) {
        QVERIFY(dialog->statusLabel->height() >= dialog->statusLabel->heightForWidth(dialog->statusLabel->width()));
    }
    QList<QWidget*> order{dialog->summaryLabel, drawing, dialog->linesView};
    if (status) order << dialog->statusLabel;
    order << dialog->showButton;
    for (int i = 1; i < order.size(); ++i) {
        QVERIFY2(order[i - 1]->geometry().bottom() < order[i]->geometry().top(),
                 qPrintable(QString("%1 ends at %2, %3 starts at %4")
                                .arg(order[i - 1]->objectName())
                                .arg(order[i - 1]->geometry().bottom())
                                .arg(order[i]->objectName())
                                .arg(order[i]->geometry().top())));
    }
    QVERIFY(dialog->rect().contains(dialog->showButton->geometry()));
}

// clang-format off
void RegisterCheckTest::driverCodeListsItsSetsAsQuillonCalc_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("bus");
    QTest::newRow("write calls") << "write_calls.c" << "0";
    QTest::newRow("bursts") << "burst.c" << "0";
    QTest::newRow("a switch under #if, on a 40 m bus") << "switch_case.c" << "40";
    QTest::newRow("Python dicts") << "python_dict.py" << "0";
    QTest::newRow("Python dicts on a 40 m bus") << "python_dict.py" << "40";
    QTest::newRow("Go constants") << "go_consts.go" << "0";
    QTest::newRow("C# cases") << "csharp_switch.cs" << "0";
    QTest::newRow("value lists") << "value_lists.h" << "0";
    QTest::newRow("a set beside an unread one") << "unread.h" << "0";
}
// clang-format on

// Driver code pasted on the table: the chooser lists the sets quillon-calc
// --decode-file finds in the same file, with its verdicts at the same bus;
// sets that hold no setting are listed but cannot be chosen.
void RegisterCheckTest::driverCodeListsItsSetsAsQuillonCalc() {
    QFETCH(QString, file);
    QFETCH(QString, bus);
    const QString path = QString(QUILLON_TEST_CODE) + "/" + file;
    QFile source(path);
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(source.readAll());

    // The bus length as a user types it into its box.
    QLineEdit* length = Form().busLengthBox->lineEdit();
    SystemClick(length, length->rect().center());
    SystemKey(&Form(), Qt::Key_A, Qt::ControlModifier);
    TypeText(&Form(), bus);
    RegisterCheck* dialog = PasteIntoTable(text);
    QVERIFY(dialog != nullptr);

    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) environment.remove(name);
    environment.insert("LANG", "zh_CN.UTF-8");  // Chinese, as the window here
    cli.setProcessEnvironment(environment);
    cli.start(QUILLON_CALC_PATH, {"--decode-file", path, "--format", "json", "--osc", "16", "--bus-length", bus});
    QVERIFY(cli.waitForFinished(30000));
    const QJsonArray sets = QJsonDocument::fromJson(cli.readAllStandardOutput()).array();
    QVERIFY(!sets.isEmpty());

    QVERIFY(dialog->setChooser->isVisible());
    QCOMPARE(dialog->setChooser->count(), static_cast<int>(sets.size()));
    for (int i = 0; i < dialog->setChooser->count(); ++i) {
        const QJsonObject set = sets[i].toObject();
        QCOMPARE(dialog->setChooser->itemText(i), set["set"].toString() + " — " + set["verdict_text"].toString());
        const bool setting = set["verdict"] != "register_addresses" && set["verdict"] != "unread";
        QCOMPARE(dialog->setChooser->itemData(i, Qt::UserRole - 1).isValid(), !setting);
    }
}

// No set of values to show: refused as quillon-calc and the page refuse it,
// never opened with the unread set's zeros.
void RegisterCheckTest::addressesBesideAnUnreadSetAreRefused() {
    const QString text =
        "#define CNF1 0x2A\n#define CNF2 0x29\n#define CNF3 0x28\n"
        "#define X_CNF1 (1+)\n#define X_CNF2 0x90\n#define X_CNF3 0x02\n";
    Calculate();
    const Table before = AllRows(Grid());
    QGuiApplication::clipboard()->setText(text);
    SystemClick(Grid().viewport(), CellPoint(Grid(), 1, 1));
    SystemKey(&Form(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(int(t_->warnings.size()), 1);
    QCOMPARE(t_->warnings[0].text,
             Utf8(calc::RegisterTextErrorMessage({.Problem = calc::RegisterTextProblem::OnlyAddresses},
                                                 text.toStdString(), calc::Language::Chinese)));
    QVERIFY(Dialog(Form()) == nullptr || !Dialog(Form())->isVisible());
    QVERIFY(AllRows(Grid()) == before);
}

// The interfaces of a Linux text pasted before are forgotten: the chooser
// and the fields are the header's.
void RegisterCheckTest::aHeaderAfterLinuxInterfacesListsItsOwnSets() {
    const QString linux =
        "[{\"ifname\":\"can0\",\"linkinfo\":{\"info_kind\":\"can\",\"info_data\":{\"bittiming\":"
        "{\"bitrate\":125000,\"sample_point\":\"0.875\",\"tq\":500,\"prop_seg\":5,\"phase_seg1\":8,"
        "\"phase_seg2\":2,\"sjw\":1,\"brp\":4},\"clock\":8000000}}},"
        "{\"ifname\":\"can1\",\"linkinfo\":{\"info_kind\":\"can\",\"info_data\":{\"bittiming\":"
        "{\"bitrate\":500000,\"sample_point\":\"0.875\",\"tq\":125,\"prop_seg\":6,\"phase_seg1\":7,"
        "\"phase_seg2\":2,\"sjw\":1,\"brp\":1},\"clock\":8000000}}}]";
    RegisterCheck* dialog = PasteIntoTable(linux);
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->setChooser->count(), 2);
    // Closed, it keeps what it holds; the table takes the next paste.
    SystemClick(dialog->closeButton, dialog->closeButton->rect().center());
    QVERIFY(!dialog->isVisible());
    dialog = PasteIntoTable(kHeader);
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->setChooser->count(), 3);
    QCOMPARE(dialog->setChooser->currentIndex(), 1);
    QCOMPARE(FieldTexts(*dialog), Hex({0x00, 0xF0, 0x86}));
    dialog->setChooser->setFocus(Qt::TabFocusReason);
    SystemKey(dialog, Qt::Key_Down);
    QCOMPARE(dialog->setChooser->currentIndex(), 2);
    QCOMPARE(FieldTexts(*dialog), Hex({0x18, 0xB6, 0x04}));
    QVERIFY(dialog->setChooser->itemText(2).startsWith("MCP_20MHz_50kBPS"));
}

QTEST_MAIN(RegisterCheckTest)
#include "registercheck_test.moc"
