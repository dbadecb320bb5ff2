// The network planner (网络规划) on a shown window: opened from the table's
// menu, nodes added, typed and removed with the keyboard, its plan and its
// figures against calc, the main window's boxes followed, copies of one node
// or all, its accessible buttons, and never larger than the main window.

#include "bus.h"
#include "export.h"
#include "network.h"
#include "networkexport.h"
#include "networktexts.h"
#include "nodetext.h"
#include "networkplanner.h"
#include "testsupport.h"
#include "timing.h"
#include "translations.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QtTest>
#include <qpa/qwindowsysteminterface.h>

namespace {

QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

void TypeText(QWidget* window, const QString& text) {
    for (QChar c : text) QTest::keyClick(window->window()->windowHandle(), c.toLatin1());
}

QAction* Entry(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text) return action;
    }
    return nullptr;
}

QStringList NodeRow(const NetworkPlanner& dialog, int row) {
    QStringList texts;
    for (int c = 0; c < dialog.nodesTable->columnCount(); ++c) {
        const QTableWidgetItem* item = dialog.nodesTable->item(row, c);
        texts << (item ? item->text() : QString());
    }
    return texts;
}

QStringList PlanColumn(const NetworkPlanner& dialog, int column) {
    QStringList texts;
    for (int r = 0; r < dialog.planTable->rowCount(); ++r) texts << dialog.planTable->item(r, column)->text();
    return texts;
}

// The request the test means, built as quillon-calc builds it.
calc::NetworkRequest Network(const char* rate, bool tolerance, std::vector<const char*> nodes,
                             const char* length = "0") {
    calc::NetworkRequest r = *calc::MakeNetworkRequest(rate, false, tolerance);
    r.Bus = *calc::MakeBusRequest(length, "", "");
    for (std::size_t i = 0; i < nodes.size(); ++i) r.Nodes.push_back(*calc::ReadNode(nodes[i], i));
    return r;
}

QString Summary(const calc::NetworkRequest& request, calc::Language language) {
    QStringList lines;
    const auto plan = calc::PlanNetwork(request);
    const auto texts = plan ? calc::PlanSummaryLines(request, *plan, language)
                            : calc::ExplainNoPlanLines(request, plan.error(), language);
    for (const std::string& l : texts) lines << Utf8(l);
    return lines.join('\n');
}

}  // namespace

Q_DECLARE_METATYPE(calc::Language)

class NetworkPlannerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale::c());
        QAccessible::setActive(true);
    }
    void init();
    void cleanup() {
        t_.reset();
        translations::Install(calc::Language::Chinese);
    }

    void opensFromTheTablesMenu_data();
    void opensFromTheTablesMenu();
    void keyboardBuildsThePlan();
    void followsTheMainWindow();
    void followsTheSamplesAndTheProduct();
    void refusedNodeSaysWhy();
    void copiesOneNodeOrAll();
    void tabVisitsEveryControl();
    void newNodesNameIsReplacedByTyping();
    void parametersLineSaysWhatWasRead_data();
    void parametersLineSaysWhatWasRead();
    void opensBesideTheWindowAndFitsItsPlan_data();
    void opensBesideTheWindowAndFitsItsPlan();
    void nodeCellsAsTyped_data();
    void nodeCellsAsTyped();
    void nodesOfEveryControllerPlannedAsInCalc();
    void controllerPickedFromItsList();

private:
    Form1& Form() { return t_->form; }
    ResultsGrid& Grid() { return t_->Grid(); }
    NetworkPlanner* OpenByMenu(const QString& entry);
    // Adds a node with Insert and types its cells, as a user would.
    void AddNodeByKeys(NetworkPlanner& dialog, const QString& name, const QString& oscillator, const QString& bytes);

    std::unique_ptr<FormUnderTest> t_;
};

void NetworkPlannerTest::init() {
    t_ = std::make_unique<FormUnderTest>();
    QVERIFY(t_->ShowActive());
}

NetworkPlanner* NetworkPlannerTest::OpenByMenu(const QString& entry) {
    SystemClick(Grid().viewport(), QPoint(40, 30), Qt::RightButton);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return nullptr;
    QAction* action = Entry(menu, entry);
    if (action == nullptr || !action->isEnabled()) return nullptr;
    SystemClick(menu, menu->actionGeometry(action).center());
    auto* dialog = Form().findChild<NetworkPlanner*>();
    if (dialog == nullptr || !QTest::qWaitForWindowActive(dialog)) return nullptr;
    return dialog;
}

