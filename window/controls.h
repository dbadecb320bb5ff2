#pragma once
// Widgets that draw like the classic controls the window's layout was made
// for, so that texts fit the boxes the layout gives them.

#include <QComboBox>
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

// A one-line label lower than its font's line height: the glyphs themselves
// (ascenders to descenders of this very text) are centred in the box, so
// nothing of them is cut; a text whose glyphs are taller or wider than the
// box is drawn in the largest smaller size that fits.
class InkLabel final : public QLabel {
    Q_OBJECT

public:
    explicit InkLabel(const QString& text, QWidget* parent = nullptr);
    // Where the glyphs are drawn, relative to the label.
    QRect InkRect() const;
    // The font the text is drawn in.
    QFont InkFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Fit {
        QFont font;
        QRectF ink;  // the text's glyphs in font, from its baseline's left end
    };
    Fit InkFit() const;
    QPointF Baseline(const QRectF& ink) const;
};

// An editable combo box whose edit field always shows the whole text: a
// text too long for the field at the box's font is drawn in the largest
// smaller size that fits. The drop-down button is narrow (see
// CompactIndicatorStyle).
class FitComboBox final : public QComboBox {
    Q_OBJECT

public:
    explicit FitComboBox(QWidget* parent = nullptr);
    // The width the edit field has for text, in pixels.
    int TextRoom() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FitText();

    mutable bool sizeAsked_ = false;  // QComboBox keeps the hint once asked
};

// A narrow gap between an option button's or check box's indicator and its
// text, so one-character captions fit their boxes, and a narrow drop-down
// button on combo boxes, so their edit fields keep room for text.
class CompactIndicatorStyle final : public QProxyStyle {
    Q_OBJECT

public:
    // Follows the application style without owning it.
    CompactIndicatorStyle();
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget = nullptr) const override;
};
