#pragma once
// The dialog that plans a network of nodes on one bus (网络规划): a list of
// nodes (name, oscillator, optionally the bytes a node must keep and its own
// loop delay), planned at the main window's rate, samples, tolerance and bus
// boxes as they are now, and the plan as a table (one row per node,
// calc::PlanRows) with the figures of the whole network
// (calc::PlanSummaryLines), or why no plan exists and what would help
// (calc::ExplainNoPlanLines). It plans again on every edit, here or in the
// main window's boxes, and copies one node's setting (the node chosen in the
// plan or in its scope box) or every node's as C defines, bytes or ip link
// commands. It opens beside the main window (or over its top where the
// screen has no room there), larger than it where the screen allows, and can
// be resized within the screen.

#include "export.h"
#include "formboxes.h"
#include "language.h"
#include "network.h"
#include "planfromtexts.h"

#include <QDialog>

#include <expected>
#include <optional>

class Form1;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

class NetworkPlanner final : public QDialog {
    Q_OBJECT

public:
    // boxes: the main window's boxes as they stand; Follow takes each change.
    NetworkPlanner(Form1& form, const FormBoxes& boxes, calc::Language language);

    // The main window's boxes changed: planned again where the rate, the
    // samples, the tolerance or the bus changed.
    void Follow(const FormBoxes& boxes);

    // Shows the dialog with the nodes it held last (at first one node at the
    // main window's oscillator) and focuses the node list.
    void Open();
    // Plans again from the node list and the main window's boxes.
    void Refresh();
    // Appends a node at the main window's oscillator, named after its place,
    // and starts editing its name; removes the current node (one always stays).
    void AddNode();
    void RemoveNode();
    // Copies the plan of the node chosen in copyScope (or of all) in a
    // calc::PlanAs format: C, Bytes or IpLink. False without a plan.
    bool Copy(calc::Format format);

    // The request the list and the boxes make, or the message saying why
    // they make none.
    std::expected<calc::NetworkRequest, QString> Request() const;
    // The plan shown, when there is one.
    const std::optional<calc::NetworkPlan>& Plan() const { return plan_; }

    QLabel* parametersLabel = nullptr;   // the main window's rate, tolerance and bus
    QTableWidget* nodesTable = nullptr;  // name, oscillator MHz, fixed bytes, own loop delay ns
    QPushButton* addButton = nullptr;
    QPushButton* removeButton = nullptr;
    QTableWidget* planTable = nullptr;  // one row per node
    QLabel* summaryLabel = nullptr;     // the network's figures, or why no plan
    QComboBox* copyScope = nullptr;     // all nodes, or one
    QPushButton* copyCButton = nullptr;
    QPushButton* copyBytesButton = nullptr;
    QPushButton* copyIpLinkButton = nullptr;
    QPushButton* closeButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The parts of the dialog, made in this order (the order of its children).
    void CreateNodeList();
    void CreatePlanTable();
    void CreateCopyRow();
    void LayOut();
    // Plans again on every edit of the nodes or of the main window's boxes.
    void FollowEdits();
    void ShowPlan(const calc::NetworkRequest& request, const calc::NetworkTextPlan& planned);
    // The node list's texts and the main window's boxes, for calc.
    calc::NetworkTexts Texts() const;
    void ShowMessage(const QString& text, bool warning);
    QString OscillatorText() const;
    QString ParametersText() const;
    int PlanWidth() const;
    void WidenToPlan();
    void PlaceFirstTime();

    Form1& form_;
    FormBoxes boxes_;
    calc::Language language_;
    QLabel* nodesLabel_ = nullptr;
    QLabel* copyLabel_ = nullptr;
    std::optional<calc::NetworkPlan> plan_;
    std::optional<calc::NetworkRequest> planned_;
    QStringList notes_;  // how the node cells read in part were read
    bool refreshing_ = false;
    bool placed_ = false;
};