void NetworkPlannerTest::AddNodeByKeys(NetworkPlanner& dialog, const QString& name, const QString& oscillator,
                                       const QString& bytes) {
    dialog.nodesTable->setFocus();
    SystemKey(&dialog, Qt::Key_Insert);  // a new row, its name being edited
    SystemKey(&dialog, Qt::Key_A, Qt::ControlModifier);
    TypeText(&dialog, name);
    SystemKey(&dialog, Qt::Key_Return);
    SystemKey(&dialog, Qt::Key_Right);
    SystemKey(&dialog, Qt::Key_F2);
    SystemKey(&dialog, Qt::Key_A, Qt::ControlModifier);
    TypeText(&dialog, oscillator);
    SystemKey(&dialog, Qt::Key_Return);
    if (!bytes.isEmpty()) {
        SystemKey(&dialog, Qt::Key_Right);
        TypeText(&dialog, bytes);
        SystemKey(&dialog, Qt::Key_Return);
    }
    SystemKey(&dialog, Qt::Key_Home);
}

// clang-format off
void NetworkPlannerTest::opensFromTheTablesMenu_data() {
    QTest::addColumn<calc::Language>("language");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("clockTip");  // the clock column's header, naming the default
    QTest::newRow("Chinese") << calc::Language::Chinese << "网络规划…" << "网络规划"
                             << "这个节点的时钟容差：ppm (晶振) 或 % (陶瓷谐振器)；空：±100 ppm，普通晶振的典型值";
    QTest::newRow("English") << calc::Language::English << "Plan a network…" << "Plan a network"
                             << "This node's clock tolerance: ppm (a crystal) or % (a ceramic resonator); "
                                "empty: ±100 ppm, a plain crystal's typical figure";
}
// clang-format on

void NetworkPlannerTest::opensFromTheTablesMenu() {
    QFETCH(calc::Language, language);
    QFETCH(QString, entry);
    QFETCH(QString, title);
    QFETCH(QString, clockTip);
    t_.reset();
    QVERIFY(translations::Install(language));
    t_ = std::make_unique<FormUnderTest>();
    QVERIFY(t_->ShowActive());
    NetworkPlanner* dialog = OpenByMenu(entry);
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->windowTitle(), title);
    QCOMPARE(dialog->nodesTable->horizontalHeaderItem(4)->toolTip(), clockTip);
    QCOMPARE(QApplication::focusWidget(), dialog->nodesTable);
    // Within the screen's available area.
    QVERIFY(dialog->screen()->availableGeometry().contains(dialog->frameGeometry()));
    // One node at the window's oscillator (the module's 16 MHz), planned at
    // the window's 125 kbps.
    QCOMPARE(dialog->nodesTable->rowCount(), 1);
    QCOMPARE(NodeRow(*dialog, 0), (QStringList{"node1", "16", "", "", "", ""}));
    const calc::NetworkRequest want = Network("125", false, {"16"});
    QCOMPARE(dialog->summaryLabel->text(), Summary(want, language));
    const auto plan = calc::PlanNetwork(want);
    QVERIFY(plan.has_value());
    QCOMPARE(PlanColumn(*dialog, 3),
             QStringList{Utf8(calc::PlanRows(want, *plan, language)[0][calc::PlanIndex(calc::PlanColumn::Segments)])});
    // Each node's MHz beside its name.
    QCOMPARE(PlanColumn(*dialog, 1), QStringList{"16"});
}

