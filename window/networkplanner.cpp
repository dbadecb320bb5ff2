#include "networkplanner.h"

#include "bus.h"
#include "choices.h"
#include "controllercell.h"
#include "controls.h"
#include "form1.h"
#include "messages.h"
#include "networkexport.h"
#include "networktexts.h"
#include "nodetext.h"
#include "placement.h"
#include "timing.h"
#include "units.h"
#include "utf8.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>

#include <string>

namespace {

// A node that cannot be read, and a missing plan, are said in this colour.
const QColor kWarningColour(0xB0, 0x10, 0x10);

// The node list's columns.
enum NodeColumn { kName, kOscillator, kBytes, kLoopDelay, kClock, kController, kNodeColumns };

// The plan table shows calc::PlanRows without the clock (the node list has
// it) and with CNF1 ~ CNF3 in one column, so that it fits the dialog; each
// node's MHz stays beside its name, as its bytes are for that oscillator.
using calc::PlanColumn;
constexpr PlanColumn kPlanShown[] = {PlanColumn::Node,     PlanColumn::Oscillator, PlanColumn::Cnf1,
                                     PlanColumn::Segments, PlanColumn::Sjw,        PlanColumn::SamplePoint,
                                     PlanColumn::Error,    PlanColumn::Tolerance,  PlanColumn::LongestBus};
constexpr int kPlanColumns = static_cast<int>(std::size(kPlanShown));

// A plan table cell from calc's texts of one row (or the headers): the three
// bytes as one column ("01 B5 01", or the three headers), the others as they are.
QString PlanCell(const std::vector<std::string>& texts, PlanColumn column, bool header) {
    const auto at = [&](PlanColumn c) { return FromUtf8(texts[calc::PlanIndex(c)]); };
    if (column != PlanColumn::Cnf1) return at(column);
    // Another controller's cells name their registers ("BTR0 0x00"): they
    // stand side by side as they are, under one header.
    if (!at(PlanColumn::Cnf1).startsWith("0x") && !(header && at(PlanColumn::Cnf1) == "CNF1")) {
        if (header) return at(PlanColumn::Cnf1).chopped(1).trimmed();  // "Register 1" -> "Register"
        QStringList parts;
        for (const PlanColumn c : {PlanColumn::Cnf1, PlanColumn::Cnf2, PlanColumn::Cnf3}) {
            if (!at(c).isEmpty()) parts << at(c);
        }
        return parts.join(' ');
    }
    const auto byte = [&](PlanColumn c) { return header ? at(c) : at(c).mid(2); };  // "0x01" -> "01"
    return byte(PlanColumn::Cnf1) + " " + byte(PlanColumn::Cnf2) + " " + byte(PlanColumn::Cnf3);
}

// What a refusal says, one line under another.
QString RefusalText(const calc::NetworkTextRefusal& refusal) {
    QStringList lines;
    for (const std::string& line : refusal.Lines) lines << FromUtf8(line);
    return lines.join('\n');
}

std::string CellText(const QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
    return item == nullptr ? std::string() : item->text().toStdString();
}

}  // namespace

NetworkPlanner::NetworkPlanner(Form1& form, const FormBoxes& boxes, calc::Language language)
    : QDialog(&form), form_(form), boxes_(boxes), language_(language) {
    setObjectName("NetworkPlanner");
    setWindowTitle(Shown(calc::Msg::ActionPlanNetwork, language_));
    setFont(units::SongTi(9));
    setModal(false);

    parametersLabel = new QLabel(this);
    parametersLabel->setObjectName("ParametersLabel");
    parametersLabel->setWordWrap(true);
    CreateNodeList();
    CreatePlanTable();
    CreateCopyRow();
    LayOut();
    FollowEdits();

    // The first node is the window's own.
    AddNode();
    nodesTable->setCurrentCell(0, kName);
    Refresh();
}

