#pragma once

#include "bitdrawing.h"
#include "controller.h"
#include "sortorder.h"
#include "language.h"
#include "resultsmodel.h"

#include <QAccessible>
#include <QTableView>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class BitDrawingDialog;
class QLabel;
class QMenu;

// The results table: a QTableView over ResultsModel that offers the grid
// operations the window needs. Grid rows count the header as row 0; sizes and
// mouse positions are in twips.
class ResultsGrid final : public QTableView, private QAccessible::ActivationObserver {
    Q_OBJECT

public:
    enum class SortMode { GenericAscending = 1, GenericDescending = 2 };

    explicit ResultsGrid(QWidget* parent = nullptr);
    ~ResultsGrid() override;

    int Rows() const { return model_->GridRows(); }
    void SetRows(int rows) { model_->SetGridRows(rows); }
    int Cols() const { return model_->GridCols(); }
    void SetCols(int cols);

    const std::string& TextMatrix(int row, int col) const { return model_->Text(row, col); }
    void SetTextMatrix(int row, int col, std::string text);
    void SetRowTexts(int row, std::span<std::string> texts) { model_->SetRowTexts(row, 0, texts); }
    // With redraw off, changes are shown all at once when it is switched on
    // again; the first visible row stays where it was, as far as it can.
    void SetRedraw(bool on);

    // Splits text at each "|" into the header cells of columns 0, 1, 2...
    void SetFormatString(std::string_view text);

    int ColWidth(int col) const;
    void SetColWidth(int col, int twips);
    // Row 0 is the header row.
    int RowHeight(int row) const;
    void SetRowHeight(int row, int twips);

    void SetWordWrap(bool on);
    void SetColAlignmentCentre(int col);
    Qt::Alignment ColAlignment(int col) const;
    void SetColReading(int col, calc::CellReading reading);

    int Col() const { return currentCol_; }
    void SetCol(int col) { currentCol_ = col; }
    // Reorders all data rows by the text of the current column.
    void Sort(SortMode mode);

    // First data row shown at the top. SetTopRow refuses (returns false) a
    // row outside 1 ... Rows() - 1; beyond the last full page the view's own
    // scrolling limit holds.
    int TopRow() const;
    bool SetTopRow(int row);

    ResultsModel* Model() const { return model_; }

    // The selected data rows (grid rows), top to bottom as shown.
    std::vector<int> SelectedRows() const;
    // The eight shown texts of grid row row.
    calc::RowTexts RowTexts(int row) const;

    // Copies rows (the selection when empty) as tab-separated text with a
    // header line, for a spreadsheet.
    void CopyRows(std::vector<int> rows = {});
    // The whole table as the CSV file holds it: UTF-8 with a byte order mark.
    std::string CsvText() const;
    // Writes the whole table as CSV to path, all or nothing: a failed write
    // leaves no partial file. Returns false and says why in error.
    bool ExportCsv(const QString& path, QString* error = nullptr) const;

    // Where the empty area shows the model's hint, in viewport pixels: below
    // the last row (the whole area for no rows); empty when there is no hint
    // or it does not fit whole below the rows shown.
    QRect HintRect() const;
    // The line under the rows that shows the hint whenever the rows leave no
    // room for it below them: hidden otherwise. The rows scroll above it.
    QLabel* HintStrip() const { return hintStrip_; }

    // Builds the context menu for grid row row (the selection when row is in
    // it, else that row alone), ending in 检查寄存器值… with the row's bytes
    // when CheckRegisters is set. A row without a setting (the start-up
    // table's blank rows, or row Rows() for the empty area) gets only
    // 检查寄存器值…, or no menu without CheckRegisters; the header row never
    // has one. The caller owns the menu.
    QMenu* CreateContextMenu(int row);

    // Opens the register check, with a row's bytes or none; unset, the menu
    // does not offer it.
    std::function<void(std::optional<calc::mcp2515::Registers> bytes)> CheckRegisters;
    // Opens the network planner (网络规划…, just before 检查寄存器值… in
    // every menu); unset, the menu does not offer it.
    std::function<void()> PlanNetwork;
    // Ctrl+V on the table; unset, the key does nothing.
    std::function<void()> Paste;

    // Asks where to export the CSV file ("" cancels); a save dialog by default,
    // replaceable so that tests need not block on it.
    std::function<QString()> ChooseCsvFile;
    // Asks where to save a row's drawing as SVG, from a suggested name (""
    // cancels); replaceable as ChooseCsvFile.
    std::function<QString(const QString& suggested)> ChooseSvgFile;
    // Opens the popup with a row's drawing (复制为 SVG, 导出 SVG…), titled
    // with what it draws; it deletes itself when closed.
    BitDrawingDialog* ShowDrawing(const calc::BitDrawing& drawing, const QString& fileName,
                                  const QString& what = QString());
    // Tells the user that something failed; a message box by default.
    std::function<void(const QString& text)> ShowError;

signals:
    void FocusGained();
    void FocusLost();
    // A mouse press in the header or the cells, in twips from the grid's
    // top-left corner (the header's top-left, before any scrolling).
    void MousePressed(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void updateGeometries() override;

private:
    // The description is made for a screen reader only: while none listens
    // it is marked out of date, and made when one starts.
    void UpdateDescription();
    void MakeDescription();
    void accessibilityActiveChanged(bool active) override;
    // The model's hint as drawn: numbers and their units kept on one line.
    QString HintText() const;
    void AddCheckEntry(QMenu& menu, std::optional<calc::mcp2515::Registers> bytes);
    // The save dialog and the message box ChooseCsvFile and ShowError start with.
    void SetDefaultExportHooks();
    // The hint strip, hidden until a hint needs it.
    void CreateHintStrip();
    // The strip's height for the present hint and rows: 0 while the hint fits
    // below the rows or there is none.
    int HintStripHeight() const;

    ResultsModel* model_;
    std::vector<Qt::Alignment> alignments_;
    std::vector<calc::CellReading> readings_;
    int currentCol_ = 0;
    bool redraw_ = true;
    int savedTopRow_ = 1;
    QLabel* hintStrip_ = nullptr;
    bool descriptionStale_ = false;
};

// The layout the window gives the grid at start-up: 16 rows and 8 columns,
// the eight headers, the column widths, a two-line header, word wrap and
// centred cells; the headers in language.
void ApplyStartupLayout(ResultsGrid& grid, calc::Language language = calc::Language::Chinese);