void NetworkPlannerTest::keyboardBuildsThePlan() {
    Form().busLengthBox->setEditText("40");
    Form().rateBox->setEditText("250");
    NetworkPlanner* dialog = OpenByMenu("网络规划…");
    QVERIFY(dialog != nullptr);
    // The first node becomes the old one, with its bytes.
    SystemKey(dialog, Qt::Key_F2);
    SystemKey(dialog, Qt::Key_A, Qt::ControlModifier);
    TypeText(dialog, "old");
    SystemKey(dialog, Qt::Key_Return);
    SystemKey(dialog, Qt::Key_Right);
    SystemKey(dialog, Qt::Key_Right);
    TypeText(dialog, "01 B5 01");
    SystemKey(dialog, Qt::Key_Return);
    AddNodeByKeys(*dialog, "new8", "8", "");
    AddNodeByKeys(*dialog, "new20", "20", "");
    AddNodeByKeys(*dialog, "spare", "12", "");
    QCOMPARE(dialog->nodesTable->rowCount(), 4);
    QCOMPARE(NodeRow(*dialog, 0), (QStringList{"old", "16", "01 B5 01", "", "", ""}));
    QCOMPARE(NodeRow(*dialog, 2), (QStringList{"new20", "20", "", "", "", ""}));
    // Delete removes the current node.
    QCOMPARE(dialog->nodesTable->currentRow(), 3);
    SystemKey(dialog, Qt::Key_Delete);
    QCOMPARE(dialog->nodesTable->rowCount(), 3);

    const calc::NetworkRequest want = Network("250", false, {"old=16:01 B5 01", "new8=8", "new20=20"}, "40");
    const auto plan = calc::PlanNetwork(want);
    QVERIFY(plan.has_value());
    const auto rows = calc::PlanRows(want, *plan, calc::Language::Chinese);
    QCOMPARE(PlanColumn(*dialog, 0), (QStringList{Utf8(rows[0][0]), "new8", "new20"}));
    QCOMPARE(PlanColumn(*dialog, 1), (QStringList{"16", "8", "20"}));
    QCOMPARE(PlanColumn(*dialog, 2), (QStringList{"01 B5 01", "00 B5 01", "41 BF 02"}));
    QCOMPARE(PlanColumn(*dialog, 4), (QStringList{"1", "1", "2"}));
    QCOMPARE(dialog->summaryLabel->text(), Summary(want, calc::Language::Chinese));
    QVERIFY(dialog->summaryLabel->text().contains("±0.3125 %"));

    // new20's own loop delay of 250 ns: every node's round trip grows by 100 ns.
    dialog->nodesTable->setCurrentCell(2, 3);
    TypeText(dialog, "250");
    SystemKey(dialog, Qt::Key_Return);
    calc::NetworkRequest slow = want;
    slow.Nodes[2].LoopDelayNs = 250.0;
    QCOMPARE(dialog->summaryLabel->text(), Summary(slow, calc::Language::Chinese));
    QVERIFY(dialog->Plan().has_value());
    QCOMPARE(dialog->Plan()->Nodes[0].RoundTripNs, 2 * 5 * 40 + 150 + 250.0);
    // A loop delay that is no number is refused in its cell.
    SystemKey(dialog, Qt::Key_F2);
    SystemKey(dialog, Qt::Key_A, Qt::ControlModifier);
    TypeText(dialog, "fast");
    SystemKey(dialog, Qt::Key_Return);
    QVERIFY(!dialog->Plan().has_value());
    QCOMPARE(dialog->nodesTable->item(2, 3)->foreground().color(), QColor(0xB0, 0x10, 0x10));
}

void NetworkPlannerTest::followsTheMainWindow() {
    NetworkPlanner* dialog = OpenByMenu("网络规划…");
    QVERIFY(dialog != nullptr);
    AddNodeByKeys(*dialog, "uart", "11.0592", "");
    // 125 kbps exactly: the UART crystal cannot; the dialog says so and
    // that ticking the tolerance gives a plan.
    QVERIFY(!dialog->Plan().has_value());
    QCOMPARE(dialog->summaryLabel->text(),
             Summary(Network("125", false, {"16", "uart=11.0592"}), calc::Language::Chinese));
    QVERIFY(!dialog->copyCButton->isEnabled());
    QCOMPARE(dialog->summaryLabel->palette().color(QPalette::WindowText), QColor(0xB0, 0x10, 0x10));
    // Ticking it in the main window plans at once.
    SystemClick(Form().toleranceBox, Form().toleranceBox->rect().center());
    QVERIFY(Form().toleranceBox->isChecked());
    QVERIFY(dialog->Plan().has_value());
    QCOMPARE(dialog->summaryLabel->text(),
             Summary(Network("125", true, {"16", "uart=11.0592"}), calc::Language::Chinese));
    QVERIFY(dialog->copyCButton->isEnabled());
    // So does the bus length.
    Form().busLengthBox->setEditText("300");
    QCOMPARE(dialog->summaryLabel->text(),
             Summary(Network("125", true, {"16", "uart=11.0592"}, "300"), calc::Language::Chinese));
    QVERIFY(dialog->parametersLabel->text().contains("300 m"));
}

