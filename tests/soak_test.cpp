// A long random session with the window, driven through Qt's input path as a
// user, a keyboard and a screen reader drive it: typing and pasting into the
// boxes, switching the options, calculating, sorting, scrolling, selecting
// and copying. After every action the window must agree with a model of what
// the user has done, and after every calculation the table must hold exactly
// what calc gives for the texts in the boxes: the rows, the recommended row,
// the marks of the rows unfit for the bus and the hint when none is fit.
//
// QUILLON_SOAK_SEED picks the random sequence and QUILLON_SOAK_ACTIONS its
// length; a failure names the seed, the failing action and the ones before it.

#include "bus.h"
#include "decode.h"
#include "explain.h"
#include "export.h"
#include "sortorder.h"
#include "headersort.h"
#include "messages.h"
#include "reading.h"
#include "registercheck.h"
#include "testsupport.h"
#include "timing.h"
#include "wheelhook.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAbstractItemView>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QClipboard>
#include <QMenu>
#include <QRegularExpression>
#include <QTextEdit>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QGuiApplication>
#include <QScrollBar>
#include <qpa/qwindowsysteminterface.h>
#include <QtTest>

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr unsigned kDefaultSeed = 20515;
constexpr int kDefaultActions = 4000;
constexpr int kHistory = 20;

using Table = std::vector<std::vector<std::string>>;

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

bool HasNanOrInf(const QString& text) {
    return text.contains("nan", Qt::CaseInsensitive) || text.contains("inf", Qt::CaseInsensitive);
}

// How the grid reads a column's cells when it sorts them.
calc::CellReading ReadingOf(int col) {
    if (col >= 1 && col <= 3) return calc::CellReading::Hexadecimal;
    if (col == 4) return calc::CellReading::Text;
    return calc::CellReading::Decimal;
}

// What the user has set, as far as the window should show it.
struct Inputs {
    QString rate = "125";
    QString oscillator = "16";
    QString sjw = "1";
    QString busLength = "0";
    QString loopDelay = "150";
    QString samplePoint = "自动";
    bool module = true;
    bool threeSamples = false;
    bool tolerance = false;

    bool operator==(const Inputs&) const = default;
};

// Turns the wheel over a point of the window, through the window system.
void WheelAt(QWidget* window, QPoint local, int deltaY) {
    QWindowSystemInterface::handleWheelEvent(window->windowHandle(), QPointF(local),
                                             QPointF(window->mapToGlobal(local)), QPoint(), QPoint(0, deltaY));
    QCoreApplication::processEvents();
}

// Types text into the focused widget, one key per character. Characters
// beyond ASCII arrive as keys that carry only their text, as a keyboard
// layout or an input method gives them.
void Type(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, c.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

// The offscreen platform says so each time a drop-down list opens; hundreds
// of such lines would bury whatever else the run reports.
QtMessageHandler previousHandler = nullptr;
void QuietOffscreenPopups(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && (text == "This plugin does not support raise()" ||
                                 text == "This plugin does not support grabbing the keyboard")) {
        return;
    }
    previousHandler(type, context, text);
}

}  // namespace

class Soak {
public:
    Soak(unsigned seed, FormUnderTest& t) : random_(seed), t_(t), form_(t.form), grid_(t.Grid()) {
        table_ = AllRows(grid_);
    }

    // Runs one random action and checks the window afterwards; false with
    // Failure() set when something is wrong.
    bool Step(int index);
    QString Failure() const { return failure_; }
    QString History() const {
        QStringList lines;
        for (const QString& line : history_) lines << "  " + line;
        return lines.join('\n');
    }
    int Calculations() const { return calculations_; }
    int Refusals() const { return refusals_; }
    int EmptyResults() const { return empty_; }

private:
    // Actions.
    bool TypeIntoBox();
    bool ChooseOption();
    bool Calculate();
    bool PressHeaderSection();
    bool TurnWheel();
    bool SelectRows();
    bool CopyRows();
    bool MoveFocus();
    bool PressClose();
    bool KeysInTable();
    bool StepFocusedBox();
    bool ChooseFromList();
    // The register check, in its own section below.
    bool CheckRegisterValues();

    // Checks.
    bool CheckInputs();
    bool CheckHeaders();
    bool CheckCalculation(int warningsBefore);
    bool CheckSortedBy(int col, bool descending, const Table& before);
    bool CheckTableUnchanged();
    bool CheckBusMarks();
    bool CheckRegisterLines(const RegisterCheck& dialog);
    // The bus the typed bus boxes describe; the default one while they hold a
    // value a calculation would refuse (as the register check judges it).
    calc::BusRequest InputBus() const { return TypedBus().value_or(calc::BusRequest{}); }
    std::expected<calc::BusRequest, calc::BusError> TypedBus() const {
        return calc::MakeBusRequest(inputs_.busLength.toStdString(), inputs_.loopDelay.toStdString(),
                                    inputs_.samplePoint.toStdString());
    }
    bool PressShowInTable(RegisterCheck& dialog);
    bool TypeIntoRegisterField(RegisterCheck& dialog);
    QString RandomRegisterText();
    std::optional<calc::mcp2515::Registers> FieldBytes() const;
    std::optional<double> DialogOscillatorHz() const;
    std::multiset<std::vector<std::string>> SelectedTexts() const {
        std::multiset<std::vector<std::string>> texts;
        for (int row : grid_.SelectedRows()) texts.insert(table_[static_cast<std::size_t>(row)]);
        return texts;
    }

    // A text of the program's without what the user typed, which hints quote.
    QString Own(QString text) const {
        for (const Inputs* inputs : {&inputs_, &lastCalculation_}) {
            for (const QString* typed : {&inputs->rate, &inputs->oscillator, &inputs->sjw, &inputs->busLength,
                                         &inputs->loopDelay, &inputs->samplePoint}) {
                if (!typed->isEmpty()) text.remove(*typed);
            }
        }
        return text;
    }

    bool Fail(const QString& what) {
        failure_ = what;
        return false;
    }

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool Chance(int percent) { return Pick(100) < percent; }
    template <class T>
    const T& PickFrom(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(Pick(static_cast<int>(items.size())))];
    }
    QString RandomText(int length, const QString& alphabet);
    QString TextFor(const FitComboBox* box);
    void Log(const QString& line) {
        history_.push_back(QString("#%1 ").arg(index_) + line);
        if (history_.size() > kHistory) history_.pop_front();
    }
    QString& Text(const FitComboBox* box) {
        return box == form_.rateBox         ? inputs_.rate
               : box == form_.oscillatorBox ? inputs_.oscillator
               : box == form_.sjwBox        ? inputs_.sjw
               : box == form_.busLengthBox  ? inputs_.busLength
               : box == form_.loopDelayBox  ? inputs_.loopDelay
                                            : inputs_.samplePoint;
    }
    std::vector<FitComboBox*> Boxes() const {
        return {form_.rateBox,      form_.oscillatorBox, form_.sjwBox,
                form_.busLengthBox, form_.loopDelayBox,  form_.samplePointBox};
    }

    std::mt19937 random_;
    FormUnderTest& t_;
    Form1& form_;
    ResultsGrid& grid_;
    Inputs inputs_;
    // The inputs of the last calculation that produced rows.
    std::optional<Inputs> calculated_;
    // The inputs of the last calculation, whatever it gave.
    Inputs lastCalculation_;
    // The table after the last action that may change it.
    Table table_;
    // The texts of the selected rows and of the recommended row, which a
    // sort must carry along with their rows.
    std::multiset<std::vector<std::string>> selectedTexts_;
    std::vector<std::string> recommendedTexts_;
    // Wheel turns not yet a whole step, as the table's wheel hook adds them.
    int pendingWheel_ = 0;
    // What the register check's fields hold, as the user left them.
    std::array<QString, 3> registerFields_;
    std::deque<QString> history_;
    QString failure_;
    int index_ = 0;
    int calculations_ = 0;
    int refusals_ = 0;
    int empty_ = 0;
};

QString Soak::RandomText(int length, const QString& alphabet) {
    QString text;
    for (int i = 0; i < length; ++i) text += alphabet[Pick(static_cast<int>(alphabet.size()))];
    return text;
}

