#pragma once
// A style for tall vertical scroll bars that draws what the application's
// style draws, pixel for pixel, in bands a few dozen device rows high.
//
// Qt's raster painter hands a fill of about a hundred spans or more (one
// per device row for a plain fill, a few for an antialiased edge) to the
// global thread pool in pieces and waits for them; the Fusion scroll bar of
// the results grid makes several such fills, and each one waits for a pool
// thread to start or wake. Drawn band by band into small images, no fill is
// that large and nothing waits: 0.2 ms instead of 0.6 ms for the grid's bar
// at the first paint, 0.06 ms instead of 0.1 ms after.

#include <QProxyStyle>

class BandedScrollBarStyle final : public QProxyStyle {
    Q_OBJECT

public:
    // Follows the application style without owning it.
    BandedScrollBarStyle();
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

    // The band height in device-independent pixels at a device pixel ratio:
    // at most kBandDeviceRows device rows and a whole number of them, or 0
    // where the ratio is not a multiple of 1/4 (bands would not meet on
    // whole device rows, and the scroll bar is drawn in one piece).
    // Example: BandRows(1) == 32, BandRows(1.5) == 20, BandRows(1.1) == 0.
    static int BandRows(qreal devicePixelRatio);

    static constexpr int kBandDeviceRows = 32;
};
