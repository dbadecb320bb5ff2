#pragma once
// The dialog that checks register bytes an engineer already has: CNF1, CNF2
// and CNF3 in three fields, and below them what the bytes do at the main
// window's oscillator and bus: calc::DecodedLines, the warnings first and in
// a warning colour. It only reads and shows bytes; its button asks the main
// window (Form1::ShowInTable) to list their timing and select its row.
//
// Typing takes the hexadecimal digits of one byte ("0x" allowed before them)
// and moves on to the next field after two; a blank or comma after a digit
// moves on too. A whole register text (03 BC 01, 0x03, 0xBC, 0x01, 03BC01 or
// C defines) is split into the three fields when pasted, or on Enter.
//
// A text with several sets of values (a whole driver header) fills the
// fields with the first set and shows a chooser between the oscillator line
// and the fields, one item per set with its verdict (calc::CheckRegisterSets);
// choosing one shows its lines, decoded at the oscillator its name claims and
// against the rate it claims. Typing into a field puts the chooser away.
//
// Its size is fixed, and never larger than the main window: the lines
// scroll and wrap instead of widening it. Between the oscillator line and
// the fields there is room for one more line of controls, and above the
// lines for a strip of up to 80 pixels; either takes its height from the
// lines' area.

#include "controller.h"
#include "decode.h"
#include "formboxes.h"
#include "language.h"
#include "linuxtext.h"
#include "registerpaste.h"
#include "registertext.h"
#include "setcheck.h"

#include <QDialog>

#include <array>
#include <optional>
#include <vector>

class BitDrawingView;
class Form1;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QVBoxLayout;

class RegisterCheck final : public QDialog {
    Q_OBJECT

public:
    // boxes: the main window's boxes as they stand; Follow takes each change.
    RegisterCheck(Form1& form, const FormBoxes& boxes, calc::Language language);

    // The main window's boxes changed: decoded again where the oscillator,
    // the product or the bus changed.
    void Follow(const FormBoxes& boxes);
    // How a text's sets are judged here: at the main window's oscillator
    // (16 MHz while it is unusable), each against the rate it claims.
    static calc::RegisterTextOptions CheckOptions(const FormBoxes& boxes);

    // Fills the fields with bytes (or keeps what they hold), shows the dialog
    // beside the main window (over it where the screen has no room) and
    // focuses CNF1.
    void Open(std::optional<calc::mcp2515::Registers> bytes = std::nullopt);
    // Decodes the fields again at the main window's present oscillator and
    // bus; called whenever either may have changed.
    void Refresh();
    // The button's action: the main window calculates the bytes' rate, SJW
    // and samples and selects their row; the status line says what was done
    // (a tolerance ticked, a row with other bytes of the same timing) or why
    // nothing was. Returns whether the row was shown.
    bool ShowInTable();

    // Takes a whole register text as a paste does: its one set of values into
    // the fields, or with several the first into the fields and all into the
    // chooser. Returns whether the text held a set.
    bool TakeRegisterText(const QString& text);
    // Takes a text already read and judged (calc::CheckRegisterText at
    // CheckOptions): its one set into the fields, or its sets into the chooser.
    void TakeSets(calc::CheckedRegisterText read);
    // Linux's own text (ip -details, ip link, a .network file): the first
    // interface with a timing into the fields, what it runs in the status.
    bool TakeLinuxText(const QString& text);
    // Shows set index (of the chooser's items) in the fields and the lines.
    void ChooseSet(int index);

    // The bytes the fields hold, when all three read as bytes.
    std::optional<calc::mcp2515::Registers> Bytes() const;
    // The oscillator the bytes are decoded at (Hz), when the main window's is usable.
    std::optional<double> OscillatorHz() const;
    // What the bytes decode to, when the fields and the oscillator are usable.
    std::optional<calc::DecodedSetting> Decoded() const;

    std::array<QLineEdit*, 3> fields{};     // CNF1, CNF2, CNF3
    QLabel* oscillatorLabel = nullptr;      // the oscillator the bytes are read at
    QLabel* setLabel = nullptr;             // "设置：", beside the chooser
    QComboBox* setChooser = nullptr;        // a header's sets with their verdicts; hidden for one
    QLabel* summaryLabel = nullptr;         // rules broken or obeyed, the bus, or what is missing
    BitDrawingView* drawingView = nullptr;  // the decoded bit, drawn; empty when nothing decodes
    QTextEdit* linesView = nullptr;         // the decoded lines, read-only
    QLabel* statusLabel = nullptr;          // what the button did; its place is kept when empty
    QPushButton* showButton = nullptr;      // 在表中显示
    QPushButton* closeButton = nullptr;     // 关闭
    // The dialog's rows, top to bottom: the oscillator, the fields, the hint,
    // the summary, the drawing, the lines (stretching), the status and the
    // buttons.
    QVBoxLayout* rows = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void CreateSetChooser();
    void CheckSets();
    void ForgetSets();
    // One of the interfaces of Linux's text last pasted: its registers in
    // the fields, what it runs in the status.
    void ShowInterface(std::size_t index);
    // The chosen set, while the fields still hold its bytes.
    const calc::CheckedSet* ActiveSet() const;
    // The sets of the text last pasted, judged; none while there is none.
    const std::vector<calc::CheckedSet>& Sets() const;
    void CreateFields();
    void CreateTexts();
    void CreateButtons();
    void LayOut();
    void MoveClearOf(int row);
    void PlaceBesideForm();

    bool OnFieldKey(int index, const QKeyEvent& key);
    void OnFieldEdited(int index, const QString& text);
    void OnFieldEnter(int index);
    void MoveOn(int index);
    void SetBytes(const calc::mcp2515::Registers& bytes);

    void ShowOscillator();
    void ShowUndecodable();
    void ShowDecoded(const calc::DecodedSetting& decoded);
    void ShowLines(const QStringList& lines, int warnings);
    void SetStatus(const QString& text);

    Form1& form_;
    FormBoxes boxes_;
    calc::Language language_;
    // The text last pasted, when it held several sets, with the verdicts at
    // the main window's present oscillator and bus.
    std::optional<calc::CheckedRegisterText> text_;
    // The interfaces of Linux's text last pasted, as checked when pasted.
    std::vector<calc::CheckedInterface> interfaces_;
    bool placed_ = false;
    // A key other than a paste is down in a field: the edits meanwhile are
    // typing; any other edit is a paste (keys, menu, middle button, drop).
    bool typing_ = false;
    bool character_ = false;  // the key down types a character the field takes
};
