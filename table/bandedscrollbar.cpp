#include "bandedscrollbar.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>

namespace {

// Fusion draws every pixel of a scroll bar opaque: a band drawn on nothing
// and then over the widget is what the style draws over it.
bool DrawsOpaqueBars(const QStyle* style) {
    return style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

}  // namespace

BandedScrollBarStyle::BandedScrollBarStyle() = default;

int BandedScrollBarStyle::BandRows(qreal devicePixelRatio) {
    const qreal quarters = devicePixelRatio * 4;
    if (devicePixelRatio <= 0 || quarters != std::round(quarters)) return 0;
    for (int rows = static_cast<int>(kBandDeviceRows / devicePixelRatio); rows > 0; --rows) {
        const qreal device = rows * devicePixelRatio;
        if (device == std::round(device)) return rows;
    }
    return 0;
}

void BandedScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                              QPainter* painter, const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatio() : 1;
    const int bandRows = BandRows(ratio);
    // Bands only where they pay and keep every pixel: a tall vertical bar
    // of the Fusion style (which draws it opaque), painted plainly.
    if (control != CC_ScrollBar || bar == nullptr || bar->orientation != Qt::Vertical || bandRows == 0 ||
        option->rect.height() <= bandRows || !DrawsOpaqueBars(baseStyle()) ||
        painter->transform().type() > QTransform::TxTranslate || painter->opacity() != 1 ||
        painter->compositionMode() != QPainter::CompositionMode_SourceOver) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QRect rect = option->rect;
    for (int top = rect.top(); top <= rect.bottom(); top += bandRows) {
        const int rows = std::min(bandRows, rect.bottom() + 1 - top);
        QImage band(
            QSize(static_cast<int>(std::lround(rect.width() * ratio)), static_cast<int>(std::lround(rows * ratio))),
            QImage::Format_ARGB32_Premultiplied);
        band.setDevicePixelRatio(ratio);
        band.fill(Qt::transparent);
        QPainter bandPainter(&band);
        bandPainter.setRenderHints(painter->renderHints());
        bandPainter.setFont(painter->font());
        bandPainter.setPen(painter->pen());
        bandPainter.setBrush(painter->brush());
        bandPainter.translate(-rect.left(), -top);
        QProxyStyle::drawComplexControl(control, option, &bandPainter, widget);
        bandPainter.end();
        painter->drawImage(QPoint(rect.left(), top), band);
    }
}
