#pragma once
// Text laid out to fit the fixed boxes of the window: lines one em apart (as
// with 宋体, whatever the line spacing of the fallback font), so two lines fit
// a box two ems high and a header row of 550 twips holds three.

#include <QFont>
#include <QRect>
#include <QStringList>

class QPainter;

namespace textfit {

// One line's height: the font's em in pixels.
int LineStep(const QFont& font);
// The step between lines drawn in a box: the font's line spacing where the
// box has room for it, else what the box gives each line, but never less
// than one em.
qreal LineStep(const QFont& font, int boxHeight, qsizetype lines);

// text broken into lines no wider than width: at word boundaries where it can,
// anywhere where a word is wider than the line.
QStringList WrapLines(const QString& text, const QFont& font, int width);

// The displayed lines of a header text. A trailing sort mark (▲ or ▼) goes
// after the last line with room for it ("采样点位置▲" above "Sampling`Points"),
// and takes a line of its own only when no line has room, so that it never
// cuts the text.
QStringList HeaderLines(const QString& header, const QFont& font, int width);

// Draws lines one em apart, each centred horizontally (or left-aligned), the
// block centred vertically in box (or from its top).
void DrawLines(QPainter& painter, const QRect& box, const QStringList& lines, const QFont& font,
               Qt::Alignment alignment);

// The horizontal room of a header section of the given width.
int HeaderTextWidth(int sectionWidth);

}  // namespace textfit