// Three samples chosen in the main window plan again at once; a node added
// after the chip is chosen takes the chip's oscillator, the module's before.
void NetworkPlannerTest::followsTheSamplesAndTheProduct() {
    NetworkPlanner* dialog = OpenByMenu("网络规划…");
    QVERIFY(dialog != nullptr);
    QVERIFY(dialog->Plan().has_value());
    QVERIFY(!dialog->Plan()->Nodes.front().Request.ThreeSamples);
    SystemClick(Form().threeSamplesOption, Form().threeSamplesOption->rect().center());
    QVERIFY(Form().threeSamplesOption->isChecked());
    QVERIFY(dialog->Plan().has_value());
    QVERIFY(dialog->Plan()->Nodes.front().Request.ThreeSamples);
    calc::NetworkRequest want = *calc::MakeNetworkRequest("125", true, false);
    want.Bus = *calc::MakeBusRequest("0", "", "");
    want.Nodes.push_back(*calc::ReadNode("16", 0));
    QCOMPARE(dialog->summaryLabel->text(), Summary(want, calc::Language::Chinese));

    SystemClick(Form().chipOption, Form().chipOption->rect().center());
    QVERIFY(Form().chipOption->isChecked());
    QLineEdit* oscillator = Form().oscillatorBox->lineEdit();
    SystemClick(oscillator, oscillator->rect().center());
    SystemKey(&Form(), Qt::Key_A, Qt::ControlModifier);
    TypeText(&Form(), " 8 ");
    dialog->AddNode();
    QCOMPARE(dialog->nodesTable->item(1, 1)->text(), QString("8"));
    SystemClick(Form().moduleOption, Form().moduleOption->rect().center());
    dialog->AddNode();
    QCOMPARE(dialog->nodesTable->item(2, 1)->text(), QString::fromUtf8(calc::ModuleOscillatorText));
}

void NetworkPlannerTest::refusedNodeSaysWhy() {
    NetworkPlanner* dialog = OpenByMenu("网络规划…");
    QVERIFY(dialog != nullptr);
    AddNodeByKeys(*dialog, "bad", "16", "03 BG 01");
    QVERIFY(!dialog->Plan().has_value());
    QVERIFY(dialog->summaryLabel->text().contains("bad"));
    QCOMPARE(dialog->nodesTable->item(1, 2)->foreground().color(), QColor(0xB0, 0x10, 0x10));
    QCOMPARE(dialog->nodesTable->item(1, 1)->foreground().style(), Qt::NoBrush);
    // Mended, it plans.
    dialog->nodesTable->setCurrentCell(1, 2);
    SystemKey(dialog, Qt::Key_F2);
    SystemKey(dialog, Qt::Key_A, Qt::ControlModifier);
    SystemKey(dialog, Qt::Key_Backspace);
    SystemKey(dialog, Qt::Key_Return);
    QVERIFY(dialog->Plan().has_value());
    // A name that could not prefix a C define is refused.
    dialog->nodesTable->setCurrentCell(1, 0);
    SystemKey(dialog, Qt::Key_F2);
    SystemKey(dialog, Qt::Key_A, Qt::ControlModifier);
    TypeText(dialog, "a b");
    SystemKey(dialog, Qt::Key_Return);
    QVERIFY(!dialog->Plan().has_value());
    QCOMPARE(dialog->nodesTable->item(1, 0)->foreground().color(), QColor(0xB0, 0x10, 0x10));
}

void NetworkPlannerTest::copiesOneNodeOrAll() {
    Form().rateBox->setEditText("250");
    NetworkPlanner* dialog = OpenByMenu("网络规划…");
    QVERIFY(dialog != nullptr);
    AddNodeByKeys(*dialog, "new8", "8", "");
    const calc::NetworkRequest want = Network("250", false, {"16", "new8=8"});
    const auto plan = calc::PlanNetwork(want);
    QVERIFY(plan.has_value());
    // All nodes as C, by the keyboard: the button focused, Space.
    dialog->copyCButton->setFocus();
    SystemKey(dialog, Qt::Key_Space);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             Utf8(*calc::PlanAs(calc::Format::C, want, *plan, calc::Language::Chinese)));
    // One node: chosen in the scope box with the arrow keys.
    dialog->copyScope->setFocus();
    SystemKey(dialog, Qt::Key_Down);
    SystemKey(dialog, Qt::Key_Down);
    QCOMPARE(dialog->copyScope->currentText(), QString("new8"));
    dialog->copyIpLinkButton->setFocus();
    SystemKey(dialog, Qt::Key_Space);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             Utf8(*calc::PlanAs(calc::Format::IpLink, want, *plan, calc::Language::Chinese, "can0", 1u)));
    // A node chosen in the plan is the one copied.
    SystemClick(dialog->planTable->viewport(),
                dialog->planTable->visualRect(dialog->planTable->model()->index(0, 0)).center());
    QCOMPARE(dialog->copyScope->currentText(), QString("node1"));
    SystemKey(dialog, Qt::Key_Down);
    QCOMPARE(dialog->copyScope->currentText(), QString("new8"));
    // The bytes button through its accessible action.
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(dialog->copyBytesButton);
    QVERIFY(button && button->actionInterface());
    QCOMPARE(button->text(QAccessible::Name), QString("复制为字节"));
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // (A pressed button clicks after its animation.)
    QTRY_COMPARE(QGuiApplication::clipboard()->text(),
                 Utf8(*calc::PlanAs(calc::Format::Bytes, want, *plan, calc::Language::Chinese, "can0", 1u)));
    QVERIFY(QGuiApplication::clipboard()->text().startsWith("new8: 0x"));
}

