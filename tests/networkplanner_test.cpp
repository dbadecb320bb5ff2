// The network planner (网络规划) on a shown window: opened from the table's
// menu, nodes added, typed and removed with the keyboard, its plan and its
// figures against calc, the main window's boxes followed, copies of one node
// or all, its accessible buttons, and never larger than the main window.

#include "export.h"
#include "network.h"
#include "networkplanner.h"
#include "testsupport.h"
#include "translations.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QtTest>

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
    void refusedNodeSaysWhy();
    void copiesOneNodeOrAll();
    void tabVisitsEveryControl();
    void nodeCellsAsTyped_data();
    void nodeCellsAsTyped();

private:
    Form1& Form() { return t_->form; }
    ResultsGrid& Grid() { return t_->Grid(); }
    NetworkPlanner* OpenByMenu(const QString& entry);
    // Adds a node with Insert and types its cells, as a user would.
    void AddNodeByKeys(NetworkPlanner& dialog, const QString& name, const QString& oscillator,
                       const QString& bytes);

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

void NetworkPlannerTest::AddNodeByKeys(NetworkPlanner& dialog, const QString& name,
                                       const QString& oscillator, const QString& bytes) {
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

void NetworkPlannerTest::opensFromTheTablesMenu_data() {
    QTest::addColumn<calc::Language>("language");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("title");
    QTest::newRow("Chinese") << calc::Language::Chinese << "网络规划…" << "网络规划";
    QTest::newRow("English") << calc::Language::English << "Plan a network…" << "Plan a network";
}

void NetworkPlannerTest::opensFromTheTablesMenu() {
    QFETCH(calc::Language, language);
    QFETCH(QString, entry);
    QFETCH(QString, title);
    t_.reset();
    QVERIFY(translations::Install(language));
    t_ = std::make_unique<FormUnderTest>();
    QVERIFY(t_->ShowActive());
    NetworkPlanner* dialog = OpenByMenu(entry);
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->windowTitle(), title);
    QCOMPARE(QApplication::focusWidget(), dialog->nodesTable);
    // Never larger than the main window.
    QVERIFY(dialog->width() <= Form().width());
    QVERIFY(dialog->height() <= Form().height());
    // One node at the window's oscillator (the module's 16 MHz), planned at
    // the window's 125 kbps.
    QCOMPARE(dialog->nodesTable->rowCount(), 1);
    QCOMPARE(NodeRow(*dialog, 0), (QStringList{"node1", "16", "", "", ""}));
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
    QCOMPARE(NodeRow(*dialog, 0), (QStringList{"old", "16", "01 B5 01", "", ""}));
    QCOMPARE(NodeRow(*dialog, 2), (QStringList{"new20", "20", "", "", ""}));
    // Delete removes the current node.
    QCOMPARE(dialog->nodesTable->currentRow(), 3);
    SystemKey(dialog, Qt::Key_Delete);
    QCOMPARE(dialog->nodesTable->rowCount(), 3);

    const calc::NetworkRequest want =
        Network("250", false, {"old=16:01 B5 01", "new8=8", "new20=20"}, "40");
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
    QCOMPARE(dialog->summaryLabel->text(), Summary(Network("125", false, {"16", "uart=11.0592"}),
                                                   calc::Language::Chinese));
    QVERIFY(!dialog->copyCButton->isEnabled());
    QCOMPARE(dialog->summaryLabel->palette().color(QPalette::WindowText), QColor(0xB0, 0x10, 0x10));
    // Ticking it in the main window plans at once.
    SystemClick(Form().toleranceBox, Form().toleranceBox->rect().center());
    QVERIFY(Form().toleranceBox->isChecked());
    QVERIFY(dialog->Plan().has_value());
    QCOMPARE(dialog->summaryLabel->text(), Summary(Network("125", true, {"16", "uart=11.0592"}),
                                                   calc::Language::Chinese));
    QVERIFY(dialog->copyCButton->isEnabled());
    // So does the bus length.
    Form().busLengthBox->setEditText("300");
    QCOMPARE(dialog->summaryLabel->text(),
             Summary(Network("125", true, {"16", "uart=11.0592"}, "300"), calc::Language::Chinese));
    QVERIFY(dialog->parametersLabel->text().contains("300 m"));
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
    const QList<QWidget*> order = {dialog->addButton,       dialog->removeButton,
                                   dialog->planTable,       dialog->copyScope,
                                   dialog->copyCButton,     dialog->copyBytesButton,
                                   dialog->copyIpLinkButton, dialog->closeButton,
                                   dialog->nodesTable};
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
    if (!says.isEmpty()) QVERIFY2(dialog->summaryLabel->text().contains(says), qPrintable(dialog->summaryLabel->text()));
    if (typed == "11.0592") QCOMPARE(PlanColumn(*dialog, 6).value(1), QString("0.5382%"));
    if (typed == "0.5%") {
        calc::NetworkRequest want = Network("125", true, {"16", "b=16"});
        want.Nodes[1].ClockTolerance = 0.005;
        QCOMPARE(dialog->summaryLabel->text(), Summary(want, calc::Language::English));
    }
}

QTEST_MAIN(NetworkPlannerTest)
#include "networkplanner_test.moc"
