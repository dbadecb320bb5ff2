#include "controls.h"

#include "textfit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCompleter>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QStyleOptionComboBox>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kCaptionIndent = 8;  // pixels from the frame's left edge
constexpr int kCaptionPadding = 2;
constexpr int kIndicatorGap = 3;
constexpr int kComboButtonWidth = 9;  // drop-down button of a combo box
constexpr int kComboFrame = 1;        // combo box frame around the edit field
// Taken from QLineEdit's own side margins, which are wider than a narrow box
// can spare.
constexpr int kEditMarginTrim = 1;
constexpr int kLineEditMargins = 2 * 2 + 1;  // QLineEdit's own side margins and cursor
constexpr int kSmallestFontPixels = 7;       // still readable
// font at the largest pixel size, from start (its own size when 0) down to
// kSmallestFontPixels, for which fits holds; the smallest size when none
// does.
template <class Fits>
QFont LargestFitting(QFont font, Fits fits, int start = 0) {
    for (int pixels = start > 0 ? start : QFontInfo(font).pixelSize(); pixels > kSmallestFontPixels; --pixels) {
        font.setPixelSize(pixels);
        if (fits(font)) return font;
    }
    font.setPixelSize(kSmallestFontPixels);
    return font;
}

}  // namespace

CaptionFrame::CaptionFrame(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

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
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(captionRect, Qt::AlignCenter | Qt::TextSingleLine, title());
}

TightLabel::TightLabel(const QString& text, QWidget* parent) : QLabel(text, parent) { setWordWrap(true); }

void TightLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    textfit::DrawLines(painter, rect(), textfit::WrapLines(text(), font(), width()), font(),
                       Qt::AlignLeft | Qt::AlignTop);
}

InkLabel::InkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

InkLabel::Fit InkLabel::InkFit() const {
    // One pixel of room on each side for the rounding of glyph edges at
    // fractional scales.
    const QSizeF room(width() - 2, height() - 2);
    const auto fits = [&](const QRectF& ink) { return ink.width() <= room.width() && ink.height() <= room.height(); };
    const QFont own = font();
    QRectF ink = QFontMetricsF(own).tightBoundingRect(text());
    if (fits(ink)) return {own, ink};
    // Ink grows about in proportion to the size, and a little faster in small
    // sizes (glyph edges round outward), so no size above the proportional
    // one fits: the walk down starts there. Each size measured loads the
    // font at that size, the most of the window's first paint.
    const int pixels = QFontInfo(own).pixelSize();
    int start = pixels - 1;
    if (ink.width() > 0 && ink.height() > 0) {
        const qreal scale = std::min(room.width() / ink.width(), room.height() / ink.height());
        start = std::min(start, static_cast<int>(std::floor(pixels * scale)));
    }
    const QFont fitted = LargestFitting(
        own,
        [&](const QFont& candidate) {
            ink = QFontMetricsF(candidate).tightBoundingRect(text());
            return fits(ink);
        },
        std::max(start, kSmallestFontPixels));
    // The smallest size is taken when none fits, and measured last only if
    // it was tried.
    if (QFontInfo(fitted).pixelSize() == kSmallestFontPixels) ink = QFontMetricsF(fitted).tightBoundingRect(text());
    return {fitted, ink};
}

QFont InkLabel::InkFont() const { return InkFit().font; }

QPointF InkLabel::Baseline(const QRectF& ink) const { return {0, (height() - ink.height()) / 2 - ink.top()}; }

QRect InkLabel::InkRect() const {
    const Fit fit = InkFit();
    return fit.ink.translated(Baseline(fit.ink)).toAlignedRect();
}

void InkLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const Fit fit = InkFit();
    painter.setFont(fit.font);
    painter.drawText(Baseline(fit.ink), text());
}

namespace {

// Qt names an editable combo box by its text on Linux, and leaves the label
// to a relation some screen readers do not announce: "125" instead of
// 波特率值. The window's boxes are named by what they are (the label given
// as the accessible name) and give their text as the value.
class FitComboBoxAccessible final : public QAccessibleWidget {
public:
    explicit FitComboBoxAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        const auto* box = static_cast<const QComboBox*>(widget());
        if (t == QAccessible::Name && !box->accessibleName().isEmpty()) return box->accessibleName();
        if (t == QAccessible::Name || t == QAccessible::Value) return box->currentText();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return QAccessibleWidget::actionNames() << showMenuAction(); }
    void doAction(const QString& name) override {
        if (name == showMenuAction()) {
            static_cast<QComboBox*>(widget())->showPopup();
        } else {
            QAccessibleWidget::doAction(name);
        }
    }
};