void NetworkPlannerTest::tabVisitsEveryControl() {
    NetworkPlanner* dialog = OpenByMenu("网络规划…");
    QVERIFY(dialog != nullptr);
    const QList<QWidget*> order = {dialog->addButton,        dialog->removeButton, dialog->planTable,
                                   dialog->copyScope,        dialog->copyCButton,  dialog->copyBytesButton,
                                   dialog->copyIpLinkButton, dialog->closeButton,  dialog->nodesTable};
    AddNodeByKeys(*dialog, "b", "8", "");  // every button enabled
    dialog->nodesTable->setFocus();
    for (QWidget* next : order) {
        SystemKey(dialog, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    // Escape closes it and gives the main window back.
    SystemKey(dialog, Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(&Form()));
}

// A new node's name is selected in its editor: what is typed replaces it,
// from the Insert key or the button.
void NetworkPlannerTest::newNodesNameIsReplacedByTyping() {
    NetworkPlanner* dialog = OpenByMenu("网络规划…");
    QVERIFY(dialog != nullptr);
    SystemKey(dialog, Qt::Key_Insert);
    TypeText(dialog, "chip8");
    SystemKey(dialog, Qt::Key_Return);
    QCOMPARE(NodeRow(*dialog, 1).front(), QString("chip8"));
    SystemClick(dialog->addButton, dialog->addButton->rect().center());
    TypeText(dialog, "gw");
    SystemKey(dialog, Qt::Key_Return);
    QCOMPARE(NodeRow(*dialog, 2).front(), QString("gw"));
    // While a main window box changes under the editor, too.
    SystemKey(dialog, Qt::Key_Insert);
    Form().busLengthBox->setEditText("40");
    TypeText(dialog, "late");
    SystemKey(dialog, Qt::Key_Return);
    QCOMPARE(NodeRow(*dialog, 3).front(), QString("late"));
}

// clang-format off
void NetworkPlannerTest::parametersLineSaysWhatWasRead_data() {
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("loop");
    QTest::addColumn<QString>("point");
    QTest::addColumn<QString>("line");
    const QString head = "按主窗口的参数：";
    QTest::newRow("start-up") << "125" << "0" << "150" << "Auto"
                              << head + "125 Kbps (精确)，总线 0 m，环路延迟 150 ns，采样点 自动";
    QTest::newRow("empty boxes") << "125" << "" << " " << ""
                                 << head + "125 Kbps (精确)，总线 0 m，环路延迟 150 ns，采样点 自动";
    QTest::newRow("units and a percent") << "250k" << "40 m" << "120ns" << "75"
                                         << head + "250 Kbps (精确)，总线 40 m，环路延迟 120 ns，采样点 75 %";
    QTest::newRow("decimal comma") << "83,333" << "2.50" << "150" << "87.5%"
                                   << head + "83 Kbps (精确)，总线 2.5 m，环路延迟 150 ns，采样点 87.5 %";
    QTest::newRow("rate no number") << "abc" << "0" << "150" << ""
                                    << Utf8(*calc::RateRefusalMessage("abc", calc::Language::Chinese));
    QTest::newRow("rate zero") << "0" << "0" << "150" << ""
                               << Utf8(*calc::RateRefusalMessage("0", calc::Language::Chinese));
    QTest::newRow("length refused") << "125" << "-3" << "150" << ""
                                    << Utf8(calc::BusRefusalMessage(calc::BusError::LengthOutOfRange, "-3", "150",
                                                                    "", calc::Language::Chinese));
    QTest::newRow("sample point refused") << "125" << "0" << "150" << "40"
                                          << Utf8(calc::BusRefusalMessage(calc::BusError::SamplePointOutOfRange,
                                                                          "0", "150", "40", calc::Language::Chinese));
}
// clang-format on

// The line above the nodes says how the main window's boxes were read, as
// they change, or why they cannot be.
void NetworkPlannerTest::parametersLineSaysWhatWasRead() {
    QFETCH(QString, rate);
    QFETCH(QString, length);
    QFETCH(QString, loop);
    QFETCH(QString, point);
    QFETCH(QString, line);
    NetworkPlanner* dialog = OpenByMenu("网络规划…");
    QVERIFY(dialog != nullptr);
    for (const auto& [box, text] : {std::pair{Form().rateBox, rate}, std::pair{Form().busLengthBox, length},
                                    std::pair{Form().loopDelayBox, loop}, std::pair{Form().samplePointBox, point}}) {
        SystemClick(box->lineEdit(), box->lineEdit()->rect().center());
        SystemKey(&Form(), Qt::Key_A, Qt::ControlModifier);
        SystemKey(&Form(), Qt::Key_Delete);
        QTest::keyClicks(box->lineEdit(), text);
        QCOMPARE(box->currentText(), text);
    }
    QCOMPARE(dialog->parametersLabel->text(), line);
}

void NetworkPlannerTest::opensBesideTheWindowAndFitsItsPlan_data() {
    QTest::addColumn<calc::Language>("language");
    QTest::addColumn<QString>("entry");
    QTest::newRow("Chinese") << calc::Language::Chinese << "网络规划…";
    QTest::newRow("English") << calc::Language::English << "Plan a network…";
}

// On the screen at any scale: beside the main window where there is room for
// its plan (larger than the main window then), else over its top; every
// column of the plan shows whole without a sideways scroll bar; resized, it
// keeps the size the user gave it when opened again.
void NetworkPlannerTest::opensBesideTheWindowAndFitsItsPlan() {
    QFETCH(calc::Language, language);
    QFETCH(QString, entry);
    t_.reset();
    QVERIFY(translations::Install(language));
    t_ = std::make_unique<FormUnderTest>();
    QVERIFY(t_->ShowActive());
    NetworkPlanner* dialog = OpenByMenu(entry);
    QVERIFY(dialog != nullptr);
    AddNodeByKeys(*dialog, "gateway", "11.0592", "");
    SystemClick(Form().toleranceBox, Form().toleranceBox->rect().center());
    QCOMPARE(dialog->planTable->rowCount(), 2);

    const QRect area = dialog->screen()->availableGeometry();
    const QRect frame = dialog->frameGeometry();
    const QRect main = Form().frameGeometry();
    const QString where = QString("dialog %1,%2 %3x%4, window %5,%6 %7x%8, screen %9x%10")
                              .arg(frame.x())
                              .arg(frame.y())
                              .arg(frame.width())
                              .arg(frame.height())
                              .arg(main.x())
                              .arg(main.y())
                              .arg(main.width())
                              .arg(main.height())
                              .arg(area.width())
                              .arg(area.height());
    QVERIFY2(area.contains(frame), qPrintable(where));
    if (frame.intersects(main)) {
        // No room beside: over the main window's top, no lower than it.
        QVERIFY2(
            frame.top() == area.top() && frame.bottom() <= std::max(main.bottom(), area.top() + frame.height() - 1),
            qPrintable(where));
        QVERIFY2(area.right() - main.right() < frame.width() && main.left() - area.left() < frame.width(),
                 qPrintable(where));
    } else {
        QVERIFY2(frame.top() == main.top() || frame.bottom() == area.bottom(), qPrintable(where));
        QVERIFY2(dialog->width() > Form().width() && dialog->height() > Form().height(), qPrintable(where));
    }
    // Every header and cell whole, and nothing to scroll sideways.
    QTest::qWait(50);
    QVERIFY2(!dialog->planTable->horizontalScrollBar()->isVisible(), qPrintable(where));
    QHeaderView* header = dialog->planTable->horizontalHeader();
    QVERIFY(header->sectionViewportPosition(header->count() - 1) + header->sectionSize(header->count() - 1) <=
            dialog->planTable->viewport()->width());
    for (int c = 0; c < header->count(); ++c) {
        QVERIFY2(header->sectionSize(c) >= header->sectionSizeHint(c), qPrintable(QString::number(c)));
        for (int r = 0; r < dialog->planTable->rowCount(); ++r) {
            const QTableWidgetItem* item = dialog->planTable->item(r, c);
            QVERIFY2(dialog->planTable->visualItemRect(item).width() >
                         QFontMetrics(dialog->planTable->font()).horizontalAdvance(item->text()),
                     qPrintable(item->text()));
        }
    }

    // Resizable within the screen; the size a user gives stays for the next opening.
    QVERIFY(dialog->minimumWidth() < dialog->maximumWidth());
    QVERIFY(dialog->maximumWidth() <= area.width() && dialog->maximumHeight() <= area.height());
    const QSize smaller = dialog->size() - QSize(40, 30);
    // The window system speaks in device pixels.
    const qreal ratio = dialog->devicePixelRatio();
    QWindowSystemInterface::handleGeometryChange<QWindowSystemInterface::SynchronousDelivery>(
        dialog->windowHandle(), QRect(dialog->geometry().topLeft() * ratio, smaller * ratio));
    QTRY_COMPARE(dialog->size(), smaller);
    SystemKey(dialog, Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    dialog = OpenByMenu(entry);
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->size(), smaller);
}

// clang-format off
void NetworkPlannerTest::nodeCellsAsTyped_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("note");   // the cell's tooltip, and the first line above the plan
    QTest::addColumn<bool>("planned");
    QTest::addColumn<QString>("mhz");    // the second node's MHz in the plan
    QTest::addColumn<QString>("says");   // in the summary
    // Read in part: planned at what was read, and said so.
    QTest::newRow("decimal comma") << 1 << "11,0592"
                                   << "Node b: 11,0592 was read as 11 MHz: the text from ',' on is not a "
                                      "number here; for 11.0592 type a point."
                                   << true << "11" << "";
    // Typed with a point: planned at 11.0592 MHz, its +0.5382 % error shown.
    QTest::newRow("point") << 1 << "11.0592" << "" << true << "11.0592" << "Clock margin";
    QTest::newRow("loop delay read in part") << 3 << "150x"
                                             << "Node b: 150x was read as 150 ns: the text from 'x' on is not "
                                                "a number here."
                                             << true << "16" << "";
    // A ceramic resonator: the margin counts its ±0.5 %.
    QTest::newRow("resonator") << 4 << "0.5%" << "" << true << "16" << "Clock margin";
    QTest::newRow("bad clock") << 4 << "fast" << "" << false << "" << "clock tolerance";
    // Names that would define the same macros.
    QTest::newRow("same name in capitals") << 0 << "NODE1" << "" << false << ""
                                           << "The node names node1 and NODE1 define the same macros";
    QTest::newRow("the other's default name") << 0 << "node1" << "" << false << ""
                                              << "The node names node1 and node1";
}
// clang-format on

void NetworkPlannerTest::nodeCellsAsTyped() {
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, note);
    QFETCH(bool, planned);
    QFETCH(QString, mhz);
    QFETCH(QString, says);
    t_.reset();
    QVERIFY(translations::Install(calc::Language::English));
    t_ = std::make_unique<FormUnderTest>();
    QVERIFY(t_->ShowActive());
    SystemClick(Form().toleranceBox, Form().toleranceBox->rect().center());
    QVERIFY(Form().toleranceBox->isChecked());
    NetworkPlanner* dialog = OpenByMenu("Plan a network…");
    QVERIFY(dialog != nullptr);
    AddNodeByKeys(*dialog, "b", "16", "");
    dialog->nodesTable->setCurrentCell(1, column);
    SystemKey(dialog, Qt::Key_F2);
    SystemKey(dialog, Qt::Key_A, Qt::ControlModifier);
    TypeText(dialog, typed);
    SystemKey(dialog, Qt::Key_Return);
    QCOMPARE(dialog->nodesTable->item(1, column)->toolTip(), note);
    if (!note.isEmpty()) QVERIFY(dialog->summaryLabel->text().startsWith(note + "\n"));
    QCOMPARE(dialog->Plan().has_value(), planned);
    if (planned) QCOMPARE(PlanColumn(*dialog, 1).value(1), mhz);
    if (!says.isEmpty())
        QVERIFY2(dialog->summaryLabel->text().contains(says), qPrintable(dialog->summaryLabel->text()));
    if (typed == "11.0592") QCOMPARE(PlanColumn(*dialog, 6).value(1), QString("0.5382%"));
    if (typed == "0.5%") {
        calc::NetworkRequest want = Network("125", true, {"16", "b=16"});
        want.Nodes[1].ClockTolerance = 0.005;
        QCOMPARE(dialog->summaryLabel->text(), Summary(want, calc::Language::English));
    }
}

