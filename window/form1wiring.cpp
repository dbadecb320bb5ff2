// The signals, keys and event filters that lead to Form1's handlers.

#include "form1.h"

#include "controls.h"
#include "gridrows.h"
#include "headersort.h"
#include "keys.h"
#include "resultsgrid.h"
#include "wheelhook.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

void Form1::ConnectHandlers() {
    // toggled, not clicked: keyboard, accessibility actions and code select
    // an option too, and each change must run its handler once.
    connect(moduleOption, &QRadioButton::toggled, this, &Form1::OnModuleChosen);
    connect(chipOption, &QRadioButton::toggled, this, &Form1::OnChipChosen);
    connect(closeButton, &QPushButton::clicked, this, &Form1::OnClose);
    connect(calculateButton, &QPushButton::clicked, this, &Form1::OnCalculate);
    connect(resultsGrid, &ResultsGrid::FocusGained, this, &Form1::OnGridFocusGained);
    connect(resultsGrid, &ResultsGrid::FocusLost, this, &Form1::OnGridFocusLost);
    connect(resultsGrid, &ResultsGrid::MousePressed, this, &Form1::OnGridPressed);
    // Rows on screen go out of date as soon as an input changes.
    for (FitComboBox* box : Boxes()) {
        connect(box, &QComboBox::editTextChanged, this, &Form1::OnInputChanged);
        connect(box, &QComboBox::editTextChanged, this, [this, box] { ShowReadingNote(box); });
    }
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{moduleOption, chipOption, oneSampleOption,
                                                                           threeSamplesOption, toleranceBox}) {
        connect(button, &QAbstractButton::toggled, this, &Form1::OnInputChanged);
    }

    logo->installEventFilter(this);
    // Enter presses a focused button and calculates from a box; the box's
    // line edit sees the key first.
    for (QWidget* widget : std::initializer_list<QWidget*>{closeButton, calculateButton, moduleOption, chipOption,
                                                           oneSampleOption, threeSamplesOption, toleranceBox}) {
        widget->installEventFilter(this);
    }
    for (FitComboBox* box : Boxes()) {
        box->installEventFilter(this);
        box->lineEdit()->installEventFilter(this);
    }
}

void Form1::OnGridFocusGained() { wheelhook::SetActiveGrid(resultsGrid); }

void Form1::OnGridFocusLost() { wheelhook::SetActiveGrid(nullptr); }

void Form1::OnGridPressed(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    ResultsGrid& grid = *resultsGrid;
    if (y > grid.RowHeight(0)) return;
    headersort::HeaderMouseDown(grid, x, y);
    // The offset the view had means nothing in the new order: show the row
    // the user chose where it now stands, else the recommended one, else the top.
    const QModelIndex current = grid.currentIndex();
    int row = -1;
    if (current.isValid() && grid.selectionModel()->isRowSelected(current.row(), {})) {
        row = GridRow(current.row());
    } else if (const auto selected = grid.SelectedRows(); !selected.empty()) {
        row = selected.front();
    } else {
        for (int r = GridRow(0); r < grid.Rows() && row < 0; ++r) {
            if (grid.Model()->IsRecommended(r)) row = r;
        }
    }
    if (row < 0) {
        grid.scrollToTop();
        return;
    }
    grid.scrollTo(grid.model()->index(DataIndex(row), 1), QAbstractItemView::PositionAtCenter);
}

void Form1::closeEvent(QCloseEvent* event) {
    Unload();
    QWidget::closeEvent(event);
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == logo && event->type() == QEvent::MouseButtonDblClick) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) OnLogoDoubleClicked();
        return true;
    }
    if (IsEnterKey(event)) {
        if (watched == calculateButton || watched == closeButton) {
            static_cast<QPushButton*>(watched)->click();
            return true;
        }
        for (FitComboBox* box : Boxes()) {
            if (watched == box || watched == box->lineEdit()) {
                OnCalculate();
                return true;
            }
        }
        // On a focused option or the check box as well, as in a dialog.
        for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
                 moduleOption, chipOption, oneSampleOption, threeSamplesOption, toleranceBox}) {
            if (watched == button) {
                OnCalculate();
                return true;
            }
        }
    }
    // A combo box turns its list by wheel only while it has the focus.
    if (event->type() == QEvent::Wheel) {
        for (FitComboBox* box : Boxes()) {
            if (watched == box && !box->hasFocus()) {
                event->ignore();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::ConnectRegisterCheck() {
    resultsGrid->CheckRegisters = [this](std::optional<calc::mcp2515::Registers> bytes) { OpenRegisterCheck(bytes); };
    resultsGrid->Paste = [this] { OnTablePaste(); };
    resultsGrid->PlanNetwork = [this] { OpenNetworkPlanner(); };
}