QString Soak::TextFor(const FitComboBox* box) {
    const int kind = Pick(100);
    if (kind < 55) {
        // An item of the box's own list.
        return box->itemText(Pick(box->count()));
    }
    if (kind < 75) {
        static const std::vector<QString> rates = {"83.333", "33.3", "10.5", "666", "125.0",
                                                   "0.5",    "1000", "3",    "1e3", " 1 25"};
        static const std::vector<QString> oscillators = {"8",  "10", "12",     "20",   "24",
                                                         "25", "4",  "7.3728", "16.0", "40"};
        static const std::vector<QString> sjws = {"2.5", "0.6", "4.5", "1.5", "3.49", "0", "5", "4.51", "-1"};
        static const std::vector<QString> lengths = {"5",   "7.5",  "20",   "37.5", "1e3",
                                                     "0.0", "5000", "12 m", "-0",   "-1"};
        static const std::vector<QString> delays = {"0", "120", "300", "62.5", "1000", "250 ns", "1e5", "-10"};
        static const std::vector<QString> points = {"80",   "50",   "100",    "75 %", "49.9", "100.1",
                                                    "auto", "AUTO", " 自动 ", "Auto", "87.5%"};
        return PickFrom(box == form_.rateBox         ? rates
                        : box == form_.oscillatorBox ? oscillators
                        : box == form_.sjwBox        ? sjws
                        : box == form_.busLengthBox  ? lengths
                        : box == form_.loopDelayBox  ? delays
                                                     : points);
    }
    if (kind < 90) {
        static const std::vector<QString> garbage = {"abc",
                                                     "1e400",
                                                     "-5",
                                                     "",
                                                     "\u0663",
                                                     "1,5",
                                                     "-0",
                                                     "0",
                                                     "1e-400",
                                                     "0x10",
                                                     "+125",
                                                     ".5",
                                                     "5.",
                                                     "e5",
                                                     ".e5",
                                                     "nan",
                                                     "inf",
                                                     "-inf",
                                                     "\u4e00\u4e8c\u4e94",
                                                     "125kbps",
                                                     "-",
                                                     ".",
                                                     "1e",
                                                     "\uff11\uff12\uff15",
                                                     "  ",
                                                     "9e307",
                                                     "-1e-3"};
        return PickFrom(garbage);
    }
    if (kind < 95) {
        // A very long number: beyond the double range or far beyond any rate.
        return RandomText(1 + Pick(400), "0123456789") + (Chance(30) ? "." : "");
    }
    return RandomText(200, "0123456789.,-+eE abcxyz\u4e2d\u0663");
}

bool Soak::Step(int index) {
    using Action = bool (Soak::*)();
    struct Weighted {
        Action action;
        int weight;
    };
    static const Weighted kActions[] = {
        {&Soak::TypeIntoBox, 22},
        {&Soak::ChooseOption, 16},
        {&Soak::Calculate, 16},
        {&Soak::PressHeaderSection, 10},
        {&Soak::TurnWheel, 14},
        {&Soak::SelectRows, 8},
        {&Soak::CopyRows, 4},
        {&Soak::MoveFocus, 4},
        {&Soak::PressClose, 1},
        {&Soak::KeysInTable, 3},
        {&Soak::StepFocusedBox, 2},
        {&Soak::ChooseFromList, 6},
        {&Soak::CheckRegisterValues, 3},
    };
    int total = 0;
    for (const Weighted& w : kActions) total += w.weight;
    int roll = Pick(total);
    Action action = nullptr;
    for (const Weighted& w : kActions) {
        if (roll < w.weight) {
            action = w.action;
            break;
        }
        roll -= w.weight;
    }
    index_ = index;
    if (!(this->*action)()) return false;
    QCoreApplication::processEvents();
    if (!CheckInputs() || !CheckHeaders()) return false;
    for (int row : grid_.SelectedRows()) {
        if (row < 1 || row >= grid_.Rows() || grid_.Model()->Setting(row) == nullptr) {
            return Fail(QString("row %1, which shows no setting, is selected").arg(row));
        }
    }
    selectedTexts_ = SelectedTexts();
    return true;
}

// --- actions -------------------------------------------------------------

bool Soak::TypeIntoBox() {
    FitComboBox* box = PickFrom(Boxes());
    const QString text = TextFor(box);
    const bool paste = Chance(25);
    const int clearKey = Pick(2) == 0 ? Qt::Key_Delete : Qt::Key_Backspace;
    Log(QString("%1 %2 \"%3\"")
            .arg(paste ? "paste into" : "type into", box->objectName(),
                 text.size() > 40 ? text.left(37) + "..." : text));
    QWidget* focusBefore = QApplication::focusWidget();
    QTest::mouseClick(box->lineEdit(), Qt::LeftButton, {},
                      QPoint(box->lineEdit()->width() / 2, box->lineEdit()->height() / 2));
    if (!box->isEnabled()) {
        // The module's oscillator box: a click neither focuses nor edits it.
        Log("  (disabled: no typing)");
        if (QApplication::focusWidget() != focusBefore) return Fail("a disabled box took the focus");
        return CheckTableUnchanged();
    }
    QWidget* focused = QApplication::focusWidget();
    if (focused != box) {
        return Fail("a click on the box's edit field did not focus it; focus is on " +
                    (focused ? focused->objectName() : QString("nothing")));
    }
    QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
    if (paste) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(focused, Qt::Key_V, Qt::ControlModifier);
    } else if (text.isEmpty()) {
        QTest::keyClick(focused, Qt::Key(clearKey));
    } else {
        Type(focused, text);
    }
    Text(box) = text;
    if (box->currentText() != text) {
        return Fail(
            QString("%1 reads \"%2\" after the user entered \"%3\"").arg(box->objectName(), box->currentText(), text));
    }
    if (calculated_ && inputs_ != *calculated_ && !grid_.Model()->Stale() && grid_.Model()->HasSettings()) {
        return Fail("the rows are not marked out of date after an input changed");
    }
    return CheckTableUnchanged();
}

bool Soak::ChooseOption() {
    QRadioButton* const radios[] = {form_.moduleOption, form_.chipOption, form_.oneSampleOption,
                                    form_.threeSamplesOption};
    const int which = Pick(5);
    QAbstractButton* target =
        which < 4 ? static_cast<QAbstractButton*>(radios[which]) : static_cast<QAbstractButton*>(form_.toleranceBox);
    QRadioButton* partner = which < 4 ? radios[which ^ 1] : nullptr;
    enum Way { Mouse, Space, Arrow, Accessible };
    const int way = Pick(4);
    const bool wasChecked = target->isChecked();
    bool expectChecked = which < 4 ? true : !wasChecked;

    switch (way) {
        case Mouse:
            Log("click " + target->objectName());
            QTest::mouseClick(target, Qt::LeftButton);
            break;
        case Space:
            Log("Space on " + target->objectName());
            target->setFocus(Qt::TabFocusReason);
            QTest::keyClick(target, Qt::Key_Space);
            break;
        case Arrow: {
            if (partner == nullptr) {
                // A check box is no member of a group: the arrow keys leave it alone.
                const Qt::Key key = Chance(50) ? Qt::Key_Left : Qt::Key_Right;
                Log(QString("%1 on %2").arg(key == Qt::Key_Left ? "Left" : "Right", target->objectName()));
                target->setFocus(Qt::TabFocusReason);
                QTest::keyClick(target, key);
                expectChecked = wasChecked;
                break;
            }
            // From the partner, one step toward the target selects the target.
            const bool forward = partner->x() < target->x();
            // The pairs stand side by side: Left and Right move between them.
            const Qt::Key key = forward ? Qt::Key_Right : Qt::Key_Left;
            Log(QString("arrow from %1 to %2").arg(partner->objectName(), target->objectName()));
            partner->setFocus(Qt::TabFocusReason);
            QTest::keyClick(partner, key);
            break;
        }
        case Accessible: {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(target);
            if (face == nullptr || face->actionInterface() == nullptr) {
                return Fail("no accessible actions on " + target->objectName());
            }
            const QStringList names = face->actionInterface()->actionNames();
            if (names.isEmpty()) return Fail("no accessible actions on " + target->objectName());
            const QString name = names[Pick(static_cast<int>(names.size()))];
            Log(QString("accessible \"%1\" on %2").arg(name, target->objectName()));
            face->actionInterface()->doAction(name);
            if (name != QAccessibleActionInterface::toggleAction() &&
                name != QAccessibleActionInterface::pressAction()) {
                expectChecked = wasChecked;
            }
            break;
        }
    }
    QCoreApplication::processEvents();

    if (target->isChecked() != expectChecked) {
        return Fail(QString("%1 is %2 after the action, expected %3")
                        .arg(target->objectName(), target->isChecked() ? "checked" : "unchecked",
                             expectChecked ? "checked" : "unchecked"));
    }
    const Inputs before = inputs_;
    if (which < 4 && !expectChecked) return CheckTableUnchanged();
    switch (which) {
        case 0:
            inputs_.module = true;
            break;
        case 1:
            inputs_.module = false;
            break;
        case 2:
            inputs_.threeSamples = false;
            break;
        case 3:
            inputs_.threeSamples = true;
            break;
        case 4:
            inputs_.tolerance = expectChecked;
            break;
    }
    if (inputs_.module && !before.module) inputs_.oscillator = "16";
    if (calculated_ && inputs_ != before && inputs_ != *calculated_ && !grid_.Model()->Stale() &&
        grid_.Model()->HasSettings()) {
        return Fail("the rows are not marked out of date after an option changed");
    }
    return CheckTableUnchanged();
}

