#pragma once
// Wheel scrolling of the results grid. While the grid has the keyboard focus,
// every wheel step anywhere over the hooked window moves the grid by exactly
// one row, and the wheel event goes no further; without the focus, wheel
// events are left alone.

class QWidget;
class ResultsGrid;

namespace wheelhook {

// One notch of a standard wheel, in eighths of a degree.
inline constexpr int kWheelStep = 120;

// Starts watching the wheel events of window and its children.
void Hook(QWidget* window);
// Stops watching window; harmless when it is not hooked.
void Unhook(QWidget* window);

// The grid that has the focus, or none. Follows the grid's focus events.
void SetActiveGrid(ResultsGrid* grid);
ResultsGrid* ActiveGrid();

}  // namespace wheelhook
