#pragma once
// The dialog that checks register bytes an engineer already has: CNF1, CNF2
// and CNF3 in three fields, typed or pasted (a whole register text pasted into
// any field fills all three), and below them what the bytes do at the main
// window's oscillator and bus: calc::DecodedLines, each broken rule first and
// in a warning colour. Its button puts the achieved rate, SJW and samples
// into the main window, calculates and selects the matching row. It never
// changes the main window's parameters for bytes it cannot show there.

#include "controller.h"
#include "decode.h"
#include "language.h"

#include <QDialog>

#include <array>
#include <optional>

class BitDrawingView;
class Form1;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

class RegisterCheck final : public QDialog {
    Q_OBJECT

public:
    RegisterCheck(Form1& form, calc::Language language);

    // Fills the fields with bytes (or keeps what they hold), shows the dialog
    // and focuses CNF1.
    void Open(std::optional<calc::mcp2515::Registers> bytes = std::nullopt);
    // Decodes the fields again at the main window's present oscillator and
    // bus; called whenever either may have changed.
    void Refresh();
    // The button's action: see the class comment. Returns whether the row was
    // shown; when not, the dialog says why and the main window is unchanged.
    bool ShowInTable();

    // The bytes the fields hold, when all three read as bytes.
    std::optional<calc::mcp2515::Registers> Bytes() const;
    // The oscillator the bytes are decoded at (Hz), when the main window's is usable.
    std::optional<double> OscillatorHz() const;
    // What the bytes decode to, when the fields and the oscillator are usable.
    std::optional<calc::DecodedSetting> Decoded() const;

    std::array<QLineEdit*, 3> fields{};     // CNF1, CNF2, CNF3
    QLabel* oscillatorLabel = nullptr;      // the oscillator the bytes are read at
    QLabel* summaryLabel = nullptr;         // rules broken or obeyed, or what is missing
    BitDrawingView* drawingView = nullptr;  // the decoded bit, drawn; empty when nothing decodes
    QTextEdit* linesView = nullptr;         // the decoded lines, read-only
    QLabel* statusLabel = nullptr;          // what the button did
    QPushButton* showButton = nullptr;      // 在表中显示
    QPushButton* closeButton = nullptr;     // 关闭

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void OnFieldEdited(int index, const QString& text);
    void ShowLines(const QStringList& lines, int warnings);
    void SetStatus(const QString& text);

    Form1& form_;
    calc::Language language_;
};