bool Soak::Calculate() {
    const int warningsBefore = static_cast<int>(t_.warnings.size());
    const int topBefore = grid_.TopRow();
    const std::vector<int> selectedBefore = grid_.SelectedRows();
    const int way = Pick(5);
    switch (way) {
        case 0:
            Log("click Command2");
            QTest::mouseClick(form_.calculateButton, Qt::LeftButton);
            break;
        case 1:
        case 2: {
            const Qt::Key key = way == 1 ? Qt::Key_Space : (Chance(50) ? Qt::Key_Return : Qt::Key_Enter);
            Log(QString("%1 on the focused Command2").arg(way == 1 ? "Space" : "Enter"));
            form_.calculateButton->setFocus(Qt::TabFocusReason);
            QTest::keyClick(QApplication::focusWidget(), key,
                            key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            break;
        }
        default: {
            std::vector<FitComboBox*> enabled;
            for (FitComboBox* box : Boxes()) {
                if (box->isEnabled()) enabled.push_back(box);
            }
            FitComboBox* box = PickFrom(enabled);
            const bool keypad = Chance(50);
            Log(QString("%1 in %2").arg(keypad ? "keypad Enter" : "Return", box->objectName()));
            QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
            if (QApplication::focusWidget() != box) return Fail("a click did not focus " + box->objectName());
            QTest::keyClick(QApplication::focusWidget(), keypad ? Qt::Key_Enter : Qt::Key_Return,
                            keypad ? Qt::KeypadModifier : Qt::NoModifier);
            break;
        }
    }
    QCoreApplication::processEvents();
    if (!CheckCalculation(warningsBefore)) return false;
    const bool busRefused =
        calc::MakeTimingRequest(inputs_.rate.toStdString(), inputs_.oscillator.toStdString(), inputs_.sjw.toStdString(),
                                inputs_.threeSamples, inputs_.tolerance) &&
        !TypedBus();
    const bool rateRefused = calc::RateRefusalMessage(inputs_.rate.toStdString(), calc::Language::Chinese).has_value();
    if (busRefused || rateRefused) {
        // A refused rate or bus value keeps the selection and the scroll position.
        if (grid_.SelectedRows() != selectedBefore) return Fail("a refused rate or bus changed the selection");
        if (grid_.TopRow() != topBefore) return Fail("a refused rate or bus scrolled the table");
        return true;
    }
    if (!grid_.SelectedRows().empty()) return Fail("rows stay selected after a calculation");
    selectedTexts_.clear();
    // The view stays where it was, as far as the new rows reach, unless the
    // recommended row would be out of sight: then it just comes into view.
    int expectedTop = std::clamp(topBefore, 1, grid_.verticalScrollBar()->maximum() + 1);
    for (int row = 1; row < grid_.Rows(); ++row) {
        if (!grid_.Model()->IsRecommended(row)) continue;
        const int shown = grid_.viewport()->height() / grid_.verticalHeader()->defaultSectionSize();
        if (row < expectedTop) expectedTop = row;
        if (row > expectedTop + shown - 1) expectedTop = row - shown + 1;
        const QRect cell = grid_.visualRect(grid_.model()->index(row - 1, 1));
        if (!grid_.viewport()->rect().contains(cell)) return Fail("the recommended row is out of view");
    }
    if (grid_.TopRow() != expectedTop) {
        return Fail(QString("top row %1 after a calculation from row %2, expected %3")
                        .arg(grid_.TopRow())
                        .arg(topBefore)
                        .arg(expectedTop));
    }
    return true;
}

bool Soak::PressHeaderSection() {
    const int col = Pick(8);
    const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
    const Qt::MouseButton button = buttons[Pick(3)];
    Log(QString("press header %1 with the %2 button")
            .arg(col)
            .arg(button == Qt::LeftButton    ? "left"
                 : button == Qt::RightButton ? "right"
                                             : "middle"));
    const bool wasAscending = std::string_view(grid_.TextMatrix(0, col)).ends_with(headersort::kAscendingMark);
    const Table before = AllRows(grid_);
    PressHeader(grid_, col, button);
    QCoreApplication::processEvents();
    if (QApplication::focusWidget() != &grid_) return Fail("a header press did not focus the table");
    const std::string header = grid_.TextMatrix(0, col);
    const std::string expected =
        std::string(calc::ResultHeadersIn(calc::Language::Chinese)[static_cast<std::size_t>(col)]) +
        (wasAscending ? headersort::kDescendingMark : headersort::kAscendingMark);
    if (header != expected) {
        return Fail(
            QString("header %1 reads \"%2\", expected \"%3\"").arg(col).arg(FromUtf8(header), FromUtf8(expected)));
    }
    return CheckSortedBy(col, wasAscending, before);
}

bool Soak::TurnWheel() {
    std::vector<QWidget*> targets;
    for (QWidget* widget : form_.findChildren<QWidget*>()) {
        if (widget->isVisible() && !widget->isWindow() && widget->width() > 0 && widget->height() > 0) {
            targets.push_back(widget);
        }
    }
    targets.push_back(&form_);
    QWidget* over = PickFrom(targets);
    const QRect area = over->rect();
    const QPoint local(area.left() + Pick(area.width()), area.top() + Pick(area.height()));
    const QPoint at = over->mapTo(&form_, local);
    // Whole notches of a standard wheel, and the fractions a high-resolution
    // wheel or a touchpad sends.
    static const std::vector<int> deltas = {-120, 120, -120, 120, -240, 240, -30, 30, -40, 90};
    const int delta = PickFrom(deltas);
    Log(QString("wheel %1 over %2 (%3, %4)")
            .arg(delta)
            .arg(over->objectName().isEmpty() ? over->metaObject()->className() : over->objectName())
            .arg(at.x())
            .arg(at.y()));

    // What is really under the pointer, and the combo box it belongs to.
    QWidget* under = form_.childAt(at);
    FitComboBox* comboUnder = nullptr;
    for (QWidget* w = under; w != nullptr; w = w->parentWidget()) {
        if (auto* box = qobject_cast<FitComboBox*>(w)) {
            comboUnder = box;
            break;
        }
    }
    QWidget* focusBefore = QApplication::focusWidget();
    const bool tableFocused = focusBefore == &grid_;
    const int topBefore = grid_.TopRow();
    std::map<FitComboBox*, QString> textsBefore;
    for (FitComboBox* box : Boxes()) textsBefore[box] = box->currentText();

    WheelAt(&form_, at, delta);

    if (QApplication::focusWidget() != focusBefore) {
        return Fail(QString("the wheel moved the focus from %1 to %2")
                        .arg(focusBefore ? focusBefore->objectName() : "nothing",
                             QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "nothing"));
    }
    for (FitComboBox* box : Boxes()) {
        if (box->currentText() == textsBefore[box]) continue;
        if (tableFocused || box != comboUnder || !box->hasFocus()) {
            return Fail(QString("the wheel changed %1 from \"%2\" to \"%3\" (%4, %5)")
                            .arg(box->objectName(), textsBefore[box], box->currentText(),
                                 box->hasFocus() ? "focused" : "not focused",
                                 box == comboUnder ? "under the pointer" : "not under the pointer"));
        }
        if (box->findText(box->currentText()) < 0) {
            return Fail("the wheel put a text that is no list item into " + box->objectName());
        }
        // A focused box turns its own list: that is the user's new value.
        Text(box) = box->currentText();
    }
    const int top = grid_.TopRow();
    if (tableFocused) {
        // A turn back starts afresh; each whole step moves one row.
        if ((pendingWheel_ > 0 && delta < 0) || (pendingWheel_ < 0 && delta > 0)) pendingWheel_ = 0;
        pendingWheel_ += delta;
        const int steps = pendingWheel_ / wheelhook::kWheelStep;
        pendingWheel_ -= steps * wheelhook::kWheelStep;
        const int last = grid_.verticalScrollBar()->maximum() + 1;
        const int expected = std::clamp(topBefore - steps, 1, std::max(1, last));
        if (top != expected) {
            return Fail(
                QString("top row %1 after the wheel from %2, expected %3").arg(top).arg(topBefore).arg(expected));
        }
    } else if (top != topBefore) {
        return Fail(QString("the unfocused table scrolled from row %1 to %2").arg(topBefore).arg(top));
    }
    return CheckTableUnchanged();
}

bool Soak::SelectRows() {
    const int mode = Pick(4);
    if (mode == 3) {
        if (QApplication::focusWidget() != &grid_) {
            Log("click the table's first visible row to focus it");
            QTest::mouseClick(grid_.viewport(), Qt::LeftButton, {}, QPoint(5, 2));
        }
        Log("Ctrl+A in the table");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        // Every row that shows a setting; the start-up table's blank rows
        // cannot be selected.
        std::vector<int> all;
        for (int row = 1; row < grid_.Rows(); ++row) {
            if (grid_.Model()->Setting(row) != nullptr) all.push_back(row);
        }
        if (grid_.SelectedRows() != all) {
            return Fail(QString("Ctrl+A selected %1 of %2 rows with settings")
                            .arg(grid_.SelectedRows().size())
                            .arg(all.size()));
        }
        return CheckTableUnchanged();
    }
    const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier};
    const Qt::KeyboardModifiers modifier = modifiers[mode];
    const QPoint at(Pick(grid_.viewport()->width()), Pick(grid_.viewport()->height()));
    const int row = grid_.rowAt(at.y()) + 1;  // grid row, 0 for the empty area
    const bool onRow = row >= 1 && grid_.columnAt(at.x()) >= 0 && grid_.Model()->Setting(row) != nullptr;
    const std::vector<int> before = grid_.SelectedRows();
    const bool wasSelected = std::find(before.begin(), before.end(), row) != before.end();
    Log(QString("%1click at (%2, %3), row %4")
            .arg(mode == 1   ? "Shift+"
                 : mode == 2 ? "Ctrl+"
                             : "")
            .arg(at.x())
            .arg(at.y())
            .arg(onRow ? row : 0));
    QTest::mouseClick(grid_.viewport(), Qt::LeftButton, modifier, at);
    const std::vector<int> after = grid_.SelectedRows();
    if (onRow) {
        const bool selected = std::find(after.begin(), after.end(), row) != after.end();
        if (mode == 0 && after != std::vector<int>{row}) {
            return Fail(QString("a click on row %1 left %2 rows selected").arg(row).arg(after.size()));
        }
        if (mode == 1 && !selected) return Fail(QString("Shift+click left row %1 unselected").arg(row));
        if (mode == 2 && selected == wasSelected) {
            return Fail(QString("Ctrl+click did not toggle row %1").arg(row));
        }
    }
    if (QApplication::focusWidget() != &grid_) return Fail("a click on the cells did not focus the table");
    return CheckTableUnchanged();
}