void NetworkPlanner::CreateNodeList() {
    nodesLabel_ = new QLabel(tr("节点 (&N)："), this);
    nodesLabel_->setObjectName("NodesLabel");
    nodesTable = new QTableWidget(0, kNodeColumns, this);
    nodesTable->setObjectName("NodesTable");
    nodesTable->setHorizontalHeaderLabels(
        {Shown(calc::Msg::PlannerName, language_), Shown(calc::Msg::PlannerOscillator, language_),
         tr("固定寄存器值 (空：由规划选择)"), Shown(calc::Msg::PlannerLoopDelay, language_),
         Shown(calc::Msg::PlanHeaderClock, language_),
         FromUtf8(std::string(calc::Pattern(calc::CtlMsg::PlannerController, language_)))});
    nodesTable->horizontalHeaderItem(kController)
        ->setToolTip(FromUtf8(std::string(calc::Pattern(calc::CtlMsg::PlannerControllerTip, language_))));
    nodesTable->setItemDelegateForColumn(kController, new ControllerCellDelegate(nodesTable));
    // Each column as wide as its header and cells; the bytes take what is left.
    nodesTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    nodesTable->horizontalHeader()->setSectionResizeMode(kBytes, QHeaderView::Stretch);
    nodesTable->horizontalHeaderItem(kLoopDelay)->setToolTip(tr("这个节点自己的环路延迟；空：主窗口的环路延迟"));
    nodesTable->horizontalHeaderItem(kClock)->setToolTip(
        tr("这个节点的时钟容差：ppm (晶振) 或 % (陶瓷谐振器)；空：±%1 ppm，普通晶振的典型值")
            .arg(FromUtf8(calc::FormatTrimmed(calc::DefaultClockTolerance * 1e6, 6))));
    nodesTable->verticalHeader()->setVisible(false);
    nodesTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    nodesTable->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing or F2 edits the current cell; moving to a cell does not, so the
    // arrows always move.
    nodesTable->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    nodesTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    nodesTable->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 8);
    // Tab leaves the list; the arrows move within it and typing edits a cell.
    nodesTable->setTabKeyNavigation(false);
    nodesTable->setAccessibleName(tr("节点列表"));
    nodesTable->setAccessibleDescription(
        tr("每行一个节点：名称、晶振频率 (MHz)、必须保留的寄存器值 (如 03 BC 01，可空) 和"
           "它自己的环路延迟 (ns，可空)。输入即可编辑，Insert 添加节点，Delete 删除节点。"));
    nodesTable->installEventFilter(this);
    nodesLabel_->setBuddy(nodesTable);

    addButton = new QPushButton(tr("添加节点 (&A)"), this);
    addButton->setObjectName("AddNode");
    removeButton = new QPushButton(tr("删除节点 (&D)"), this);
    removeButton->setObjectName("RemoveNode");
    connect(addButton, &QPushButton::clicked, this, &NetworkPlanner::AddNode);
    connect(removeButton, &QPushButton::clicked, this, &NetworkPlanner::RemoveNode);
}