// An MCP2515 at 8 MHz, an SJA1000 adapter, a bxCAN, a TWAI and a node known
// as 500 kbps / 80 %, typed into the node list: the plan and its summary are
// calc's, each node's registers in its controller's terms.
void NetworkPlannerTest::nodesOfEveryControllerPlannedAsInCalc() {
    Form().rateBox->setEditText("500");
    NetworkPlanner* dialog = OpenByMenu("网络规划…");
    QVERIFY(dialog != nullptr);
    SystemKey(dialog, Qt::Key_F2);
    SystemKey(dialog, Qt::Key_A, Qt::ControlModifier);
    TypeText(dialog, "mcp");
    SystemKey(dialog, Qt::Key_Return);
    SystemKey(dialog, Qt::Key_Right);
    SystemKey(dialog, Qt::Key_F2);
    SystemKey(dialog, Qt::Key_A, Qt::ControlModifier);
    TypeText(dialog, "8");
    SystemKey(dialog, Qt::Key_Return);
    AddNodeByKeys(*dialog, "pc", "16", "");
    AddNodeByKeys(*dialog, "stm", "36", "");
    AddNodeByKeys(*dialog, "esp", "80", "");
    AddNodeByKeys(*dialog, "car", "500", "80%");
    const char* controllers[] = {"", "sja1000", "bxcan", "twai", "fixed"};
    for (int row = 1; row < 5; ++row) {
        dialog->nodesTable->setCurrentCell(row, 5);
        TypeText(dialog, controllers[row]);
        SystemKey(dialog, Qt::Key_Return);
    }
    QCOMPARE(NodeRow(*dialog, 4), (QStringList{"car", "500", "80%", "", "", "fixed"}));
    calc::NetworkRequest want =
        Network("500", false, {"mcp=8", "pc=sja1000@16", "stm=bxcan@36", "esp=twai@80", "car=fixed@500:80%"},
                Form().busLengthBox->currentText().toUtf8().constData());
    want.Bus = *calc::MakeBusRequest(Form().busLengthBox->currentText().toStdString(),
                                     Form().loopDelayBox->currentText().toStdString(),
                                     Form().samplePointBox->currentText().toStdString());
    const auto plan = calc::PlanNetwork(want);
    QVERIFY(plan.has_value());
    QVERIFY(dialog->Plan().has_value());
    const auto rows = calc::PlanRows(want, *plan, calc::Language::Chinese);
    QCOMPARE(PlanColumn(*dialog, 2), (QStringList{"00 83 01", Utf8(rows[1][3] + " " + rows[1][4]), Utf8(rows[2][3]),
                                                  Utf8(rows[3][3] + " " + rows[3][4]), "—"}));
    QVERIFY(PlanColumn(*dialog, 2)[1].startsWith("BTR0 0x"));
    QCOMPARE(dialog->summaryLabel->text(), Summary(want, calc::Language::Chinese));
    QCOMPARE(dialog->Plan()->ToleranceFraction, plan->ToleranceFraction);
    // The registers by name widen the plan: the dialog follows, within the
    // screen, so that nothing scrolls sideways where the screen has room.
    QTest::qWait(50);
    const QRect area = dialog->screen()->availableGeometry();
    QVERIFY(area.contains(dialog->frameGeometry()));
    QHeaderView* header = dialog->planTable->horizontalHeader();
    if (header->length() + 2 * dialog->planTable->frameWidth() + 40 < area.width()) {
        QVERIFY2(!dialog->planTable->horizontalScrollBar()->isVisible(),
                 qPrintable(QString("plan %1 px in a dialog of %2 px").arg(header->length()).arg(dialog->width())));
    }
}

