#pragma once
// Helpers shared by the window-level tests: a main window whose message box,
// address opener and program end are recorded instead of acting.

#include "controls.h"
#include "form1.h"
#include "resultsgrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QUrl>

#include <string>
#include <vector>

struct Warning {
    QString title;
    QString text;
};

class FormUnderTest {
public:
    FormUnderTest() {
        form.ShowWarning = [this](const QString& title, const QString& text) { warnings.push_back({title, text}); };
        form.OpenUrl = [this](const QUrl& url) { opened.push_back(url); };
        form.EndProgram = [this] { ++ended; };
    }

    // Shows and activates the window, as a user sees it after start-up.
    bool ShowActive() {
        form.show();
        form.activateWindow();
        return QTest::qWaitForWindowActive(&form);
    }

    // Types the parameters; an oscillator text switches to the bare chip.
    void SetParameters(const QString& rate, const QString& sjw, bool tolerance = false,
                       const QString& oscillator = QString()) {
        form.rateBox->setEditText(rate);
        form.sjwBox->setEditText(sjw);
        form.toleranceBox->setChecked(tolerance);
        if (!oscillator.isEmpty()) {
            form.chipOption->click();
            form.oscillatorBox->setEditText(oscillator);
        }
    }

    ResultsGrid& Grid() { return *form.resultsGrid; }

    Form1 form;
    std::vector<Warning> warnings;
    std::vector<QUrl> opened;
    int ended = 0;
};

inline std::vector<std::string> RowTexts(const ResultsGrid& grid, int row) {
    std::vector<std::string> texts;
    for (int col = 0; col < grid.Cols(); ++col) texts.push_back(grid.TextMatrix(row, col));
    return texts;
}

inline std::vector<std::string> ColumnTexts(const ResultsGrid& grid, int col) {
    std::vector<std::string> texts;
    for (int row = 1; row < grid.Rows(); ++row) texts.push_back(grid.TextMatrix(row, col));
    return texts;
}

inline std::vector<std::vector<std::string>> AllRows(const ResultsGrid& grid) {
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < grid.Rows(); ++row) rows.push_back(RowTexts(grid, row));
    return rows;
}

inline std::vector<std::string> Row(std::initializer_list<const char*> texts) { return {texts.begin(), texts.end()}; }

// Input through the window system, as a real mouse or keyboard delivers it
// (Qt's own handling included: context menus from right presses and the Menu
// key, shortcuts, focus), at pos in widget's own pixels.
inline void SystemClick(QWidget* widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
                        Qt::KeyboardModifiers modifiers = {}) {
    QWidget* top = widget->window();
    QTest::mouseClick(top->windowHandle(), button, modifiers, widget->mapTo(top, pos));
}

// A key pressed and released on the window system: it reaches the focus
// widget of the active window.
inline void SystemKey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(window->window()->windowHandle(), key, modifiers);
}

// A point inside the header section of col, in the header's own pixels.
inline QPoint HeaderPoint(const ResultsGrid& grid, int col) {
    const QHeaderView* header = grid.horizontalHeader();
    return {header->sectionViewportPosition(col) + header->sectionSize(col) / 2, header->height() / 2};
}

// Presses on a header section where the mouse press arrives: the header's viewport.
inline void PressHeader(ResultsGrid& grid, int col, Qt::MouseButton button = Qt::LeftButton) {
    QWidget* target = grid.horizontalHeader()->viewport();
    QTest::mousePress(target, button, {}, HeaderPoint(grid, col));
    QTest::mouseRelease(target, button, {}, HeaderPoint(grid, col));
}

namespace QTest {
template <>
inline char* toString(const std::string& text) {
    return qstrdup(text.c_str());
}
template <>
inline char* toString(const std::vector<std::string>& texts) {
    std::string joined;
    for (const auto& t : texts) joined += (joined.empty() ? "" : " | ") + t;
    return qstrdup(joined.c_str());
}
}  // namespace QTest
