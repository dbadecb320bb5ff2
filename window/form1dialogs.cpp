// What the dialogs get from the main window: a snapshot of its boxes after
// every change, and the places of its rows on the screen.

#include "form1.h"

#include "controls.h"
#include "gridrows.h"
#include "resultsgrid.h"

#include <QCheckBox>
#include <QRadioButton>

FormBoxes Form1::Snapshot() const {
    return FormBoxes{.RateText = rateBox->currentText(),
                     .OscillatorBoxText = oscillatorBox->currentText(),
                     .OscillatorText = OscillatorText(),
                     .SjwText = sjwBox->currentText(),
                     .ModuleChosen = moduleOption->isChecked(),
                     .ChipChosen = chipOption->isChecked(),
                     .ThreeSamples = threeSamplesOption->isChecked(),
                     .Tolerance = toleranceBox->checkState() == Qt::Checked,
                     .BusLengthText = busLengthBox->currentText(),
                     .LoopDelayText = loopDelayBox->currentText(),
                     .SamplePointText = samplePointBox->currentText(),
                     .Bus = CurrentBus()};
}

void Form1::ConnectSnapshot() {
    // After the window's own handlers, so that a dialog sees what they made
    // of the change (the module's oscillator written into its box).
    const auto offer = [this] { emit BoxesChanged(Snapshot()); };
    for (FitComboBox* box : Boxes()) connect(box, &QComboBox::editTextChanged, this, offer);
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{moduleOption, chipOption, oneSampleOption,
                                                                           threeSamplesOption, toleranceBox}) {
        connect(button, &QAbstractButton::toggled, this, offer);
    }
}

void Form1::KeepSelectedRowClearOf(QRect keepClear) {
    const QModelIndex current = resultsGrid->currentIndex();
    if (current.isValid() && resultsGrid->selectionModel()->isRowSelected(current.row(), {})) {
        ScrollIntoView(GridRow(current.row()), keepClear);
    }
}

QRect Form1::RowOnScreen(int row) const {
    const ResultsGrid& grid = *resultsGrid;
    const QModelIndex first = grid.model()->index(DataIndex(row), 0);
    const QModelIndex last = grid.model()->index(DataIndex(row), grid.model()->columnCount() - 1);
    const QRect cells = grid.visualRect(first).united(grid.visualRect(last)).intersected(grid.viewport()->rect());
    if (cells.isEmpty()) return {};
    return QRect(grid.viewport()->mapToGlobal(cells.topLeft()), cells.size());
}