// The controller cell offers every controller and "fixed"; one picked from
// the list with the mouse is the node's at once, and planned as typed.
void NetworkPlannerTest::controllerPickedFromItsList() {
    Form().rateBox->setEditText("500");
    NetworkPlanner* dialog = OpenByMenu("网络规划…");
    QVERIFY(dialog != nullptr);
    dialog->nodesTable->setCurrentCell(0, 5);
    SystemKey(dialog, Qt::Key_F2);
    auto* box = dialog->findChild<QComboBox*>("ControllerEditor");
    QVERIFY(box != nullptr);
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    QCOMPARE(items, (QStringList{"mcp2515", "sja1000", "twai", "bxcan", "mcp251xfd", "fixed"}));
    SystemKey(dialog, Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView* list = box->view();
    QTRY_VERIFY(list->isVisible());
    const QRect twai = list->visualRect(list->model()->index(2, 0));
    SystemClick(list->viewport(), twai.center());
    QTRY_VERIFY(dialog->findChild<QComboBox*>("ControllerEditor") == nullptr);
    QCOMPARE(dialog->nodesTable->item(0, 5)->text(), QString("twai"));
    QVERIFY(dialog->Plan().has_value());
    const calc::NetworkRequest want = [&] {
        calc::NetworkRequest r = Network("500", false, {"node1=twai@16"});
        r.Bus = *calc::MakeBusRequest(Form().busLengthBox->currentText().toStdString(),
                                      Form().loopDelayBox->currentText().toStdString(),
                                      Form().samplePointBox->currentText().toStdString());
        return r;
    }();
    QCOMPARE(dialog->summaryLabel->text(), Summary(want, calc::Language::Chinese));
}

QTEST_MAIN(NetworkPlannerTest)
#include "networkplanner_test.moc"