bool Soak::CopyRows() {
    if (QApplication::focusWidget() != &grid_) {
        Log("Ctrl+click the table's first visible row to focus it");
        QTest::mouseClick(grid_.viewport(), Qt::LeftButton, Qt::ControlModifier, QPoint(5, 2));
    }
    Log("Ctrl+C in the table");
    const QString sentinel = QString("soak %1").arg(Pick(1000000));
    QGuiApplication::clipboard()->setText(sentinel);
    const std::vector<int> rows = grid_.SelectedRows();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    const QString clip = QGuiApplication::clipboard()->text();
    if (rows.empty()) {
        if (clip != sentinel) return Fail("Ctrl+C without a selection changed the clipboard");
        return CheckTableUnchanged();
    }
    std::vector<calc::RowTexts> texts;
    for (int row : rows) texts.push_back(grid_.RowTexts(row));
    const QString expected = FromUtf8(calc::RowsAsTsv(texts, calc::Language::Chinese));
    if (clip != expected) {
        return Fail(QString("the clipboard after Ctrl+C on %1 row(s) is\n%2\nexpected\n%3")
                        .arg(rows.size())
                        .arg(clip.left(400), expected.left(400)));
    }
    return CheckTableUnchanged();
}

bool Soak::MoveFocus() {
    const int kind = Pick(3);
    const Qt::Key key = kind == 0 ? Qt::Key_Tab : kind == 1 ? Qt::Key_Backtab : Qt::Key_Escape;
    QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr) return Fail("nothing has the focus");
    Log(QString("%1 on %2").arg(kind == 0 ? "Tab" : kind == 1 ? "Shift+Tab" : "Escape", focused->objectName()));
    QTest::keyClick(focused, key, kind == 1 ? Qt::ShiftModifier : Qt::NoModifier);
    if (!form_.isVisible()) return Fail("the window is gone");
    return CheckTableUnchanged();
}

bool Soak::PressClose() {
    const int endedBefore = t_.ended;
    const int way = Pick(3);
    Log(QString("%1 Command1").arg(way == 0 ? "click" : way == 1 ? "Space on" : "Return on"));
    if (way == 0) {
        QTest::mouseClick(form_.closeButton, Qt::LeftButton);
    } else {
        form_.closeButton->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), way == 1 ? Qt::Key_Space : Qt::Key_Return);
    }
    if (t_.ended != endedBefore + 1) return Fail("关闭 did not end the program exactly once");
    return CheckTableUnchanged();
}

bool Soak::KeysInTable() {
    if (QApplication::focusWidget() != &grid_) {
        Log("click the table's first visible row to focus it");
        QTest::mouseClick(grid_.viewport(), Qt::LeftButton, {}, QPoint(5, 2));
    }
    const Qt::Key keys[] = {Qt::Key_Down, Qt::Key_Up,  Qt::Key_PageDown, Qt::Key_PageUp,
                            Qt::Key_Home, Qt::Key_End, Qt::Key_Right,    Qt::Key_Left};
    const Qt::Key key = keys[Pick(8)];
    const bool shift = Chance(30);
    Log(QString("%1key %2 in the table").arg(shift ? "Shift+" : "").arg(QKeySequence(key).toString()));
    QTest::keyClick(&grid_, key, shift ? Qt::ShiftModifier : Qt::NoModifier);
    if (HasNanOrInf(Own(grid_.accessibleDescription()))) {
        return Fail("the table's description reads " + grid_.accessibleDescription());
    }
    return CheckTableUnchanged();
}

bool Soak::StepFocusedBox() {
    std::vector<FitComboBox*> enabled;
    for (FitComboBox* box : Boxes()) {
        if (box->isEnabled()) enabled.push_back(box);
    }
    FitComboBox* box = PickFrom(enabled);
    const bool down = Chance(50);
    Log(QString("%1 in %2").arg(down ? "Down" : "Up", box->objectName()));
    QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
    if (QApplication::focusWidget() != box) return Fail("a click did not focus " + box->objectName());
    QTest::keyClick(QApplication::focusWidget(), down ? Qt::Key_Down : Qt::Key_Up);
    if (box->currentText() != Text(box) && box->findText(box->currentText()) < 0) {
        return Fail(QString("%1 stepped to \"%2\", no list item").arg(box->objectName(), box->currentText()));
    }
    Text(box) = box->currentText();
    return CheckTableUnchanged();
}

