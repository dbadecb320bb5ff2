#include "wheelhook.h"

#include "resultsgrid.h"

#include <QApplication>
#include <QPointer>
#include <QWheelEvent>

namespace wheelhook {
namespace {

QPointer<ResultsGrid> activeGrid;

// Sees every event of the application first, so a wheel over any child of the
// hooked window is caught before the child scrolls on its own.
class WheelFilter final : public QObject {
public:
    explicit WheelFilter(QWidget* window) : window_(window) {}

    QWidget* Window() const { return window_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (window_ == nullptr || widget->window() != window_) return false;
        QPointer<ResultsGrid> grid = activeGrid;
        if (grid == nullptr) return false;

        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta == 0) return false;  // horizontal wheels are never taken

        // High-resolution wheels and touchpads send fractions of a step.
        if ((pending_ > 0 && delta < 0) || (pending_ < 0 && delta > 0)) pending_ = 0;
        pending_ += delta;
        while (pending_ <= -kWheelStep && grid != nullptr) {
            pending_ += kWheelStep;
            grid->SetTopRow(grid->TopRow() + 1);  // toward the user: down
        }
        while (pending_ >= kWheelStep && grid != nullptr) {
            pending_ -= kWheelStep;
            if (grid->TopRow() > 0) grid->SetTopRow(grid->TopRow() - 1);
        }
        return true;
    }

private:
    QPointer<QWidget> window_;
    int pending_ = 0;
};

QPointer<WheelFilter> filter;

void RemoveFilter() {
    if (filter == nullptr) return;
    if (qApp != nullptr) qApp->removeEventFilter(filter);
    delete filter;
}

}  // namespace

void Hook(QWidget* window) {
    RemoveFilter();
    if (window == nullptr || qApp == nullptr) return;
    filter = new WheelFilter(window);
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

void Unhook(QWidget* window) {
    if (filter != nullptr && filter->Window() == window) RemoveFilter();
}

void SetActiveGrid(ResultsGrid* grid) { activeGrid = grid; }

ResultsGrid* ActiveGrid() { return activeGrid; }

}  // namespace wheelhook