QAccessibleInterface* FitComboBoxFactory(const QString& key, QObject* object) {
    if (key == QLatin1String("FitComboBox") && object != nullptr && object->isWidgetType()) {
        return new FitComboBoxAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

}  // namespace

FitComboBox::FitComboBox(QWidget* parent) : QComboBox(parent) {
    static const bool accessible = (QAccessible::installFactory(FitComboBoxFactory), true);
    (void)accessible;
    // Editable through setLineEdit rather than setEditable, which builds the
    // drop-down list at once: the list is built when it first opens. The
    // edit comes with a completer, so the box makes none of its own, and
    // then loses it: inline completion would change what the user typed.
    // One idle completer, the application's, serves every box.
    static QPointer<QCompleter> idle;
    if (idle.isNull()) idle = new QCompleter(QCoreApplication::instance());
    // A new QLineEdit lays out its empty text in the application's font
    // before it takes the box's: on a desktop whose font is another family
    // (a proportional CJK face under a Chinese locale) that loads a font
    // the window never draws in, 0.9 ms of the start-up. The edit is made
    // while the application's font is the box's, and the application's is
    // put back at once; it stays the same font, now set by the program, so
    // a change of the desktop's font while the program runs no longer
    // reaches its menus and message boxes.
    const QFont applicationFont = QApplication::font();
    QApplication::setFont(font());
    auto* edit = new QLineEdit(this);
    QApplication::setFont(applicationFont);
    edit->setCompleter(idle);
    setLineEdit(edit);
    edit->setCompleter(nullptr);
    edit->setTextMargins(-kEditMarginTrim, 0, -kEditMarginTrim, 0);
    connect(this, &QComboBox::editTextChanged, this, &FitComboBox::FitText);
}

int FitComboBox::TextRoom() const {
    if (lineEdit() == nullptr) return 0;
    const QMargins margins = lineEdit()->textMargins();
    return lineEdit()->width() - kLineEditMargins - margins.left() - margins.right();
}

void FitComboBox::resizeEvent(QResizeEvent* event) {
    QComboBox::resizeEvent(event);
    FitText();
}

QSize FitComboBox::sizeHint() const {
    sizeAsked_ = true;
    return QComboBox::sizeHint();
}

QSize FitComboBox::minimumSizeHint() const {
    sizeAsked_ = true;
    return QComboBox::minimumSizeHint();
}

void FitComboBox::changeEvent(QEvent* event) {
    const bool fontOrStyle = event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange;
    // QComboBox answers a new font or style by building its drop-down list
    // (to hand it the font, and to ask it for its item delegate), and by
    // forgetting its size hints. The list takes the box's font and the
    // delegate for the box's style when it is built (it follows the box's
    // font as a window of its own), so while there is neither list nor
    // hint, as when the window gives the box its font and style, only the
    // edit field's place is to update, and the list is built when it first
    // opens.
    const bool listBuilt = findChild<QFrame*>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
    if (fontOrStyle && !listBuilt && !sizeAsked_) {
        QWidget::changeEvent(event);  // NOLINT(bugprone-parent-virtual-call)
        // The edit field is placed where the style says, as on a resize.
        QResizeEvent resize(size(), size());
        QComboBox::resizeEvent(&resize);
    } else {
        QComboBox::changeEvent(event);
    }
    if (fontOrStyle) FitText();
}

void FitComboBox::FitText() {
    QLineEdit* edit = lineEdit();
    if (edit == nullptr) return;
    const int room = TextRoom();
    const QString text = edit->text();
    const QFont fitted = LargestFitting(
        font(), [&](const QFont& candidate) { return QFontMetrics(candidate).horizontalAdvance(text) <= room; });
    if (edit->font() != fitted) edit->setFont(fitted);
}

CompactIndicatorStyle::CompactIndicatorStyle() = default;

int CompactIndicatorStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    if (metric == PM_RadioButtonLabelSpacing || metric == PM_CheckBoxLabelSpacing) {
        return kIndicatorGap;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QRect CompactIndicatorStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                            SubControl subControl, const QWidget* widget) const {
    if (control == CC_ComboBox && option != nullptr) {
        const QRect box = option->rect;
        const QRect button(box.right() - kComboButtonWidth - kComboFrame + 2, box.top() + 1, kComboButtonWidth,
                           box.height() - 2);
        switch (subControl) {
            case SC_ComboBoxArrow:
                return visualRect(option->direction, box, button);
            case SC_ComboBoxEditField:
                return visualRect(option->direction, box,
                                  QRect(box.left() + kComboFrame, box.top() + kComboFrame,
                                        button.left() - box.left() - kComboFrame, box.height() - 2 * kComboFrame));
            default:
                break;
        }
    }
    return QProxyStyle::subControlRect(control, option, subControl, widget);
}