bool Soak::ChooseFromList() {
    std::vector<FitComboBox*> enabled;
    for (FitComboBox* box : Boxes()) {
        if (box->isEnabled()) enabled.push_back(box);
    }
    FitComboBox* box = PickFrom(enabled);
    const int open = Pick(3);
    if (open == 0) {
        Log("click the drop-down button of " + box->objectName());
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = true;
        option.subControls = QStyle::SC_All;
        const QRect arrow = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
        QTest::mouseClick(box, Qt::LeftButton, {}, arrow.center());
    } else {
        Log(QString("%1 in %2").arg(open == 1 ? "F4" : "Alt+Down", box->objectName()));
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        if (QApplication::focusWidget() != box) return Fail("a click did not focus " + box->objectName());
        QTest::keyClick(QApplication::focusWidget(), open == 1 ? Qt::Key_F4 : Qt::Key_Down,
                        open == 1 ? Qt::NoModifier : Qt::AltModifier);
    }
    QCoreApplication::processEvents();
    if (QApplication::activePopupWidget() == nullptr || !box->view()->isVisible()) {
        return Fail("the list of " + box->objectName() + " did not open");
    }
    QAbstractItemView* view = box->view();
    const int item = Pick(box->count());
    const int how = Pick(open == 0 ? 2 : 3);
    if (how == 0) {
        Log(QString("  Escape"));
        QTest::keyClick(view, Qt::Key_Escape);
    } else if (how == 1) {
        // Up or down the list to the item, then Return.
        const int from = view->currentIndex().isValid() ? view->currentIndex().row() : 0;
        Log(QString("  keys from item %1 to item %2, Return").arg(from).arg(item));
        for (int i = from; i < item; ++i) QTest::keyClick(view, Qt::Key_Down);
        for (int i = from; i > item; --i) QTest::keyClick(view, Qt::Key_Up);
        QTest::keyClick(view, Qt::Key_Return);
    } else {
        // Pressed, moved onto the item and released there, as a hand does:
        // the list takes no release too soon after it opened unless the
        // pointer moved.
        Log(QString("  click item %1").arg(item));
        // A long list shows part of its items; it scrolls to the one wanted.
        view->scrollTo(view->model()->index(item, 0));
        const QPoint at = view->visualRect(view->model()->index(item, 0)).center();
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseMove(view->viewport(), at + QPoint(1, 0));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at + QPoint(1, 0));
    }
    QCoreApplication::processEvents();
    if (QApplication::activePopupWidget() != nullptr) {
        QApplication::activePopupWidget()->close();
        return Fail("the list of " + box->objectName() + " stayed open");
    }
    if (how != 0) Text(box) = box->itemText(item);
    if (box->currentText() != Text(box)) {
        return Fail(QString("%1 reads \"%2\" after choosing \"%3\" from its list")
                        .arg(box->objectName(), box->currentText(), Text(box)));
    }
    return CheckTableUnchanged();
}

// --- the register check --------------------------------------------------

namespace {

// One register byte as the dialog's fields take it.
std::optional<int> FieldByte(const QString& text) {
    static const QRegularExpression byte(QStringLiteral("^\\s*(?:0[xX])?([0-9A-Fa-f]{1,2})\\s*$"));
    const QRegularExpressionMatch match = byte.match(text);
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1).toInt(nullptr, 16);
}

QString HexByte(int value) { return QString::asprintf("%02X", value); }

}  // namespace

std::optional<calc::mcp2515::Registers> Soak::FieldBytes() const {
    const auto a = FieldByte(registerFields_[0]);
    const auto b = FieldByte(registerFields_[1]);
    const auto c = FieldByte(registerFields_[2]);
    if (!a || !b || !c) return std::nullopt;
    return calc::mcp2515::Registers{*a, *b, *c};
}

// The main window's oscillator as the user left it: the module's 16 MHz,
// or the chip's box when it reads as a positive frequency.
std::optional<double> Soak::DialogOscillatorHz() const {
    const std::string text = inputs_.module ? "16" : inputs_.oscillator.toStdString();
    const auto at = calc::ReadDecodeAt(text, {});
    if (!at) return std::nullopt;
    return at->OscillatorHz;
}

// Register texts as engineers have them, and some that are not.
QString Soak::RandomRegisterText() {
    std::array<int, 3> bytes{Pick(256), Pick(256), Pick(256)};
    // Often a row of the table, so that Show in table finds it.
    std::vector<int> rows;
    for (int row = 1; row < grid_.Rows(); ++row) {
        if (grid_.Model()->Setting(row) != nullptr) rows.push_back(row);
    }
    if (!rows.empty() && Chance(50)) {
        const calc::TimingResult& r = *grid_.Model()->Setting(PickFrom(rows));
        bytes = {r.Cnf1, r.Cnf2, r.Cnf3};
    }
    switch (Pick(9)) {
        case 0:
            return QString::asprintf("%02X %02X %02X", bytes[0], bytes[1], bytes[2]);
        case 1:
            return QString::asprintf("0x%02X, 0x%02X, 0x%02x", bytes[0], bytes[1], bytes[2]);
        case 2:
            return QString::asprintf("%02x%02X%02X\n", bytes[0], bytes[1], bytes[2]);
        case 3: {
            // Defines in any order, with a prefix, decimal or hexadecimal, comments.
            QStringList lines;
            const QString prefix = PickFrom(std::vector<QString>{"MCP2515_", "CAN_", "", "BOARD_CAN_"});
            for (int reg = 0; reg < 3; ++reg) {
                const QString value = Chance(50) ? QString::number(bytes[reg]) : "0x" + HexByte(bytes[reg]);
                lines
                    << QString("#define %1CNF%2 %3%4").arg(prefix).arg(reg + 1).arg(value, Chance(30) ? " // set" : "");
            }
            std::shuffle(lines.begin(), lines.end(), random_);
            return "/* bit timing */\n" + lines.join('\n');
        }
        case 4:
            return QString::asprintf("%02X %02X", bytes[0], bytes[1]);  // two bytes
        case 5:
            return QString::asprintf("%02X 1%02X %02X", bytes[0], bytes[1], bytes[2]);  // too large
        case 6:
            return PickFrom(std::vector<QString>{"", "  ", "hello", "03 BG 01", "0x03,,0xBC,0x01",
                                                 "#define CNF1 3\n#define CNF2 0xBC", "125"});
        case 7:
            return QString::fromStdString(grid_.TextMatrix(std::max(1, grid_.Rows() - 1), 4));
        default:
            return RandomText(1 + Pick(12), "0123456789abcdefxX, #\n");
    }
}

// Opens the dialog from the table's menu or with Ctrl+V, types into its
// fields, checks its lines against calc, sometimes presses Show in table,
// and closes it with Escape.
bool Soak::CheckRegisterValues() {
    const int warningsBefore = static_cast<int>(t_.warnings.size());
    const Inputs inputsBefore = inputs_;
    if (Chance(50)) {
        const QPoint at(Pick(grid_.viewport()->width()), Pick(grid_.viewport()->height()));
        const QModelIndex index = grid_.indexAt(at);
        const int row = index.isValid() ? index.row() + 1 : 0;
        const calc::TimingResult* setting = grid_.Model()->Setting(row);
        Log(QString("menu at (%1, %2), row %3: 检查寄存器值…").arg(at.x()).arg(at.y()).arg(row));
        SystemClick(grid_.viewport(), at, Qt::RightButton);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return Fail("no menu on the table");
        QAction* entry = menu->actions().isEmpty() ? nullptr : menu->actions().back();
        if (entry == nullptr || entry->text() != "检查寄存器值…") {
            menu->close();
            return Fail("the table's menu does not end in 检查寄存器值…");
        }
        SystemClick(menu, menu->actionGeometry(entry).center());
        // The bytes of the row right-clicked fill the fields; elsewhere they
        // keep what they held.
        if (setting != nullptr) {
            registerFields_ = {HexByte(setting->Cnf1), HexByte(setting->Cnf2), HexByte(setting->Cnf3)};
        }
    } else {
        const QString text = RandomRegisterText();
        Log(QString("Ctrl+V on the table with \"%1\"").arg(QString(text).replace('\n', "\\n")));
        if (QApplication::focusWidget() != &grid_) {
            QTest::mouseClick(grid_.viewport(), Qt::LeftButton, {}, QPoint(5, 2));
        }
        if (QApplication::focusWidget() != &grid_) return Fail("a click did not focus the table");
        const Table before = AllRows(grid_);
        const std::vector<int> selected = grid_.SelectedRows();
        QGuiApplication::clipboard()->setText(text);
        SystemKey(&form_, Qt::Key_V, Qt::ControlModifier);
        const std::string utf8 = text.toStdString();
        const auto read = calc::ReadRegisterText(utf8);
        if (!read) {
            if (static_cast<int>(t_.warnings.size()) != warningsBefore + 1) {
                return Fail("a refused register text gave no warning");
            }
            const QString message =
                FromUtf8(calc::RegisterTextErrorMessage(read.error(), utf8, calc::Language::Chinese));
            if (t_.warnings.back().text != message) {
                return Fail("the refusal says \"" + t_.warnings.back().text + "\", expected \"" + message + "\"");
            }
            if (QGuiApplication::clipboard()->text() != text) return Fail("a refused paste changed the clipboard");
            if (grid_.SelectedRows() != selected) return Fail("a refused paste changed the selection");
            const RegisterCheck* dialog = form_.findChild<RegisterCheck*>();
            if (dialog != nullptr && dialog->isVisible()) return Fail("a refused paste opened the dialog");
            if (AllRows(grid_) != before) return Fail("a refused paste changed the table");
            return CheckTableUnchanged();
        }
        registerFields_ = {HexByte(read->cnf1), HexByte(read->cnf2), HexByte(read->cnf3)};
    }
    auto* dialog = form_.findChild<RegisterCheck*>();
    if (dialog == nullptr || !QTest::qWaitForWindowActive(dialog)) return Fail("the dialog did not open");
    if (static_cast<int>(t_.warnings.size()) != warningsBefore) return Fail("opening the dialog warned");
    if (!CheckRegisterLines(*dialog)) return false;

    for (int edits = Pick(4); edits > 0; --edits) {
        if (!TypeIntoRegisterField(*dialog) || !CheckRegisterLines(*dialog)) return false;
    }
    if (inputs_ != inputsBefore) return Fail("the dialog changed the main window's inputs");
    if (!CheckTableUnchanged()) return false;
    if (Chance(40) && !PressShowInTable(*dialog)) return false;

    Log("  Escape");
    SystemKey(dialog, Qt::Key_Escape);
    if (dialog->isVisible()) return Fail("Escape did not close the dialog");
    if (!QTest::qWaitForWindowActive(&form_)) return Fail("the main window is not active after the dialog");
    return CheckInputs();
}

