#pragma once
// Widgets that draw like the classic controls the window's layout was made
// for, so that texts fit the boxes the layout gives them.

#include <QGroupBox>
#include <QLabel>
#include <QProxyStyle>

// A frame whose caption sits on its top border, with the border at the
// caption's middle; children keep positions relative to the frame's corner.
class CaptionFrame final : public QGroupBox {
    Q_OBJECT

public:
    explicit CaptionFrame(const QString& caption, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A wrapping label whose lines are one em apart, as with 宋体, whatever the
// line spacing of the fallback font; two lines fit a box two ems high.
class TightLabel final : public QLabel {
    Q_OBJECT

public:
    explicit TightLabel(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A narrow gap between an option button's or check box's indicator and its
// text, so one-character captions fit their boxes.
class CompactIndicatorStyle final : public QProxyStyle {
    Q_OBJECT

public:
    // Follows the application style without owning it.
    CompactIndicatorStyle();
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};
