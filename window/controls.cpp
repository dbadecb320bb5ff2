#include "controls.h"

#include <QPainter>
#include <QTextLayout>

namespace {
constexpr int kCaptionIndent = 8;  // pixels from the frame's left edge
constexpr int kCaptionPadding = 2;
constexpr int kIndicatorGap = 3;
}  // namespace

CaptionFrame::CaptionFrame(const QString& caption, QWidget* parent)
    : QGroupBox(caption, parent) {}

void CaptionFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const bool captioned = !title().isEmpty();
    const int borderTop = captioned ? metrics.height() / 2 : 0;

    // An etched border: a shadow line with a light line one pixel inside it.
    const QRect border = rect().adjusted(0, borderTop, -1, -1);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(border.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(border.adjusted(1, 1, 0, 0));

    if (!captioned) return;
    const int width = metrics.horizontalAdvance(title()) + 2 * kCaptionPadding;
    const QRect captionRect(kCaptionIndent, 0, width, metrics.height());
    painter.fillRect(captionRect, palette().color(backgroundRole()));
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                   QPalette::WindowText));
    painter.drawText(captionRect, Qt::AlignCenter | Qt::TextSingleLine, title());
}

TightLabel::TightLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setWordWrap(true);
}

void TightLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetricsF metrics(font());
    const qreal lineStep = QFontInfo(font()).pixelSize();
    // Centre each line's glyphs (ascent plus descent) in its one-em step.
    const qreal baselineOffset = (lineStep + metrics.ascent() - metrics.descent()) / 2;

    QTextLayout layout(text(), font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal top = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width());
        line.setPosition(QPointF(0, top + baselineOffset - line.ascent()));
        top += lineStep;
    }
    layout.endLayout();
    layout.draw(&painter, QPointF(0, 0));
}

CompactIndicatorStyle::CompactIndicatorStyle() = default;

int CompactIndicatorStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                       const QWidget* widget) const {
    if (metric == PM_RadioButtonLabelSpacing || metric == PM_CheckBoxLabelSpacing) {
        return kIndicatorGap;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}