// Types one of a few texts, or pastes one, into a field, as the user does.
// The model: a field takes hexadecimal digits and the x of "0x"; after two
// digits, or at a blank or comma after a digit, the next field takes the
// keys, its text selected; a paste that is a whole register text fills all
// three fields, as Enter does.
bool Soak::TypeIntoRegisterField(RegisterCheck& dialog) {
    const int field = Pick(3);
    static const std::vector<QString> typed = {"03", "bc", "0x1", "7",    "ff", "0X3c",   "zz",       "100",
                                               "",   "0x", " 5 ", "0x 1", "+5", "C38007", "03 BC 01", "1 2 3"};
    const bool paste = Chance(25);
    const QString text = paste ? RandomRegisterText() : PickFrom(typed);
    Log(QString("  %1 CNF%2: \"%3\"")
            .arg(paste ? "paste into" : "type into")
            .arg(field + 1)
            .arg(QString(text).replace('\n', "\\n")));
    QLineEdit* edit = dialog.fields[static_cast<std::size_t>(field)];
    QTest::mouseClick(edit, Qt::LeftButton);
    if (QApplication::focusWidget() != edit) return Fail("a click did not focus a register field");
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    const auto fill = [&](const QString& now, std::size_t at) {
        if (const auto bytes = calc::ReadRegisterText(now.toStdString())) {
            registerFields_ = {HexByte(bytes->cnf1), HexByte(bytes->cnf2), HexByte(bytes->cnf3)};
        } else {
            registerFields_[at] = now;
        }
    };
    std::size_t at = static_cast<std::size_t>(field);
    if (paste) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        // An empty clipboard still replaces the selected text.
        fill(text, at);
    } else if (text.isEmpty()) {
        QTest::keyClick(edit, Qt::Key_Backspace);
        // In an empty field Backspace goes back to the field before.
        if (registerFields_[at].isEmpty() && at > 0)
            --at;
        else
            registerFields_[at] = QString();
    } else {
        // The keys go where the focus is; the first key into a field
        // replaces its selected text.
        bool selected = true;
        const auto digits = [](QString t) {
            t = t.trimmed();
            return t.startsWith("0x", Qt::CaseInsensitive) ? t.mid(2) : t;
        };
        for (QChar c : text) {
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
            QString& now = registerFields_[at];
            const bool moveOn = c == ' ' || c == ',' ? !selected && !digits(now).isEmpty() : false;
            if (c.isLetterOrNumber() && (QString("0123456789abcdefABCDEFxX").contains(c))) {
                now = (selected ? QString() : now) + c;
                selected = false;
                if (digits(now).size() == 2 && FieldByte(now) && at < 2) {
                    ++at;
                    selected = true;
                }
            } else if (moveOn && at < 2) {
                ++at;
                selected = true;
            }
        }
    }
    if (QApplication::focusWidget() != dialog.fields[at]) return Fail("the keys went to another field");
    if (Chance(20)) {
        // Enter reads the focused field: a whole text fills all three, a
        // byte is tidied to two digits; the dialog stays open.
        Log("  Return");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        if (const auto value = FieldByte(registerFields_[at])) {
            registerFields_[at] = HexByte(*value);
        } else {
            fill(registerFields_[at], at);
        }
        if (!dialog.isVisible()) return Fail("Enter in a register field closed the dialog");
    }
    // The caller compares the fields with the model.
    return true;
}

bool Soak::CheckRegisterLines(const RegisterCheck& dialog) {
    for (int i = 0; i < 3; ++i) {
        if (dialog.fields[static_cast<std::size_t>(i)]->text() != registerFields_[static_cast<std::size_t>(i)]) {
            return Fail(QString("CNF%1 reads \"%2\", the user left \"%3\"")
                            .arg(i + 1)
                            .arg(dialog.fields[static_cast<std::size_t>(i)]->text(),
                                 registerFields_[static_cast<std::size_t>(i)]));
        }
    }
    const auto bytes = FieldBytes();
    const auto hz = DialogOscillatorHz();
    QString expected;
    if (bytes && hz) {
        const calc::BusRequest bus = InputBus();
        const calc::DecodedSetting d = calc::Decode(*bytes, *hz, std::nullopt, bus);
        QStringList lines;
        for (const std::string& line : calc::DecodedLines(d, bus, calc::Language::Chinese)) {
            lines << FromUtf8(line);
        }
        expected = lines.join('\n');
    }
    if (dialog.linesView->toPlainText() != expected) {
        return Fail("the dialog's lines are \"" + dialog.linesView->toPlainText() + "\", calc gives \"" + expected +
                    "\"");
    }
    if (dialog.showButton->isEnabled() != (bytes && hz)) return Fail("Show in table is enabled wrongly");
    if (HasNanOrInf(Own(dialog.linesView->toPlainText()))) return Fail("a decoded line reads nan or inf");
    return true;
}

// Show in table: the achieved rate, SJW and samples in the boxes and a
// calculation with the bytes' row selected, or, when no row would show them,
// nothing changed.
bool Soak::PressShowInTable(RegisterCheck& dialog) {
    const int warningsBefore = static_cast<int>(t_.warnings.size());
    const auto bytes = FieldBytes();
    const auto hz = DialogOscillatorHz();
    if (!bytes || !hz) return true;  // the button is disabled: checked above
    const int way = Pick(3);
    Log(QString("  Show in table (%1)").arg(way == 0 ? "click" : way == 1 ? "Space" : "accessible"));
    const calc::DecodedSetting d = calc::Decode(*bytes, *hz, std::nullopt, InputBus());
    // The rate as the table shows it; the tolerance ticked when the row needs it.
    const auto entry =
        calc::TableEntryFor(d, inputs_.module ? "16" : inputs_.oscillator.toStdString(), inputs_.tolerance);
    const QString rate = entry ? QString::fromStdString(entry->RateText) : QString();
    const QString sjw = QString::number(d.Request.Sjw);
    const bool tolerance = entry ? entry->Tolerance : inputs_.tolerance;
    const auto request =
        calc::MakeTimingRequest(rate.toStdString(), inputs_.module ? "16" : inputs_.oscillator.toStdString(),
                                sjw.toStdString(), d.Request.ThreeSamples, tolerance);
    std::optional<calc::TimingResult> match;
    // With a bus the boxes refuse, nothing is shown and nothing changes.
    const bool busAccepted = calc::MakeBusRequest(inputs_.busLength.toStdString(), inputs_.loopDelay.toStdString(),
                                                  inputs_.samplePoint.toStdString())
                                 .has_value();
    if (busAccepted && entry && request && request->OscillatorHz == *hz) {
        for (const calc::TimingResult& r : calc::FindTimings(*request)) {
            if (std::tie(r.Brp, r.PropSeg, r.PhaseSeg1, r.PhaseSeg2) ==
                std::tie(d.Result.Brp, d.Result.PropSeg, d.Result.PhaseSeg1, d.Result.PhaseSeg2)) {
                match = r;
            }
        }
    }
    if (way == 0) {
        QTest::mouseClick(dialog.showButton, Qt::LeftButton);
    } else if (way == 1) {
        dialog.showButton->setFocus(Qt::TabFocusReason);
        QTest::keyClick(dialog.showButton, Qt::Key_Space);
    } else {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(dialog.showButton);
        if (face == nullptr || face->actionInterface() == nullptr) return Fail("no accessible press on Show in table");
        face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The press is animated: the click comes a moment later.
        if (!QTest::qWaitFor([&] { return !dialog.statusLabel->text().isEmpty(); }, 3000)) {
            return Fail("the accessible press did nothing");
        }
    }
    QCoreApplication::processEvents();
    if (!match) {
        if (dialog.statusLabel->text().isEmpty()) return Fail("Show in table did not say why no row shows the bytes");
        return CheckInputs() && CheckTableUnchanged();
    }
    inputs_.rate = rate;
    inputs_.sjw = sjw;
    inputs_.threeSamples = d.Request.ThreeSamples;
    inputs_.tolerance = tolerance;
    if (!CheckInputs() || !CheckCalculation(warningsBefore)) return false;
    const std::vector<int> selected = grid_.SelectedRows();
    if (selected.size() != 1) return Fail(QString("Show in table selected %1 rows").arg(selected.size()));
    const calc::TimingResult* shown = grid_.Model()->Setting(selected[0]);
    if (shown == nullptr || shown->Cnf1 != match->Cnf1 || shown->Cnf2 != match->Cnf2 || shown->Cnf3 != match->Cnf3) {
        return Fail(QString("Show in table selected row %1, another setting").arg(selected[0]));
    }
    const QRect cell = grid_.visualRect(grid_.model()->index(selected[0] - 1, 1));
    if (!grid_.viewport()->rect().contains(cell)) return Fail("the row Show in table selected is out of view");
    return CheckRegisterLines(dialog);
}

