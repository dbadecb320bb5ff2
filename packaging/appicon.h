#pragma once
// The program's identity on the desktop: the icon its windows show and the
// name of its desktop entry, so that a desktop shell matches the running
// window to the menu entry and its icon.

#include <QIcon>
#include <QString>

namespace appicon {

// The program's icon at 48 and 128 px, compiled into the executable: the same
// picture as the installed theme icon.
QIcon WindowIcon();

// The desktop entry's name without ".desktop", for
// QGuiApplication::setDesktopFileName.
QString DesktopFileName();

}  // namespace appicon
