// The table's context menu and the keys that open it or copy and paste.

#include "resultsgrid.h"

#include "bitdrawingview.h"
#include "export.h"
#include "filedialog.h"
#include "linuxfiles.h"
#include "gridrows.h"
#include "utf8.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>

#include <algorithm>

BitDrawingDialog* ResultsGrid::ShowDrawing(const calc::BitDrawing& drawing, const QString& fileName,
                                           const QString& what) {
    // The same setting's drawing again: the open one, brought up to the bus
    // as it is now, rather than a second window of it.
    BitDrawingDialog* dialog = nullptr;
    for (BitDrawingDialog* open : findChildren<BitDrawingDialog*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (open->property("what").toString() == what && open->isVisible()) dialog = open;
    }
    if (dialog != nullptr) {
        dialog->view->SetDrawing(drawing);
    } else {
        dialog = new BitDrawingDialog(drawing, fileName, what, model_->Language(), this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setProperty("what", what);
        dialog->ChooseSvgFile = ChooseSvgFile;
        dialog->ShowError = ShowError;
        // Closed, the keys go back to the table it was opened from.
        connect(dialog, &QDialog::finished, this, [this] {
            if (window()->isVisible()) window()->activateWindow();
        });
    }
    // Opened from the keyboard, it takes the keys: Escape closes it.
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    dialog->closeButton->setFocus(Qt::ActiveWindowFocusReason);
    return dialog;
}

// The last entries of every menu of the table, when the window offers them:
// the network planner, then the check.
void ResultsGrid::AddCheckEntry(QMenu& menu, std::optional<calc::mcp2515::Registers> bytes) {
    if (!CheckRegisters && !PlanNetwork) return;
    if (!menu.isEmpty()) menu.addSeparator();
    if (PlanNetwork)
        menu.addAction(Opening(calc::Msg::ActionPlanNetwork, model_->Language()), this, [this] { PlanNetwork(); });
    if (CheckRegisters)
        menu.addAction(Opening(calc::Msg::ActionCheckRegisters, model_->Language()), this,
                       [this, bytes] { CheckRegisters(bytes); });
}

QMenu* ResultsGrid::CreateContextMenu(int row) {
    if (row == 0) return nullptr;
    const calc::TimingResult* setting = model_->Setting(row);
    if (setting == nullptr || !model_->Request()) {
        if (!CheckRegisters && !PlanNetwork) return nullptr;
        auto* menu = new QMenu(this);
        AddCheckEntry(*menu, std::nullopt);
        return menu;
    }
    std::vector<int> rows = SelectedRows();
    if (std::find(rows.begin(), rows.end(), row) == rows.end()) rows = {row};
    const calc::TimingRequest request = *model_->Request();
    const calc::Language language = model_->Language();
    const auto clip = [](const std::string& text) { QGuiApplication::clipboard()->setText(FromUtf8(text)); };

    auto* menu = new QMenu(this);
    QAction* copy = menu->addAction(Shown(calc::Msg::ActionCopy, language), this, [this, rows] { CopyRows(rows); });
    copy->setShortcut(QKeySequence::Copy);
    const bool one = rows.size() == 1;
    const calc::TimingResult first = *setting;
    const calc::RowTexts firstTexts = RowTexts(rows.front());
    menu->addAction(Shown(calc::Msg::ActionCopyC, language), this,
                    [=] { clip(calc::SettingAsC(request, first, firstTexts, language)); })
        ->setEnabled(one);
    std::vector<calc::TimingResult> settings;
    for (int r : rows) {
        if (const calc::TimingResult* s = model_->Setting(r)) settings.push_back(*s);
    }
    menu->addAction(Shown(calc::Msg::ActionCopyBytes, language), this, [=] {
        // One line per row, separated by commas, ready for a C array.
        std::string text;
        for (const calc::TimingResult& s : settings) {
            if (!text.empty()) text += ",\n";
            text += calc::SettingAsBytes(s);
        }
        clip(text);
    });
    menu->addAction(Shown(calc::Msg::ActionCopyIpLink, language), this,
                    [=] { clip(calc::SettingAsIpLink(request, first, language)); })
        ->setEnabled(one);
    // What else Linux is told for the row, beside the command.
    for (const auto& [file, action] : {std::pair{calc::LinuxFile::Networkd, calc::Msg::ActionCopyNetworkd},
                                       std::pair{calc::LinuxFile::Interfaces, calc::Msg::ActionCopyInterfaces},
                                       std::pair{calc::LinuxFile::Overlay, calc::Msg::ActionCopyOverlay}}) {
        menu->addAction(Shown(action, language), this,
                        [=] { clip(calc::SettingAsLinuxFile(file, request, first, language, {})); })
            ->setEnabled(one);
    }
    const calc::BitDrawing drawing = calc::DescribeBitDrawing(request, model_->Bus(), first, language);
    const QString drawingFile = QString::fromStdString(calc::BitDrawingFileName(first));
    menu->addAction(Shown(calc::Msg::ActionCopySvg, language), this, [=] { CopyDrawingSvg(DrawingSvg(drawing)); })
        ->setEnabled(one);
    const QString drawingWhat =
        FromUtf8(calc::CellText(firstTexts, calc::Column::Segments) + ", " + calc::SettingAsBytes(first));
    menu->addAction(tr("位时序图…"), this, [=, this] { ShowDrawing(drawing, drawingFile, drawingWhat); })
        ->setEnabled(one);
    menu->addSeparator();
    menu->addAction(Opening(calc::Msg::ActionExportCsv, language), this, [this] {
        const QString path = ChooseCsvFile();
        if (!path.isEmpty()) SaveFile(path, CsvText(), ShowError);
    });
    menu->addAction(Opening(calc::Msg::ActionExportSvg, language), this,
                    [=, this] { SaveFile(ChooseSvgFile(drawingFile), DrawingSvg(drawing), ShowError); })
        ->setEnabled(one);
    AddCheckEntry(*menu, calc::mcp2515::Registers{first.Cnf1, first.Cnf2, first.Cnf3});
    return menu;
}

void ResultsGrid::contextMenuEvent(QContextMenuEvent* event) {
    QModelIndex index = event->reason() == QContextMenuEvent::Mouse
                            ? indexAt(viewport()->mapFromGlobal(event->globalPos()))
                            : currentIndex();
    // Off the rows, only a press in the cells' area (an empty table's) has a
    // menu; the header's presses sort.
    const bool inCells = event->reason() != QContextMenuEvent::Mouse ||
                         viewport()->rect().contains(viewport()->mapFromGlobal(event->globalPos()));
    QMenu* menu = index.isValid() ? CreateContextMenu(GridRow(index.row()))
                  : inCells       ? CreateContextMenu(Rows())
                                  : nullptr;
    if (menu == nullptr) return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPoint at = event->globalPos();
    if (event->reason() != QContextMenuEvent::Mouse) {
        at = viewport()->mapToGlobal(index.isValid() ? visualRect(index).center() : QPoint(8, 8));
    }
    menu->popup(at);
    event->accept();
}

void ResultsGrid::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        CopyRows();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste) && Paste) {
        Paste();
        event->accept();
        return;
    }
    // The item view takes these keys for itself; they open the menu of the
    // current row, as everywhere else on the desktop.
    if (event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, visualRect(currentIndex()).center(),
                               viewport()->mapToGlobal(visualRect(currentIndex()).center()));
        contextMenuEvent(&menu);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}