// --- checks --------------------------------------------------------------

bool Soak::CheckInputs() {
    for (FitComboBox* box : Boxes()) {
        if (box->currentText() != Text(box)) {
            return Fail(
                QString("%1 reads \"%2\", the user left \"%3\"").arg(box->objectName(), box->currentText(), Text(box)));
        }
    }
    if (form_.moduleOption->isChecked() != inputs_.module || form_.chipOption->isChecked() == inputs_.module) {
        return Fail("the product options do not show the user's choice");
    }
    if (form_.oneSampleOption->isChecked() == inputs_.threeSamples ||
        form_.threeSamplesOption->isChecked() != inputs_.threeSamples) {
        return Fail("the samples options do not show the user's choice");
    }
    if (form_.toleranceBox->isChecked() != inputs_.tolerance) {
        return Fail("the tolerance box does not show the user's choice");
    }
    if (form_.oscillatorBox->isEnabled() != form_.chipOption->isChecked()) {
        return Fail(QString("the oscillator box is %1 with %2 chosen")
                        .arg(form_.oscillatorBox->isEnabled() ? "enabled" : "disabled",
                             form_.chipOption->isChecked() ? "the chip" : "the module"));
    }
    if (inputs_.module && form_.oscillatorBox->currentText() != "16") {
        return Fail("the module's oscillator box reads " + form_.oscillatorBox->currentText());
    }
    return true;
}

bool Soak::CheckHeaders() {
    int marks = 0;
    for (int col = 0; col < 8; ++col) {
        const std::string& text = grid_.TextMatrix(0, col);
        const std::string_view base = calc::ResultHeadersIn(calc::Language::Chinese)[static_cast<std::size_t>(col)];
        if (text == base) continue;
        if (text == std::string(base) + headersort::kAscendingMark ||
            text == std::string(base) + headersort::kDescendingMark) {
            ++marks;
            continue;
        }
        return Fail(QString("header %1 reads \"%2\"").arg(col).arg(FromUtf8(text)));
    }
    if (marks > 1) return Fail(QString("%1 headers carry a sort mark").arg(marks));
    if (grid_.Cols() != 8) return Fail(QString("the table has %1 columns").arg(grid_.Cols()));
    return true;
}

bool Soak::CheckTableUnchanged() {
    if (AllRows(grid_) != table_) return Fail("the table changed without a calculation or a sort");
    return true;
}

bool Soak::CheckCalculation(int warningsBefore) {
    const std::string rate = inputs_.rate.toStdString();
    const std::string oscillator = inputs_.oscillator.toStdString();
    const auto request =
        calc::MakeTimingRequest(rate, oscillator, inputs_.sjw.toStdString(), inputs_.threeSamples, inputs_.tolerance);
    const auto bus = calc::MakeBusRequest(inputs_.busLength.toStdString(), inputs_.loopDelay.toStdString(),
                                          inputs_.samplePoint.toStdString());
    const std::string sjw = inputs_.sjw.toStdString();
    const std::string busLength = inputs_.busLength.toStdString();
    const std::string loopDelay = inputs_.loopDelay.toStdString();
    const std::string samplePoint = inputs_.samplePoint.toStdString();
    const std::string notes = calc::Join(
        calc::ReadingNotes({rate, oscillator, sjw, busLength, loopDelay, samplePoint}, calc::Language::Chinese),
        calc::Msg::SentenceBreak, calc::Language::Chinese);
    const int warnings = static_cast<int>(t_.warnings.size());
    if (const auto refusal = calc::RateRefusalMessage(rate, calc::Language::Chinese)) {
        // A rate nothing can be calculated for: named as typed, with its
        // range, and the table stays as it was.
        ++refusals_;
        const QString message = FromUtf8(*refusal);
        if (warnings != warningsBefore + 1 || t_.warnings.back().text != message) {
            return Fail("a refused rate said \"" + (warnings > 0 ? t_.warnings.back().text : QString()) +
                        "\", expected \"" + message + "\"");
        }
        return CheckTableUnchanged();
    }
    if (request && !bus) {
        // Only the bus is wrong: the message names what was typed, and the
        // table stays as it was.
        ++refusals_;
        const QString message = FromUtf8(
            calc::BusRefusalMessage(bus.error(), inputs_.busLength.toStdString(), inputs_.loopDelay.toStdString(),
                                    inputs_.samplePoint.toStdString(), calc::Language::Chinese));
        if (warnings != warningsBefore + 1 || t_.warnings.back().text != message) {
            return Fail("a refused bus said \"" + (warnings > 0 ? t_.warnings.back().text : QString()) +
                        "\", expected \"" + message + "\"");
        }
        return CheckTableUnchanged();
    }
    ++calculations_;
    lastCalculation_ = inputs_;
    table_ = AllRows(grid_);
    for (int col = 0; col < 8; ++col) {
        if (grid_.TextMatrix(0, col) != calc::ResultHeadersIn(calc::Language::Chinese)[static_cast<std::size_t>(col)]) {
            return Fail(
                QString("header %1 reads \"%2\" after a calculation").arg(col).arg(FromUtf8(grid_.TextMatrix(0, col))));
        }
    }
    if (!request) {
        ++refusals_;
        if (warnings != warningsBefore + 1) {
            return Fail(QString("a refused request (rate \"%1\", oscillator \"%2\", SJW \"%3\", "
                                "bus \"%4\", \"%5\", \"%6\") gave %7 warnings")
                            .arg(inputs_.rate, inputs_.oscillator, inputs_.sjw, inputs_.busLength, inputs_.loopDelay,
                                 inputs_.samplePoint)
                            .arg(warnings - warningsBefore));
        }
        // The parameters are read first.
        const QString message = FromUtf8(calc::RequestErrorMessage(request.error(), calc::Language::Chinese));
        if (t_.warnings.back().text != message) {
            return Fail("the refusal says \"" + t_.warnings.back().text + "\", expected \"" + message + "\"");
        }
        if (grid_.Rows() != 1) {
            return Fail(QString("a refused request left %1 rows").arg(grid_.Rows()));
        }
        // What was read of the boxes still says so.
        if (grid_.Model()->EmptyHint() != notes) {
            return Fail("a refusal's hint reads \"" + FromUtf8(grid_.Model()->EmptyHint()) + "\", expected \"" +
                        FromUtf8(notes) + "\"");
        }
        calculated_.reset();
        return true;
    }
    if (warnings != warningsBefore) {
        return Fail("a valid request was refused: " + t_.warnings.back().text);
    }
    const std::vector<calc::TimingResult> results = calc::FindTimings(*request);
    if (grid_.Rows() != static_cast<int>(results.size()) + 1) {
        return Fail(QString("%1 data rows for rate \"%2\", oscillator \"%3\", SJW \"%4\"%5%6; "
                            "calc gives %7")
                        .arg(grid_.Rows() - 1)
                        .arg(inputs_.rate, inputs_.oscillator, inputs_.sjw,
                             inputs_.threeSamples ? ", three samples" : "", inputs_.tolerance ? ", tolerance" : "")
                        .arg(results.size()));
    }
    std::vector<std::vector<std::string>> expected;
    for (std::size_t i = 0; i < results.size(); ++i) {
        const auto texts = calc::FormatResultRow(static_cast<int>(i + 1), results[i]);
        expected.emplace_back(texts.begin() + 1, texts.end());
    }
    std::vector<std::vector<std::string>> shown;
    std::vector<int> numbers;
    for (int row = 1; row < grid_.Rows(); ++row) {
        const auto& cells = table_[static_cast<std::size_t>(row)];
        shown.emplace_back(cells.begin() + 1, cells.end());
        numbers.push_back(std::atoi(cells[0].c_str()));
        for (const std::string& cell : cells) {
            if (HasNanOrInf(FromUtf8(cell))) return Fail("a cell reads " + FromUtf8(cell));
        }
    }
    std::sort(expected.begin(), expected.end());
    std::sort(shown.begin(), shown.end());
    if (shown != expected) return Fail("the rows differ from calc's for the texts in the boxes");
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (numbers[i] != static_cast<int>(i + 1)) {
            return Fail(QString("row %1 is numbered \"%2\"").arg(i + 1).arg(FromUtf8(table_[i + 1][0])));
        }
    }

    ResultsModel& model = *grid_.Model();
    if (model.Stale()) return Fail("fresh rows are marked out of date");
    if (results.empty()) {
        ++empty_;
        if (model.EmptyHint().empty()) return Fail("an empty table does not say why");
        if (!model.EmptyHint().starts_with(notes)) {
            return Fail("the empty table's hint does not begin with the reading notes: " + FromUtf8(model.EmptyHint()));
        }
        if (HasNanOrInf(Own(FromUtf8(model.EmptyHint())))) {
            return Fail("the empty table's hint reads " + FromUtf8(model.EmptyHint()));
        }
        calculated_.reset();
        return true;
    }
    if (model.Bus().LengthM != bus->LengthM || model.Bus().LoopDelayNs != bus->LoopDelayNs ||
        model.Bus().NetworkSamplePointPercent != bus->NetworkSamplePointPercent) {
        return Fail("the rows were calculated for another bus than the boxes give");
    }
    const auto recommended = calc::RecommendedIndex(*request, *bus, results);
    // No row fit for the bus: the hint says why and what would be.
    // After how the boxes were read, where part of a text was not.
    const std::string hint = notes + (recommended ? std::string()
                                                  : calc::ExplainNoRowFitsBus(*request, *bus, results, inputs_.module,
                                                                              calc::Language::Chinese));
    if (model.EmptyHint() != hint) {
        return Fail("the hint reads \"" + FromUtf8(model.EmptyHint()) + "\", expected \"" + FromUtf8(hint) + "\"");
    }
    if (!CheckBusMarks()) return false;
    int marked = 0;
    for (int row = 1; row < grid_.Rows(); ++row) {
        if (!model.IsRecommended(row)) continue;
        ++marked;
        if (!recommended || row != static_cast<int>(*recommended) + 1) {
            return Fail(QString("row %1 is marked recommended").arg(row));
        }
    }
    if (marked != (recommended ? 1 : 0)) return Fail(QString("%1 rows are recommended").arg(marked));
    recommendedTexts_ = recommended ? table_[*recommended + 1] : std::vector<std::string>();
    const int probe = 1 + Pick(grid_.Rows() - 1);
    const QString description = model.RowDescription(probe);
    if (description.isEmpty() || HasNanOrInf(Own(description))) {
        return Fail(QString("row %1's description reads \"%2\"").arg(probe).arg(description));
    }
    calculated_ = inputs_;
    return true;
}

