#include "placement.h"

#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// The frame the window system adds, as around the main window.
QSize Frame(const QWidget& form) { return form.frameGeometry().size() - form.size(); }

}  // namespace

QPoint BesideOrOverTop(const QWidget& form, QSize size) {
    const QScreen* screen = form.screen();
    const QRect main = form.frameGeometry();
    if (screen == nullptr) return main.topLeft();
    const QRect area = screen->availableGeometry();
    QRect place(QPoint(main.right() + 1, main.top()), size + Frame(form));
    if (!area.contains(place)) place.moveRight(main.left() - 1);
    if (!area.contains(place)) place.moveTopRight(QPoint(main.right(), area.top()));
    place.moveRight(std::min(place.right(), area.right()));
    place.moveLeft(std::max(place.left(), area.left()));
    place.moveBottom(std::min(place.bottom(), area.bottom()));
    place.moveTop(std::max(place.top(), area.top()));
    return place.topLeft();
}

int RoomBeside(const QWidget& form) {
    const QScreen* screen = form.screen();
    if (screen == nullptr) return 0;
    const QRect area = screen->availableGeometry();
    const QRect main = form.frameGeometry();
    const int frame = Frame(form).width();
    return std::max({0, area.right() - main.right() - frame, main.left() - area.left() - frame});
}

QSize LargestOnScreen(const QWidget& form) {
    const QScreen* screen = form.screen();
    if (screen == nullptr) return form.size();
    return screen->availableGeometry().size() - Frame(form);
}