void NetworkPlanner::CreatePlanTable() {
    planTable = new QTableWidget(0, kPlanColumns, this);
    planTable->setObjectName("PlanTable");
    planTable->verticalHeader()->setVisible(false);
    planTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    planTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    planTable->setSelectionMode(QAbstractItemView::SingleSelection);
    planTable->setTabKeyNavigation(false);
    planTable->setWordWrap(false);
    planTable->setAccessibleName(tr("规划结果"));
    planTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    planTable->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 8);
    planTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    summaryLabel = new QLabel(this);
    summaryLabel->setObjectName("PlanSummary");
    summaryLabel->setWordWrap(true);
    summaryLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    summaryLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void NetworkPlanner::CreateCopyRow() {
    copyLabel_ = new QLabel(tr("复制 (&O)："), this);
    copyLabel_->setObjectName("CopyLabel");
    copyScope = new QComboBox(this);
    copyScope->setObjectName("CopyScope");
    copyScope->setAccessibleName(tr("复制哪个节点"));
    copyScope->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    copyLabel_->setBuddy(copyScope);
    copyCButton = new QPushButton(tr("C 代码"), this);
    copyCButton->setObjectName("CopyC");
    copyBytesButton = new QPushButton(tr("字节"), this);
    copyBytesButton->setObjectName("CopyBytes");
    copyIpLinkButton = new QPushButton(tr("Linux 命令"), this);
    copyIpLinkButton->setObjectName("CopyIpLink");
    copyCButton->setAccessibleName(Shown(calc::Msg::ActionCopyC, language_));
    copyBytesButton->setAccessibleName(Shown(calc::Msg::ActionCopyBytes, language_));
    copyIpLinkButton->setAccessibleName(Shown(calc::Msg::ActionCopyIpLink, language_));
    closeButton = new QPushButton(tr("关闭"), this);
    closeButton->setObjectName("ClosePlanner");
    connect(copyCButton, &QPushButton::clicked, this, [this] { Copy(calc::Format::C); });
    connect(copyBytesButton, &QPushButton::clicked, this, [this] { Copy(calc::Format::Bytes); });
    connect(copyIpLinkButton, &QPushButton::clicked, this, [this] { Copy(calc::Format::IpLink); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // Enter while editing a node must not press a button.
    for (QPushButton* button : {addButton, removeButton, copyCButton, copyBytesButton, copyIpLinkButton, closeButton}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

void NetworkPlanner::LayOut() {
    auto* nodeButtons = new QVBoxLayout;
    nodeButtons->addWidget(addButton);
    nodeButtons->addWidget(removeButton);
    nodeButtons->addStretch(1);
    auto* nodeRow = new QHBoxLayout;
    nodeRow->addWidget(nodesTable, 1);
    nodeRow->addLayout(nodeButtons);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(copyLabel_);
    bottom->addWidget(copyScope);
    bottom->addWidget(copyCButton);
    bottom->addWidget(copyBytesButton);
    bottom->addWidget(copyIpLinkButton);
    bottom->addStretch(1);
    bottom->addWidget(closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);
    layout->addWidget(parametersLabel);
    layout->addWidget(nodesLabel_);
    layout->addLayout(nodeRow, 3);
    layout->addWidget(planTable, 3);
    layout->addWidget(summaryLabel, 2);
    layout->addLayout(bottom);

    setTabOrder(nodesTable, addButton);
    setTabOrder(addButton, removeButton);
    setTabOrder(removeButton, planTable);
    setTabOrder(planTable, copyScope);
    setTabOrder(copyScope, copyCButton);
    setTabOrder(copyCButton, copyBytesButton);
    setTabOrder(copyBytesButton, copyIpLinkButton);
    setTabOrder(copyIpLinkButton, closeButton);

    // Resizable, never beyond the screen; its size is set where it first opens.
    setSizeGripEnabled(true);
    resize(form_.size());
}

// The width at which the plan's columns show without a sideways scroll bar.
int NetworkPlanner::PlanWidth() const {
    const QMargins margins = layout()->contentsMargins();
    return planTable->horizontalHeader()->length() + 2 * planTable->frameWidth() +
           planTable->verticalScrollBar()->sizeHint().width() + margins.left() + margins.right();
}

// The first opening: larger than the main window where the screen has room,
// as wide as the plan needs, beside the main window when it fits there, else
// over its top; never beyond the screen's available area.
void NetworkPlanner::PlaceFirstTime() {
    if (placed_ || form_.screen() == nullptr) return;
    placed_ = true;
    const QSize largest = LargestOnScreen(form_);
    setMaximumSize(largest);
    setMinimumSize(minimumSizeHint().boundedTo(largest));
    const int needed = std::max(PlanWidth(), form_.width());
    const int beside = RoomBeside(form_);
    const int width = beside >= needed ? std::min(beside, needed * 5 / 4) : needed * 5 / 4;
    // Over the main window it ends where the main window ends, so that
    // nothing more of the screen is covered.
    const int height = beside >= needed ? form_.height() * 5 / 4 : form_.height();
    const QSize wanted = QSize(width, height).boundedTo(largest);
    resize(wanted);
    move(BesideOrOverTop(form_, wanted));
}

void NetworkPlanner::FollowEdits() {
    connect(nodesTable, &QTableWidget::itemChanged, this, &NetworkPlanner::Refresh);
    // A node chosen in the plan is the one its copies are of.
    connect(planTable, &QTableWidget::itemSelectionChanged, this, [this] {
        const auto rows = planTable->selectionModel()->selectedRows();
        if (!rows.isEmpty() && !refreshing_) copyScope->setCurrentIndex(rows.front().row() + 1);
    });
}

void NetworkPlanner::Follow(const FormBoxes& boxes) {
    // The plan is at the main window's rate, samples, tolerance and bus as
    // they are now.
    const bool changed = boxes.RateText != boxes_.RateText || boxes.BusLengthText != boxes_.BusLengthText ||
                         boxes.LoopDelayText != boxes_.LoopDelayText ||
                         boxes.SamplePointText != boxes_.SamplePointText || boxes.Tolerance != boxes_.Tolerance ||
                         boxes.ThreeSamples != boxes_.ThreeSamples;
    boxes_ = boxes;
    if (changed) Refresh();
}

QString NetworkPlanner::OscillatorText() const {
    return boxes_.ModuleChosen ? QString::fromUtf8(calc::ModuleOscillatorText) : boxes_.OscillatorBoxText.trimmed();
}

calc::NetworkTexts NetworkPlanner::Texts() const {
    calc::NetworkTexts texts{.Rate = boxes_.RateText.toStdString(),
                             .ThreeSamples = boxes_.ThreeSamples,
                             .Tolerance = boxes_.Tolerance,
                             .BusLength = boxes_.BusLengthText.toStdString(),
                             .LoopDelay = boxes_.LoopDelayText.toStdString(),
                             .SamplePoint = boxes_.SamplePointText.toStdString(),
                             .Nodes = {},
                             .RefusePartReadings = false};
    for (int row = 0; row < nodesTable->rowCount(); ++row) {
        texts.Nodes.push_back(calc::NodeTexts{.Whole = std::nullopt,
                                              .Name = CellText(nodesTable, row, kName),
                                              .Oscillator = CellText(nodesTable, row, kOscillator),
                                              .Bytes = CellText(nodesTable, row, kBytes),
                                              .LoopDelay = CellText(nodesTable, row, kLoopDelay),
                                              .Clock = CellText(nodesTable, row, kClock),
                                              .Controller = CellText(nodesTable, row, kController)});
    }
    return texts;
}

void NetworkPlanner::Open() {
    Refresh();
    // Placed once; then where the user left it, at the size they gave it.
    PlaceFirstTime();
    show();
    raise();
    activateWindow();
    nodesTable->setFocus(Qt::OtherFocusReason);
    if (nodesTable->currentRow() < 0) nodesTable->setCurrentCell(0, kName);
}

void NetworkPlanner::AddNode() {
    const int row = nodesTable->rowCount();
    if (static_cast<std::size_t>(row) >= calc::MaxNetworkNodes) return;
    refreshing_ = true;
    nodesTable->insertRow(row);
    nodesTable->setItem(row, kName,
                        new QTableWidgetItem(FromUtf8(calc::DefaultNodeName(static_cast<std::size_t>(row)))));
    nodesTable->setItem(row, kOscillator, new QTableWidgetItem(OscillatorText()));
    nodesTable->setItem(row, kBytes, new QTableWidgetItem(QString()));
    nodesTable->setItem(row, kLoopDelay, new QTableWidgetItem(QString()));
    nodesTable->setItem(row, kClock, new QTableWidgetItem(QString()));
    nodesTable->setItem(row, kController, new QTableWidgetItem(QString()));
    refreshing_ = false;
    addButton->setEnabled(static_cast<std::size_t>(row + 1) < calc::MaxNetworkNodes);
    removeButton->setEnabled(nodesTable->rowCount() > 1);
    Refresh();
    // Its name is selected in its editor, so that typing replaces it.
    if (isVisible()) {
        nodesTable->setCurrentCell(row, kName);
        nodesTable->setFocus(Qt::OtherFocusReason);
        nodesTable->editItem(nodesTable->item(row, kName));
    }
}

void NetworkPlanner::RemoveNode() {
    if (nodesTable->rowCount() <= 1) return;
    const int row = nodesTable->currentRow() < 0 ? nodesTable->rowCount() - 1 : nodesTable->currentRow();
    nodesTable->removeRow(row);
    addButton->setEnabled(true);
    removeButton->setEnabled(nodesTable->rowCount() > 1);
    Refresh();
}

std::expected<calc::NetworkRequest, QString> NetworkPlanner::Request() const {
    auto request = calc::ReadNetworkTexts(Texts(), language_).Request;
    if (!request) return std::unexpected(RefusalText(request.error()));
    return *request;
}

void NetworkPlanner::Refresh() {
    if (refreshing_) return;
    refreshing_ = true;
    parametersLabel->setText(ParametersText());

    // A node that cannot be read is drawn in the warning colour; a cell read
    // only in part says how in its tooltip and above the plan.
    const calc::NetworkTextAnswer answer = calc::PlanNetworkTexts(Texts(), language_);
    notes_.clear();
    for (int row = 0; row < nodesTable->rowCount(); ++row) {
        const calc::NodeReading& reading = answer.Reading.Nodes[static_cast<std::size_t>(row)];
        const auto& node = reading.Node;
        for (const int column : {static_cast<int>(kOscillator), static_cast<int>(kLoopDelay)}) {
            QTableWidgetItem* item = nodesTable->item(row, column);
            if (item == nullptr) continue;
            const auto& notes = column == kOscillator ? reading.OscillatorNotes : reading.LoopDelayNotes;
            item->setToolTip(notes.empty() ? QString() : FromUtf8(notes.front()));
            for (const std::string& note : notes) notes_ << FromUtf8(note);
        }
        for (int column = 0; column < kNodeColumns; ++column) {
            QTableWidgetItem* item = nodesTable->item(row, column);
            if (item == nullptr) continue;
            const bool bad =
                !node && ((column == kName && node.error().Problem == calc::NodeTextProblem::BadName) ||
                          (column == kOscillator && node.error().Problem == calc::NodeTextProblem::BadOscillator) ||
                          (column == kBytes && node.error().Problem == calc::NodeTextProblem::BadBytes) ||
                          (column == kLoopDelay && node.error().Problem == calc::NodeTextProblem::BadLoopDelay) ||
                          (column == kClock && node.error().Problem == calc::NodeTextProblem::BadClock) ||
                          (column == kController && node.error().Problem == calc::NodeTextProblem::BadController) ||
                          (column == kBytes && (node.error().Problem == calc::NodeTextProblem::BadValues ||
                                                node.error().Problem == calc::NodeTextProblem::BadKnown)));
            // Only a change: a changed item resets its open editor's text.
            const QBrush brush = bad ? QBrush(kWarningColour) : QBrush();
            if (item->foreground() != brush) item->setForeground(brush);
        }
    }

    plan_.reset();
    planned_.reset();
    if (!answer.Reading.Request) {
        planTable->setRowCount(0);
        ShowMessage(RefusalText(answer.Reading.Request.error()), true);
    } else {
        ShowPlan(*answer.Reading.Request, *answer.Planned);
    }

    // The copy choices: every node, or one.
    const int chosen = copyScope->currentIndex();
    copyScope->clear();
    copyScope->addItem(Shown(calc::Msg::PlannerAllNodes, language_));
    if (planned_) {
        for (const calc::NetworkNode& node : planned_->Nodes) copyScope->addItem(FromUtf8(node.Name));
    }
    copyScope->setCurrentIndex(chosen >= 0 && chosen < copyScope->count() ? chosen : 0);
    for (QPushButton* button : {copyCButton, copyBytesButton, copyIpLinkButton}) {
        button->setEnabled(plan_.has_value());
    }
    refreshing_ = false;
}

// The main window's rate and bus as they were read ("0 m" for an empty
// length, "自动" for an empty sample point, "75 %"), or why they cannot be.
QString NetworkPlanner::ParametersText() const {
    const std::string rate = boxes_.RateText.toStdString();
    const std::string length = boxes_.BusLengthText.toStdString();
    const std::string loop = boxes_.LoopDelayText.toStdString();
    const std::string point = boxes_.SamplePointText.toStdString();
    if (const auto refusal = calc::RateRefusalMessage(rate, language_)) return FromUtf8(*refusal);
    const auto bus = calc::MakeBusRequest(length, loop, point);
    if (!bus) return FromUtf8(calc::BusRefusalMessage(bus.error(), length, loop, point, language_));
    const auto number = [](double value) { return FromUtf8(calc::FormatTrimmed(value, 6)); };
    const QString tolerance = boxes_.Tolerance ? tr("±%1 %").arg(FromUtf8(calc::TolerancePercentText())) : tr("精确");
    const QString samplePoint = bus->NetworkSamplePointPercent
                                    ? number(*bus->NetworkSamplePointPercent) + " %"
                                    : FromUtf8(std::string(calc::AutoSamplePointText(language_)));
    return tr("按主窗口的参数：%1 Kbps (%2)，总线 %3 m，环路延迟 %4 ns，采样点 %5")
        .arg(number(calc::ReadNumber(rate)), tolerance, number(bus->LengthM), number(bus->LoopDelayNs), samplePoint);
}

void NetworkPlanner::ShowPlan(const calc::NetworkRequest& request, const calc::NetworkTextPlan& planned) {
    const auto& plan = planned.Plan;
    if (!plan) {
        planTable->setRowCount(0);
        QStringList lines;
        for (const std::string& line : planned.Why) lines << FromUtf8(line);
        ShowMessage(lines.join('\n'), true);
        planned_ = request;
        return;
    }
    plan_ = *plan;
    planned_ = request;

    const std::vector<std::string> headers = calc::PlanHeaders(language_, request);
    QStringList headerTexts;
    for (const PlanColumn column : kPlanShown) headerTexts << PlanCell(headers, column, true);
    planTable->setHorizontalHeaderLabels(headerTexts);
    const auto rows = calc::PlanRows(request, *plan, language_);
    planTable->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const auto& cells = rows[static_cast<std::size_t>(r)];
        for (int c = 0; c < kPlanColumns; ++c) {
            auto* item = new QTableWidgetItem(PlanCell(cells, kPlanShown[c], false));
            item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
            planTable->setItem(r, c, item);
        }
    }

    QStringList lines;
    for (const std::string& line : calc::PlanSummaryLines(request, *plan, language_)) lines << FromUtf8(line);
    ShowMessage(lines.join('\n'), false);
    WidenToPlan();
}

// A plan wider than the dialog (other controllers' registers by name) widens
// it as far as the screen allows, so that every column shows whole; it stays
// on the screen, and it never narrows what the user made wider.
void NetworkPlanner::WidenToPlan() {
    if (!placed_ || screen() == nullptr) return;
    planTable->resizeColumnsToContents();
    const int wanted = std::min(PlanWidth(), maximumWidth());
    if (wanted <= width()) return;
    resize(wanted, height());
    const QRect area = screen()->availableGeometry();
    const QRect frame = frameGeometry();
    if (frame.right() > area.right())
        move(pos() - QPoint(std::min(frame.right() - area.right(), frame.left() - area.left()), 0));
}

void NetworkPlanner::ShowMessage(const QString& text, bool warning) {
    summaryLabel->setText(notes_.isEmpty() ? text : notes_.join('\n') + '\n' + text);
    QPalette palette;
    if (warning) palette.setColor(QPalette::WindowText, kWarningColour);
    summaryLabel->setPalette(palette);
    planTable->setAccessibleDescription(text);
}

bool NetworkPlanner::Copy(calc::Format format) {
    if (!plan_ || !planned_) return false;
    const int scope = copyScope->currentIndex();
    const std::optional<std::size_t> only =
        scope > 0 ? std::optional<std::size_t>(static_cast<std::size_t>(scope - 1)) : std::nullopt;
    const auto text = calc::PlanAs(format, *planned_, *plan_, language_, calc::DefaultInterfaceName, only);
    if (!text) return false;
    QGuiApplication::clipboard()->setText(FromUtf8(*text));
    return true;
}

bool NetworkPlanner::eventFilter(QObject* watched, QEvent* event) {
    // Not while a cell is edited: its editor has the focus then.
    if (watched == nodesTable && event->type() == QEvent::KeyPress && nodesTable->hasFocus()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Insert) {
            AddNode();
            return true;
        }
        if (key == Qt::Key_Delete) {
            RemoveNode();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void NetworkPlanner::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Back to the table the dialog was opened from.
    if (!event->spontaneous() && form_.isVisible()) form_.activateWindow();
}
