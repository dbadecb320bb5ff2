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

QPoint ClearOf(const QWidget& form, QSize size, QPoint now, const QRect& keep) {
    const QScreen* screen = form.screen();
    if (screen == nullptr) return now;
    const QRect area = screen->availableGeometry();
    const QSize outer = size + Frame(form);
    const QRect above(QPoint(now.x(), keep.top() - outer.height()), outer);
    const QRect below(QPoint(now.x(), keep.bottom() + 1), outer);
    for (const QRect& place : {above, below}) {
        if (area.contains(place)) return place.topLeft();
    }
    // Sideways, at the screen's edge: the part of the row beside the dialog shows.
    const int top = std::clamp(now.y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height()));
    const QRect right(QPoint(area.right() + 1 - outer.width(), top), outer);
    const QRect left(QPoint(area.left(), top), outer);
    const int shownRight = std::max(0, right.left() - keep.left());
    const int shownLeft = std::max(0, keep.right() - left.right());
    return (shownRight >= shownLeft ? right : left).topLeft();
}
