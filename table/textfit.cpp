#include "textfit.h"

#include "timing.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace textfit {
namespace {

constexpr int kHeaderPadding = 2;  // pixels left and right of a header text

const QString& AscendingMark() {
    static const QString mark = QString::fromUtf8(calc::AscendingMark);
    return mark;
}
const QString& DescendingMark() {
    static const QString mark = QString::fromUtf8(calc::DescendingMark);
    return mark;
}

}  // namespace

int LineStep(const QFont& font) { return QFontInfo(font).pixelSize(); }

qreal LineStep(const QFont& font, int boxHeight, qsizetype lines) {
    const qreal em = LineStep(font);
    if (lines <= 0) return em;
    const qreal room = static_cast<qreal>(boxHeight) / static_cast<qreal>(lines);
    return std::max(em, std::min(room, QFontMetricsF(font).lineSpacing()));
}

int HeaderTextWidth(int sectionWidth) { return sectionWidth - 2 * kHeaderPadding; }

QStringList WrapLines(const QString& text, const QFont& font, int width) {
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // A line break keeps its blank at the end of the line; it is not drawn.
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

QStringList HeaderLines(const QString& header, const QFont& font, int width) {
    QString text = header;
    QString mark;
    if (text.endsWith(AscendingMark()) || text.endsWith(DescendingMark())) {
        mark = text.right(1);
        text.chop(1);
    }
    QStringList lines = WrapLines(text, font, width);
    if (mark.isEmpty()) return lines;
    // The mark goes after the last line that has room for it, so that a
    // two-line header keeps two lines; a line of its own only when none has.
    const QFontMetricsF metrics(font);
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (metrics.horizontalAdvance(lines[i] + mark) <= width) {
            lines[i] += mark;
            return lines;
        }
    }
    lines << mark;
    return lines;
}

void DrawLines(QPainter& painter, const QRect& box, const QStringList& lines, const QFont& font,
               Qt::Alignment alignment) {
    const QFontMetricsF metrics(font);
    const qreal step = LineStep(font, box.height(), lines.size());
    // Centre each line's glyphs (ascent plus descent) in its step.
    const qreal baselineOffset = (step + metrics.ascent() - metrics.descent()) / 2;
    qreal top = box.top();
    if (alignment & Qt::AlignVCenter) top += (box.height() - step * lines.size()) / 2;
    painter.save();
    painter.setFont(font);
    for (const QString& line : lines) {
        qreal left = box.left();
        if (alignment & Qt::AlignHCenter) {
            left += (box.width() - metrics.horizontalAdvance(line)) / 2;
        }
        painter.drawText(QPointF(left, top + baselineOffset), line);
        top += step;
    }
    painter.restore();
}

}  // namespace textfit
