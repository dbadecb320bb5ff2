#pragma once
// The main window. Data flow of a calculation: the texts of rateBox (kbps),
// oscillatorBox (MHz), sjwBox and the bus boxes (m, ns, %), threeSamplesOption,
// toleranceBox and the product -> calc::CalculateTable, which refuses them or
// searches and recommends -> the grid's model keeps the calc::Table (the rows'
// texts formatted when first shown, tooltips, tint, marks of the rows unfit
// for the bus) and the hint: calc::ReadingNotes where a box's text was read
// only in part (also each box's tooltip, as it is typed, before what the box
// is for), then why nothing was found or no row is fit for the bus. A
// refused request leaves only the header row, the notes and a warning; a
// refused bus value leaves the table as it was, with a warning naming what
// was typed. A rate that reads as nothing to calculate with is refused the
// same way, and the rows shown are marked out of date. After a calculation the
// recommended row is in view. Any input change marks the rows out of date until
// the next calculation. Header presses sort the grid in place; the wheel hook
// scrolls it.

#include "bus.h"
#include "decode.h"
#include "controller.h"
#include "formboxes.h"
#include "language.h"

#include <QHash>
#include <QUrl>
#include <QWidget>

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <array>

class FitComboBox;
class InkLabel;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class ResultsGrid;

class Form1 final : public QWidget {
    Q_OBJECT

public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // Shows a refusal; a modal box by default, replaceable so that tests
    // need not block on it.
    std::function<void(const QString& title, const QString& text)> ShowWarning;
    // Opens an address with the desktop's default handler.
    std::function<void(const QUrl& url)> OpenUrl;
    // Ends the program.
    std::function<void()> EndProgram;

    // Only an http or https address with a host is ever opened.
    static bool IsWebAddress(const QUrl& url);
    // The maker's home page, opened by a left double-click on the logo and
    // named in its tooltip; the build's setting by default. An empty or
    // non-web address: no tooltip, and a double-click does nothing.
    QUrl HomePage() const { return homePage_; }
    void SetHomePage(const QUrl& url);

    void FillResults();

    // The bus the bus boxes describe, for the register check; the default
    // bus (0 m, 150 ns loop delay, the usual sample point) while they hold a
    // value 计算 would refuse.
    calc::BusRequest CurrentBus() const;
    // Opens the register check (检查寄存器值), with bytes in its fields or
    // with what they held last.
    void OpenRegisterCheck(std::optional<calc::mcp2515::Registers> bytes = std::nullopt);
    // The oscillator text a calculation reads: the module's fixed one, or
    // the chip's box.
    std::string OscillatorText() const;
    // The boxes whose texts decoded bytes depend on: the oscillator and the bus.
    std::array<QComboBox*, 4> DecodeBoxes() const;
    // Writes the entry's rate, SJW, samples and tolerance into the boxes
    // (product and oscillator as they are), calculates, selects the row of
    // timing alone and scrolls it into view, clear of keepClear (a screen
    // rectangle, such as a dialog over the window) where the table allows.
    // Returns the selected grid row; when the bus boxes hold a value 计算
    // refuses, or no row has that timing, the message, and nothing changes.
    std::expected<int, QString> ShowInTable(const calc::TableEntry& entry, const calc::TimingResult& timing,
                                            QRect keepClear = {});
    // Scrolls grid row row into view, clear of keepClear (a screen
    // rectangle) where the table allows; the selection stays as it is.
    void ScrollIntoView(int row, QRect keepClear);
    // What a box is for, said in its tooltip after any reading note.
    QString Explanation(const QWidget* box) const { return explanations_.value(box); }
    // Opens the network planner (网络规划) with the nodes it held last.
    void OpenNetworkPlanner();
    // The boxes as they stand now; BoxesChanged offers it after every change
    // of a box's text or of a choice.
    FormBoxes Snapshot() const;
    // The selected row, when the keyboard's current row is selected, kept in
    // view clear of keepClear (a screen rectangle) where the table allows.
    void KeepSelectedRowClearOf(QRect keepClear);
    // The cells of grid row row that the table shows, in screen coordinates;
    // empty when none is in view.
    QRect RowOnScreen(int row) const;

    // The controls, by what they are; their object names ("Combo3", ...)
    // are the layout's, for tests and accessibility tools.
    QGroupBox* banner = nullptr;                 // Frame2
    QLabel* titleLabel = nullptr;                // Label8
    QLabel* logo = nullptr;                      // Image1
    InkLabel* sloganLabel = nullptr;             // Label7
    QGroupBox* productFrame = nullptr;           // Frame3
    QRadioButton* moduleOption = nullptr;        // Option3
    QRadioButton* chipOption = nullptr;          // Option5
    QGroupBox* parameterFrame = nullptr;         // Frame1
    QLabel* rateLabel = nullptr;                 // Label4
    FitComboBox* rateBox = nullptr;              // Combo3
    QLabel* oscillatorLabel = nullptr;           // Label2
    FitComboBox* oscillatorBox = nullptr;        // Combo2
    QLabel* sjwLabel = nullptr;                  // Label1
    FitComboBox* sjwBox = nullptr;               // Combo1
    QLabel* samplesLabel = nullptr;              // Label6
    QRadioButton* oneSampleOption = nullptr;     // Option1
    QRadioButton* threeSamplesOption = nullptr;  // Option2
    QLabel* toleranceLabel = nullptr;            // Label9
    QCheckBox* toleranceBox = nullptr;           // Check1
    QGroupBox* busFrame = nullptr;               // Frame4
    QLabel* busLengthLabel = nullptr;            // Label10
    FitComboBox* busLengthBox = nullptr;         // Combo4
    QLabel* loopDelayLabel = nullptr;            // Label11
    FitComboBox* loopDelayBox = nullptr;         // Combo5
    QLabel* samplePointLabel = nullptr;          // Label12
    FitComboBox* samplePointBox = nullptr;       // Combo6
    QPushButton* closeButton = nullptr;          // Command1
    QPushButton* calculateButton = nullptr;      // Command2
    ResultsGrid* resultsGrid = nullptr;          // MSFlexGrid1

signals:
    // A box's text or a choice changed: the boxes as they stand now.
    void BoxesChanged(const FormBoxes& boxes);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void BindControls();
    void ConnectHandlers();
    void SetTabOrder();
    // Every editable box: the parameters, then the bus.
    std::array<FitComboBox*, 6> Boxes() const;
    void ShowReadingNote(FitComboBox* box);
    void ConnectRegisterCheck();
    // Offers a snapshot (BoxesChanged) on every change of a box or a choice.
    void ConnectSnapshot();
    std::expected<calc::BusRequest, calc::BusError> ReadBus() const;
    // The message for a refused bus box: its text and the range.
    QString BusRefusal(calc::BusError error) const;
    void ShowBoxTip(FitComboBox* box, const QString& note);
    void OnTablePaste();
    void SetHeaders(ResultsGrid& grid) const;

    void Load();
    void Unload();
    void OnModuleChosen(bool checked);
    void OnChipChosen(bool checked);
    void OnClose();
    void OnCalculate();
    void OnInputChanged();
    void OnLogoDoubleClicked();
    void OnGridFocusGained();
    void OnGridFocusLost();
    void OnGridPressed(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

    // The interface language when the window was made (translations::Current()).
    calc::Language language_;
    bool hooked_ = false;
    QHash<const QWidget*, QString> explanations_;
    QUrl homePage_;
};
