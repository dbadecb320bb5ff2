#pragma once
// Where the main window's dialogs open: beside the main window where the
// screen has room, else over its top part (which leaves the lower rows of
// the table in view); always within the screen's available area.

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// The top-left of a dialog whose size, without the window system's frame,
// is size, beside form or over its top. Example: a 500x480 dialog beside a
// 598x480 window at (661, 360) on a 1920x1200 screen opens at (1259, 360)
// plus the frame.
QPoint BesideOrOverTop(const QWidget& form, QSize size);

// The widest a dialog beside form can be (0 when there is no room on
// either side), without the frame.
int RoomBeside(const QWidget& form);

// The largest size of a dialog on form's screen, without the frame.
QSize LargestOnScreen(const QWidget& form);

// Where a dialog of size (without the frame) now at now (its frame's
// top-left) moves so as to cover none of keep (a screen rectangle, such as
// a table row): above or below it where the screen has room, else to the
// side of the screen that leaves more of keep in view; within the screen.
QPoint ClearOf(const QWidget& form, QSize size, QPoint now, const QRect& keep);