bool Soak::CheckSortedBy(int col, bool descending, const Table& before) {
    table_ = AllRows(grid_);
    if (table_.size() != before.size()) return Fail("a sort changed the number of rows");
    // The grid's order: a stable sort of the rows as they were, by the
    // column as the grid reads it.
    std::vector<std::string_view> cells;
    for (std::size_t row = 1; row < before.size(); ++row) {
        cells.emplace_back(before[row][static_cast<std::size_t>(col)]);
    }
    const std::vector<int> order = calc::SortedOrder(cells, ReadingOf(col), descending);
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (table_[i + 1] != before[static_cast<std::size_t>(order[i]) + 1]) {
            return Fail(
                QString("after sorting by column %1 row %2 is \"%3\", expected \"%4\"")
                    .arg(col)
                    .arg(i + 1)
                    .arg(FromUtf8(table_[i + 1][static_cast<std::size_t>(col)]),
                         FromUtf8(before[static_cast<std::size_t>(order[i]) + 1][static_cast<std::size_t>(col)])));
        }
    }
    // And the order reads as sorted, whatever the rows were before.
    for (std::size_t row = 2; row < table_.size(); ++row) {
        const auto a = calc::ReadKey(table_[row - 1][static_cast<std::size_t>(col)], ReadingOf(col));
        const auto b = calc::ReadKey(table_[row][static_cast<std::size_t>(col)], ReadingOf(col));
        if (descending ? calc::KeyLess(a, b) : calc::KeyLess(b, a)) {
            return Fail(QString("rows %1 and %2 are out of order for column %3").arg(row - 1).arg(row).arg(col));
        }
    }
    // The recommendation and the selection go with their rows.
    if (calculated_) {
        int marked = 0;
        for (int row = 1; row < grid_.Rows(); ++row) {
            if (!grid_.Model()->IsRecommended(row)) continue;
            ++marked;
            if (table_[static_cast<std::size_t>(row)] != recommendedTexts_) {
                return Fail(QString("after a sort the recommended row is row %1, another setting").arg(row));
            }
        }
        // No row is recommended when none is fit for the bus.
        if (marked != (recommendedTexts_.empty() ? 0 : 1)) {
            return Fail(QString("%1 rows are recommended after a sort").arg(marked));
        }
    }
    if (SelectedTexts() != selectedTexts_) return Fail("the selection did not follow its rows in a sort");
    return !calculated_ || CheckBusMarks();
}

// The rows unfit for the bus, and only they, carry the mark; it changes no text.
bool Soak::CheckBusMarks() {
    const ResultsModel& model = *grid_.Model();
    for (int row = 1; row < grid_.Rows(); ++row) {
        const calc::TimingResult* setting = model.Setting(row);
        if (setting == nullptr) return Fail(QString("row %1 shows no setting").arg(row));
        const bool fits = calc::DescribeBus(*model.Request(), model.Bus(), *setting).FitsBus();
        const QModelIndex cell = model.index(row - 1, ResultsModel::kBusMarkColumn);
        if (cell.data(Qt::DecorationRole).isValid() == fits) {
            return Fail(QString("row %1 is %2 for the bus but %3 marked")
                            .arg(row)
                            .arg(fits ? "fit" : "unfit", fits ? "is" : "is not"));
        }
        if (!fits &&
            !model.RowDescription(row).startsWith(FromUtf8(
                calc::BusFaultLines(*model.Request(), model.Bus(), *setting, calc::Language::Chinese).front()))) {
            return Fail(QString("row %1's description does not begin with why it is unfit").arg(row));
        }
        if (cell.data().toString().toStdString() != table_[static_cast<std::size_t>(row)][4]) {
            return Fail(QString("row %1's marked cell reads another text").arg(row));
        }
    }
    return true;
}

class SoakTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale::c());
        QAccessible::setActive(true);
    }
    void randomSession();
};

void SoakTest::randomSession() {
    bool ok = false;
    unsigned seed = qEnvironmentVariable("QUILLON_SOAK_SEED").toUInt(&ok);
    if (!ok) seed = kDefaultSeed;
    int actions = qEnvironmentVariableIntValue("QUILLON_SOAK_ACTIONS", &ok);
    if (!ok || actions <= 0) actions = kDefaultActions;
    qInfo("soak: seed %u, %d actions (QUILLON_SOAK_SEED, QUILLON_SOAK_ACTIONS)", seed, actions);

    previousHandler = qInstallMessageHandler(QuietOffscreenPopups);
    const auto restore = qScopeGuard([] { qInstallMessageHandler(previousHandler); });
    FormUnderTest t;
    QVERIFY(t.ShowActive());
    Soak soak(seed, t);
    QElapsedTimer timer;
    timer.start();
    for (int i = 1; i <= actions; ++i) {
        const bool passed = soak.Step(i);
        QVERIFY2(passed, qPrintable(QString("seed %1, action %2 of %3: %4\nlast actions:\n%5")
                                        .arg(seed)
                                        .arg(i)
                                        .arg(actions)
                                        .arg(soak.Failure(), soak.History())));
    }
    qInfo("soak: %d actions in %lld ms: %d calculations, %d refused, %d without results", actions,
          static_cast<long long>(timer.elapsed()), soak.Calculations(), soak.Refusals(), soak.EmptyResults());
}

QTEST_MAIN(SoakTest)
#include "soak_test.moc"
