#pragma once
// The main window. Data flow of a calculation: the texts of Combo3 (kbps),
// Combo2 (MHz) and Combo1 (SJW), Option2 and Check1 -> calc::MakeTimingRequest
// -> calc::FindTimings -> calc::FormatResultRow per result -> rows 1... of
// MSFlexGrid1. A refused request leaves only the header row and a warning.
// Header presses sort the grid in place; the wheel hook scrolls it.

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QUrl;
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

    void FillResults();

    ResultsGrid* MSFlexGrid1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Image1 = nullptr;
    QFrame* Line1 = nullptr;
    QFrame* Line2 = nullptr;
    QFrame* Line3 = nullptr;
    QFrame* Line4 = nullptr;
    QFrame* Line5 = nullptr;
    QComboBox* Combo1 = nullptr;
    QComboBox* Combo2 = nullptr;
    QComboBox* Combo3 = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QRadioButton* Option3 = nullptr;
    QRadioButton* Option5 = nullptr;
    QCheckBox* Check1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void SetTabOrder();

    void Form1_Load();
    void Form1_Unload();
    void Option3_Click();
    void Option5_Click();
    void Command1_Click();
    void Command2_Click();
    void Image1_DblClick();
    void MSFlexGrid1_GotFocus();
    void MSFlexGrid1_LostFocus();
    void MSFlexGrid1_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                               int y);

    bool hooked_ = false;
};
