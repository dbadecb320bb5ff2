#pragma once
// Keys the window and its dialogs treat alike.

#include <QEvent>
#include <QKeyEvent>

// Return or the keypad's Enter pressed.
inline bool IsEnterKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
